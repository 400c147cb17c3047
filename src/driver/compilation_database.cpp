#include "driver/compilation_database.h"

#include <nlohmann/json.hpp>

namespace vexor {

std::string CompilationDatabaseText(const CompileWalk& walk) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const CompileWalk::Entry& entry : walk.entries) {
    entries.push_back({{"directory", entry.directory},
                       {"command", entry.compile.command},
                       {"file", entry.compile.file}});
  }
  // File names are bytes on POSIX; JSON text is UTF-8, so a stray byte must not end the run.
  return entries.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace vexor
