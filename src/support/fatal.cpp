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

void FatalFile(platform::FileStatus status, std::string detail) {
  switch (status) {
    case platform::FileStatus::kOpenFailure:
      Fatal("File open failure", std::move(detail));
    case platform::FileStatus::kReadError:
      Fatal("File read error", std::move(detail));
    case platform::FileStatus::kDiskFull:
      Fatal("Disk full error", std::move(detail));
    case platform::FileStatus::kCloseFailure:
      Fatal("File close failure", std::move(detail));
    default:
      Fatal("File write error", std::move(detail));
  }
}

}  // namespace vexor
