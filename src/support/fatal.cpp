/*
 * Raises fatal errors as exceptions and words their report, where an empty detail leaves out the
 * parenthesised part.
 */
#include "support/fatal.h"

namespace vexor {

void Fatal(const std::string& message, std::string detail) {
  throw FatalError(message, std::move(detail));
}

std::string FatalReportText(const FatalError& error) {
  std::string text = "vexor: fatal error: ";
  text += error.what();
  if (!error.detail().empty()) text += " (" + error.detail() + ")";
  return text;
}

}  // namespace vexor
