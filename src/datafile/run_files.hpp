#pragma once
// File names of the run: the directory prefix `path` of the key file (trailing blanks removed),
// immediately followed by the file's name (leading and trailing blanks removed) and the
// extension of its kind, e.g. ".cal". No separator is inserted, so a non-blank `path` ends in
// the directory separator. The file name itself is in lower case, the form under which every
// file of the run is opened, tested and created; the directories of `path` keep their case.
#include <string>
#include <string_view>

#include "core/key_settings.hpp"

namespace orvan {

std::string runFileName(std::string_view path, std::string_view name, std::string_view extension);

// The same with the `path` of the key file.
inline std::string runFileName(const KeySettings& key, std::string_view name, std::string_view extension) {
    return runFileName(key.path, name, extension);
}

}  // namespace orvan
