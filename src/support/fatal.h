#pragma once

#include <stdexcept>
#include <string>

namespace vexor {

/// The exception type of fatal errors: a fatal error that ends the process. Its what() is
/// the error's name ("File open failure", "Memory allocation failure", ...); detail() names
/// what failed (the file, the macro, the size) with the OS's own words for it; placeLine() is the
/// line for editors that names where in the script it arose ("SCRIPT:LINE:COLUMN: error: ..."),
/// empty when it arose in no place of the script.
class FatalError : public std::runtime_error {
 public:
  FatalError(const std::string& message, std::string detail, std::string placeLine = {})
      : std::runtime_error(message), detail_(std::move(detail)), placeLine_(std::move(placeLine)) {}
  const std::string& detail() const { return detail_; }
  const std::string& placeLine() const { return placeLine_; }

 private:
  std::string detail_;
  std::string placeLine_;
};

/// Raised when the run is interrupted (Ctrl-C, SIGTERM, ...): unwinds to the driver, which
/// deletes the generated files and ends the process by the interruption. what() names it.
class Interrupted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Raises the fatal error `message`; caught only by main (and by in-process test runners).
[[noreturn]] void Fatal(const std::string& message, std::string detail = {});

/// The line that reports `error` to the user: "vexor: fatal error: NAME (detail)".
std::string FatalReportText(const FatalError& error);

/// The same error as editors read it, written after FatalReportText: its placeLine(), else
/// "vexor: error: NAME (detail)".
std::string FatalEditorText(const FatalError& error);

}  // namespace vexor
