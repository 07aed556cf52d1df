#include "export/export_command.hpp"

#include <ostream>

namespace orvan::exporting {

int runExportCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
    err << "orvan export: not available in this build\n";
    return 2;
}

}  // namespace orvan::exporting
