#include "platform/captured_text.h"

#include <utility>

namespace vexor::platform {

namespace {

// A compiler's worst page of errors fits many times over; a command that prints more than this
// costs disk, not memory, while it runs beside others and while it is written out.
constexpr std::size_t kMemoryBound = std::size_t{1} << 20;

}  // namespace

CapturedText::~CapturedText() {
  if (spill_ != nullptr) std::fclose(spill_);
}

CapturedText::CapturedText(CapturedText&& other) noexcept
    : memory_(std::move(other.memory_)),
      spill_(std::exchange(other.spill_, nullptr)),
      taking_(other.taking_) {}

CapturedText& CapturedText::operator=(CapturedText&& other) noexcept {
  if (this != &other) {
    if (spill_ != nullptr) std::fclose(spill_);
    memory_ = std::move(other.memory_);
    spill_ = std::exchange(other.spill_, nullptr);
    taking_ = other.taking_;
  }
  return *this;
}

void CapturedText::Append(const char* bytes, std::size_t size) {
  memory_.append(bytes, size);
  if (memory_.size() <= kMemoryBound) return;
  if (spill_ == nullptr) spill_ = OpenSpillFile();
  if (spill_ == nullptr) return;
  memory_.erase(0, std::fwrite(memory_.data(), 1, memory_.size(), spill_));
}

std::string CapturedText::TakePiece() {
  if (spill_ != nullptr) {
    if (!taking_) std::rewind(spill_);
    taking_ = true;
    std::string piece(kMemoryBound, '\0');
    piece.resize(std::fread(piece.data(), 1, piece.size(), spill_));
    if (!piece.empty()) return piece;
    std::fclose(spill_);
    spill_ = nullptr;
  }
  return std::exchange(memory_, std::string());
}

}  // namespace vexor::platform
