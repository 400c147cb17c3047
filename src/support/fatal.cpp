/*
 * Raises fatal errors as exceptions and words a caught one for the user and for editors, both
 * reports sharing one form of name and detail.
 */
#include "support/fatal.h"

namespace vexor {

void Fatal(const std::string& message, std::string detail) {
  throw FatalError(message, std::move(detail));
}

namespace {

std::string NameAndDetail(const FatalError& error) {
  std::string text = error.what();
  // An empty detail adds nothing, so no empty parentheses appear.
  if (!error.detail().empty()) text += " (" + error.detail() + ")";
  return text;
}

}  // namespace

std::string FatalReportText(const FatalError& error) {
  return "vexor: fatal error: " + NameAndDetail(error);
}

std::string FatalEditorText(const FatalError& error) {
  return !error.placeLine().empty() ? error.placeLine() : "vexor: error: " + NameAndDetail(error);
}

}  // namespace vexor
