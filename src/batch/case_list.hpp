#pragma once
// The list of run directories of a batch: one case a line, the directory first, optionally
// followed by the base name of its key file (default "orvan", as for `orvan` without an
// argument). '#' starts a comment; blank lines are skipped; a directory holding blanks is
// written between double quotes. Relative directories are taken relative to the folder of
// the list file (the working directory for a list read from standard input).
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvan::batch {

// A malformed list, a bad option or an unusable file: the batch does not start (exit status 2).
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct BatchCase {
    int index = 0;                    // position in the list, 1-based, counting cases only
    int line = 0;                     // line number in the list file
    std::string directoryText;        // the directory as written in the list
    std::filesystem::path directory;  // the directory resolved against the list's folder
    std::string baseName = "orvan";   // base name of the key file
};

// Reads a list; `listName` names it in messages, `base` is the folder relative directories are
// taken from. Throws UsageError on a line with an open quote or more than two fields.
std::vector<BatchCase> readCaseList(std::istream& in, const std::filesystem::path& base,
                                    const std::string& listName);

}  // namespace orvan::batch
