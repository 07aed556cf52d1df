/*
 * Fills two caller-owned strings with fixed texts, each padded by textfmt::padded to the same
 * width.
 */
#include "output/version.hpp"

#include "textfmt/fixed_format.hpp"

namespace orvan {

void SHOWVERSION(std::string& versionText, std::string& versionDate) {
    versionText = textfmt::padded("Orvan version 2.09d", 80);
    versionDate = textfmt::padded("September 2, 2002", 80);
}

}  // namespace orvan
