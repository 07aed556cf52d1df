#pragma once
// Version identification of the model, shown on the screen and in the file headers.
#include <string>

namespace orvan {

// The version text and version date, each blank-padded to 80 characters.
void SHOWVERSION(std::string& versionText, std::string& versionDate);

}  // namespace orvan
