#include "platform/captured_text.h"

namespace vexor::platform {

namespace {

// A compiler's worst page of errors fits many times over; a command that prints more than this
// costs disk, not memory, while it runs beside others.
constexpr std::size_t kMemoryBound = std::size_t{1} << 20;

}  // namespace

CapturedText::~CapturedText() {
  if (spill_ != nullptr) std::fclose(spill_);
}

void CapturedText::Append(const char* bytes, std::size_t size) {
  memory_.append(bytes, size);
  if (memory_.size() <= kMemoryBound) return;
  if (spill_ == nullptr) spill_ = OpenSpillFile();
  if (spill_ == nullptr) return;
  memory_.erase(0, std::fwrite(memory_.data(), 1, memory_.size(), spill_));
}

std::string CapturedText::Take() {
  std::string text;
  if (spill_ != nullptr) {
    std::rewind(spill_);
    char piece[65536];
    std::size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, spill_)) > 0)
      text.append(piece, n);
    std::fclose(spill_);
    spill_ = nullptr;
  }
  text += memory_;
  memory_.clear();
  return text;
}

}  // namespace vexor::platform
