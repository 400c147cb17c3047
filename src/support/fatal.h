#pragma once

#include <stdexcept>
#include <string>

namespace vexor {

/// The one exception type of the program: a fatal error that ends the process. Its what() is
/// the error's name ("String Overflow", "File open failure", ...); detail() may add the OS's
/// own words for it.
class FatalError : public std::runtime_error {
 public:
  FatalError(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

/// Raises the fatal error `message`; caught only by main (and by in-process test runners).
[[noreturn]] void Fatal(const std::string& message, std::string detail = {});

/// The line that reports `error` to the user: "vexor: fatal error: NAME (detail)".
std::string FatalReportText(const FatalError& error);

}  // namespace vexor
