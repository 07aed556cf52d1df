#include "textfmt/fixed_format.hpp"

#include <gtest/gtest.h>

using namespace orvan::textfmt;

struct FloatCase {
    char kind;
    double value;
    int w, d;
    const char* expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.kind << c.w << '.' << c.d << " of " << c.value;
}

class FloatFormat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatFormat, MatchesFixedColumnText) {
    const FloatCase& c = GetParam();
    std::string got = c.kind == 'F'   ? F(c.value, c.w, c.d)
                      : c.kind == 'E' ? E(c.value, c.w, c.d)
                                      : G(c.value, c.w, c.d);
    EXPECT_EQ(got, c.expected) << c.kind << c.w << "." << c.d << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FloatFormat,
    ::testing::Values(
        // Fw.d
        FloatCase{'F', 1.5, 6, 2, "  1.50"}, FloatCase{'F', -1.5, 6, 2, " -1.50"},
        FloatCase{'F', 0.0, 5, 2, " 0.00"}, FloatCase{'F', 0.001234, 7, 6, ".001234"},
        FloatCase{'F', -0.5, 6, 4, "-.5000"},
        FloatCase{'F', 9.995, 5, 2, " 9.99"},  // binary value below 9.995
        FloatCase{'F', 9.996, 5, 2, "10.00"}, FloatCase{'F', 99.996, 5, 2, "*****"},
        FloatCase{'F', -9.996, 5, 2, "*****"}, FloatCase{'F', -0.001, 5, 2, "-0.00"},
        FloatCase{'F', 2.4, 5, 0, "   2."}, FloatCase{'F', 123456.0, 8, 1, "123456.0"},
        FloatCase{'F', 1234567.0, 8, 1, "********"}, FloatCase{'F', 0.125, 4, 2, "0.12"},
        // Ew.d
        FloatCase{'E', 1500.0, 11, 4, " 0.1500E+04"}, FloatCase{'E', -0.000123456, 12, 5, "-0.12346E-03"},
        FloatCase{'E', 0.0, 10, 3, " 0.000E+00"}, FloatCase{'E', 9.99996, 10, 4, "0.1000E+02"},
        FloatCase{'E', 1.0e120, 11, 4, " 0.1000+121"}, FloatCase{'E', -1.5, 10, 4, "-.1500E+01"},
        FloatCase{'E', -1.5, 9, 4, "*********"},
        // Gw.d
        FloatCase{'G', 1500.0, 12, 5, "  1500.0    "}, FloatCase{'G', 1.0, 12, 5, "  1.0000    "},
        FloatCase{'G', 1000.0, 12, 5, "  1000.0    "}, FloatCase{'G', 0.1, 12, 5, " 0.10000    "},
        FloatCase{'G', 0.05, 12, 5, " 0.50000E-01"}, FloatCase{'G', 150000.0, 12, 5, " 0.15000E+06"},
        FloatCase{'G', 99999.0, 12, 5, "  99999.    "}, FloatCase{'G', 99999.6, 12, 5, " 0.10000E+06"},
        FloatCase{'G', -99.99, 12, 5, " -99.990    "}, FloatCase{'G', 0.0, 12, 5, "  0.0000    "}));

TEST(IntegerFormat, WidthsDigitsAndOverflow) {
    EXPECT_EQ(I(42, 5), "   42");
    EXPECT_EQ(I(-42, 4), " -42");
    EXPECT_EQ(I(7, 5, 3), "  007");
    EXPECT_EQ(I(-7, 5, 3), " -007");
    EXPECT_EQ(I(0, 3, 0), "   ");
    EXPECT_EQ(I(12345, 4), "****");
    EXPECT_EQ(I(-999, 3), "***");
}

TEST(TextFormat, WidthPaddingAndTrim) {
    EXPECT_EQ(A("ab", 4), "  ab");
    EXPECT_EQ(A("abcdef", 3), "abc");
    EXPECT_EQ(X(3), "   ");
    EXPECT_EQ(padded("abc", 5), "abc  ");
    EXPECT_EQ(padded("abcdef", 4), "abcd");
    EXPECT_EQ(trimRight("ab  "), "ab");
    EXPECT_EQ(trimmedLength("    "), 0);
}

TEST(ExponentDigitsFormat, OneDigitExponentOfPressureHeads) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {{-100.0, "-.100E+3"},  {100.0, "0.100E+3"},   {-0.05, "-.500E-1"},
                          {0.0, "0.000E+0"},     {-1.0e12, "********"}, {-15849.0, "-.158E+5"},
                          {-0.9996, "-.100E+1"}, {1.0e-10, "0.100E-9"}, {-1.0e-17, "********"},
                          {999.6e6, "********"}};
    for (const Case& c : cases) {
        EXPECT_EQ(E(c.value, 8, 3, 1), c.expected) << c.value;
    }
    EXPECT_EQ(E(-1.0e12, 10, 3, 2), "-0.100E+13");
    EXPECT_EQ(E(2.5, 9, 3, 1), " 0.250E+1");
}
