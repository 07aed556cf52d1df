/*
 * Checks the text fields that F, E, G, I, A, X and the padding and trimming helpers produce,
 * character by character, blanks and asterisks included. Tables of literal strings settle the
 * layout: when a leading zero is dropped, when a field overflows, how exponents are written. A
 * sweep over many doubles then compares the digits of F and E with those of snprintf. The
 * appending forms are compared only with F and E themselves, so they are as right as the tables
 * and the sweep show those two to be.
 */
#include "textfmt/fixed_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orvan::textfmt;

// One row of the table: kind 'F' or 'E' selects that function and any other letter selects G.
struct FloatCase {
    char kind;
    double value;
    int w, d;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FloatCase; a failing row then reads "F6.2 of 1.5" instead of a dump of bytes.
void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.kind << c.w << '.' << c.d << " of " << c.value;
}

// Only the TEST_P below uses this fixture. The plain TESTs that share its name derive from
// ::testing::Test and have no GetParam.
class FloatFormat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatFormat, MatchesFixedColumnText) {
    const FloatCase& c = GetParam();
    std::string got = c.kind == 'F'   ? F(c.value, c.w, c.d)
                      : c.kind == 'E' ? E(c.value, c.w, c.d)
                                      : G(c.value, c.w, c.d);
    EXPECT_EQ(got, c.expected) << c.kind << c.w << "." << c.d << " of " << c.value;
}

// A field one character too long first loses the zero before the point: 0.001234 with 6 decimals
// needs 8 characters and becomes ".001234" in 7. If it is still too long, asterisks fill the
// width: 99.996 rounds to 100.00, 6 characters for a width of 5. A three-digit exponent takes the
// place of the letter E, as in "0.1000+121". G chooses its form after rounding: with 5 digits
// 99999.0 stays a plain number followed by four blanks, while 99999.6 rounds to 100000 and takes
// an exponent.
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
    // The third argument is the least number of digits, filled with zeros; with 0 the value zero
    // leaves the field blank.
    EXPECT_EQ(I(7, 5, 3), "  007");
    EXPECT_EQ(I(-7, 5, 3), " -007");
    EXPECT_EQ(I(0, 3, 0), "   ");
    EXPECT_EQ(I(12345, 4), "****");
    EXPECT_EQ(I(-999, 3), "***");
}

// A puts short text at the right of the field and padded puts it at the left; both keep the
// leftmost characters of text that is too long.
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
    // The single exponent digit is judged after rounding: 999.6e6 becomes 0.100E+10 and overflows,
    // whereas 1.0e-10 is 0.100E-9 and fits.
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

// Fw.d and Ew.d give the digits of the exact binary value rounded to nearest, as printf's %.*f
// and %.*e do, for values of every magnitude the output files meet: random values, the decimal
// ties that only the exact expansion decides (0.125, 2.5, 1.0e-3 + a half step ...), values that
// round up into the next decade, and neighbours of powers of ten.
TEST(FloatFormat, DigitsAreThoseOfTheExactBinaryValue) {
    std::vector<double> values;
    // The fixed seed keeps the generator's sequence the same in every run. The product wraps
    // modulo 2^64, and the top 53 bits scaled by 2^-53 give a number from 0 up to but not
    // including 1.
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (int k = 0; k < 20000; ++k) values.push_back(std::pow(10.0, -12.0 + 27.0 * next()) * (next() - 0.5));
    for (double v :
         {0.125, 2.5, 0.5, 1.5, 0.0625, 1234.5, 0.0005, 9.9996, 9.99996, 99.95, 0.99995, 1.0e15, 4.0e15})
        values.insert(values.end(), {v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1.0e300)});
    for (int e = -20; e <= 20; ++e) {
        const double p = std::pow(10.0, e);
        values.insert(values.end(),
                      {p, std::nextafter(p, 0.0), std::nextafter(p, 1.0e300), 5.0 * p, 0.5 * p});
    }
    char buf[512];
    for (const double v : values) {
        for (int d = 0; d <= 8; ++d) {
            // The largest value, about 5e20, has 21 digits before the point, so a width of 60
            // neither overflows nor drops the leading zero.
            std::snprintf(buf, sizeof buf, "%60.*f", d, v);
            std::string expected = buf;
            // F writes the point even without decimals and printf does not; one leading blank is
            // given up for it, so the width stays 60.
            if (d == 0) expected = expected.substr(1) + ".";
            ASSERT_EQ(F(v, 60, d), expected) << v << " d=" << d;
        }
        for (int d = 1; d <= 8; ++d) {
            // %.*e gives D.DDDe+XX; Ew.d writes 0.DDDD E+(XX + 1).
            std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(v));
            std::string s = buf;
            const auto ePos = s.find('e');
            std::string digits;
            for (char c : s.substr(0, ePos))
                if (c != '.') digits += c;
            // Moving the point one place left raises the exponent by one: 1234.5 with d = 3 prints
            // as 1.23e+03 and becomes 0.123E+04. This does not hold for zero, which E writes with
            // E+00; the table covers that value.
            const int exponent = std::atoi(s.c_str() + ePos + 1) + 1;
            char expText[16];
            std::snprintf(expText, sizeof expText, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
            std::string expected = std::string(v < 0 ? "-" : "") + "0." + digits + expText;
            expected.insert(0, 40 - expected.size(), ' ');
            ASSERT_EQ(E(v, 40, d), expected) << v << " d=" << d;
        }
    }
}

// The appending forms give the fields of F and E, asterisks and the left-out zero included.
TEST(FloatFormat, AppendedFieldsEqualTheFields) {
    const double values[] = {0.0,    -0.0,       0.5,    -0.5,    59.759,       -59.7586, 1.0e-5,
                             -3.2e7, 123456.789, 9.9996, 1.0e300, std::nan(""), -HUGE_VAL};
    for (const double v : values) {
        // Widths from 0 up include fields too narrow for the values, and the leading "x" shows
        // that text already in the line is kept.
        for (int w = 0; w <= 12; ++w) {
            for (int d = 0; d <= 4; ++d) {
                std::string line = "x";
                appendF(line, v, w, d);
                EXPECT_EQ(line, "x" + F(v, w, d)) << v << " F" << w << "." << d;
                line = "x";
                appendE(line, v, w, d);
                EXPECT_EQ(line, "x" + E(v, w, d)) << v << " E" << w << "." << d;
            }
        }
    }
}

// A balance error that rounds to zero has no sign; every other value is written as by F, in the
// same width.
TEST(FloatFormat, UnsignedZeroForARoundedAwaySign) {
    // The sign goes only when all printed digits are zero: with 2 decimals -0.004999 gives "
    // 0.00", but -0.005001 rounds to "-0.01" and keeps it.
    struct Case {
        double value;
        int w, d;
        const char* text;
    } cases[] = {
        {-0.001, 5, 2, " 0.00"},    {-0.0, 7, 2, "   0.00"}, {-0.004999, 5, 2, " 0.00"},
        {-0.005001, 5, 2, "-0.01"}, {-12.5, 5, 2, "*****"},  {0.004, 5, 2, " 0.00"},
        {-1.25, 7, 2, "  -1.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvan::textfmt::unsignedZeroF(c.value, c.w, c.d), c.text) << c.value;
        EXPECT_EQ(orvan::textfmt::unsignedZeroF(c.value, c.w, c.d).size(), static_cast<std::size_t>(c.w));
    }
}
