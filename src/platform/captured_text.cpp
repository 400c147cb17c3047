#include "platform/captured_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vexor::platform {

namespace {

// A compiler's worst page of errors fits many times over; a command that prints more than this
// costs disk, not memory, while it runs beside others and while it is written out.
constexpr std::size_t kMemoryBound = std::size_t{1} << 20;

/// The C library's words for the failure of `call` on the spill file.
std::string SpillError(const char* call) {
  return std::string(call) + "(temporary file): " + std::strerror(errno);
}

/// `file`, unbuffered: memory is the buffer, so each write goes out whole at once and its
/// failure is seen then, not at a later flush.
std::FILE* Unbuffered(std::FILE* file) {
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace

CapturedText::CapturedText(std::FILE* spill) : spill_(Unbuffered(spill)) {}

CapturedText::~CapturedText() {
  if (spill_ != nullptr) std::fclose(spill_);
}

CapturedText::CapturedText(CapturedText&& other) noexcept
    : memory_(std::move(other.memory_)),
      spill_(std::exchange(other.spill_, nullptr)),
      spilled_(std::exchange(other.spilled_, 0)),
      taking_(other.taking_),
      lost_(std::move(other.lost_)) {}

CapturedText& CapturedText::operator=(CapturedText&& other) noexcept {
  if (this != &other) {
    if (spill_ != nullptr) std::fclose(spill_);
    memory_ = std::move(other.memory_);
    spill_ = std::exchange(other.spill_, nullptr);
    spilled_ = std::exchange(other.spilled_, 0);
    taking_ = other.taking_;
    lost_ = std::move(other.lost_);
  }
  return *this;
}

void CapturedText::Append(const char* bytes, std::size_t size) {
  // Once a part is lost, so is all that follows it: what is kept stays a beginning.
  if (!lost_.empty()) return;
  memory_.append(bytes, size);
  if (memory_.size() <= kMemoryBound) return;
  if (spill_ == nullptr) {
    if (std::FILE* spill = OpenSpillFile(lost_)) spill_ = Unbuffered(spill);
  }
  if (spill_ != nullptr) {
    const std::size_t written = std::fwrite(memory_.data(), 1, memory_.size(), spill_);
    spilled_ += written;
    memory_.erase(0, written);
    if (!memory_.empty()) lost_ = SpillError("fwrite");
  }
  if (memory_.size() > kMemoryBound) memory_.resize(kMemoryBound);
}

std::string CapturedText::TakePiece() {
  if (spill_ != nullptr) {
    if (!taking_) std::rewind(spill_);
    taking_ = true;
    std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(kMemoryBound, spilled_)),
                      '\0');
    const std::size_t got = std::fread(piece.data(), 1, piece.size(), spill_);
    spilled_ -= got;
    if (got < piece.size()) {
      // What memory holds would not continue what was read.
      if (lost_.empty()) lost_ = SpillError("fread");
      piece.resize(got);
      spilled_ = 0;
      memory_.clear();
    }
    if (!piece.empty()) return piece;
    std::fclose(spill_);
    spill_ = nullptr;
  }
  return std::exchange(memory_, std::string());
}

}  // namespace vexor::platform
