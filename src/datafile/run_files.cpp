/*
 * Joins path, name and extension of a run file. The lower-casing comes last, on the joined text; a
 * blank name leaves just path and extension.
 */
#include "datafile/run_files.hpp"

#include "datafile/units.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan {

std::string runFileName(std::string_view path, std::string_view name, std::string_view extension) {
    std::string_view trimmedName = textfmt::trimRight(name);
    while (!trimmedName.empty() && trimmedName.front() == ' ') trimmedName.remove_prefix(1);
    std::string result(textfmt::trimRight(path));
    result += trimmedName;
    result += extension;
    return datafile::lowerCaseFileName(result);
}

}  // namespace orvan
