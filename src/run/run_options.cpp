/*
 * Splits the command-line arguments into the case directory, the parsed overrides and a remainder
 * that keeps its order.
 */
#include "run/run_options.hpp"

#include <stdexcept>

namespace orvan {

RunOptions takeRunOptions(const std::vector<std::string>& args) {
    RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop index, so the value is consumed and not examined as an option itself.
        const auto value = [&](const char* option) -> std::string {
            if (i + 1 >= args.size()) throw std::invalid_argument(std::string(option) + " needs a value");
            return args[++i];
        };
        if (a == "-C" || (a.size() > 2 && a.starts_with("-C"))) {
            const std::filesystem::path dir = a == "-C" ? value("-C") : a.substr(2);
            // `-C a -Cb` gives a/b; an absolute second directory replaces the first.
            o.dir = o.dir.empty() ? dir : o.dir / dir;
        } else if (a == "--set") {
            o.overrides.push_back(datafile::parseOverride(value("--set")));
        } else if (a.starts_with("--set=")) {
            o.overrides.push_back(datafile::parseOverride(a.substr(6)));
        } else {
            o.rest.push_back(a);
        }
    }
    return o;
}

}  // namespace orvan
