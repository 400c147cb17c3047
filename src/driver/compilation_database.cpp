#include "driver/compilation_database.h"

#include <nlohmann/json.hpp>

namespace vexor {

std::string CompilationDatabaseText(const std::vector<CompileWalkHost::Entry>& entries) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const CompileWalkHost::Entry& entry : entries) {
    array.push_back({{"directory", entry.directory},
                     {"command", entry.compile.command},
                     {"file", entry.compile.file}});
  }
  // File names are bytes on POSIX; JSON text is UTF-8, so a stray byte must not end the run.
  return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace vexor
