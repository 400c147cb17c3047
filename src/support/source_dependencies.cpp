/*
 * Turns a compiler's JSON dependency report into a list of distinct paths, and reports malformed
 * input through the result's error field instead of an exception.
 */
#include "support/source_dependencies.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_set>

namespace vexor {

DepfilePrerequisites ParseSourceDependencies(std::string_view text) {
  DepfilePrerequisites result;
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts from 1; 0 when the error has no position.
    result.error = DepfileErrorAt(text, e.byte > 0 ? e.byte - 1 : 0, "invalid JSON");
    return result;
  } catch (const nlohmann::json::exception&) {
    // A number too large for any type: the parser does not say where.
    result.error = DepfileErrorAt(text, 0, "invalid JSON");
    return result;
  }
  const nlohmann::json* includes = nullptr;
  // Each level is checked before it is indexed: indexing a string or a number by key throws, and
  // the handlers above cover only the parse.
  if (document.is_object() && document.contains("Data") && document["Data"].is_object() &&
      document["Data"].contains("Includes")) {
    includes = &document["Data"]["Includes"];
  }
  if (includes == nullptr || !includes->is_array()) {
    result.error = DepfileErrorAt(text, 0, "no Data.Includes list");
    return result;
  }
  std::unordered_set<std::string> seen;
  for (const nlohmann::json& path : *includes) {
    if (!path.is_string()) {
      // Paths gathered so far stay in the result, so the error must be looked at first.
      result.error = DepfileErrorAt(text, 0, "an entry of Data.Includes is not a string");
      return result;
    }
    const std::string& name = path.get_ref<const std::string&>();
    // Paths keep the order of first appearance: A, B, A gives A, B.
    if (seen.insert(name).second) result.paths.push_back(name);
  }
  return result;
}

}  // namespace vexor
