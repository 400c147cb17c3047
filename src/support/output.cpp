#include "support/output.h"

#include <cstring>

#include "platform/platform.h"
#include "support/fatal.h"

namespace vexor {

void AppendPrintable(std::string& line, std::string_view text) {
  std::size_t start = line.size();
  line.append(text);
  MakePrintable(line.data() + start, text.size());
}

void MakePrintable(char* text, std::size_t size) {
  char* p = text;
  char* end = text + size;
  while ((p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)))) != nullptr)
    *p++ = ' ';
}

// "a\r\nb" with "\n" gives "a\nb"; a lone CR or LF stays as it is.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0, at;
  while ((at = text.find("\r\n", from)) != std::string_view::npos) {
    out.append(text.substr(from, at - from));
    out.append(lineEnd);
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

namespace {

/// Past this much waiting output one write passes it on: few calls, little memory.
constexpr std::size_t kHeldBack = 64 * 1024;

}  // namespace

void OutputSink::writeJoined(std::string_view a, std::string_view b, std::string_view c) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  write(text);
}

void ErrorLineSink::write(std::string_view line) {
  before_.flush();
  // After standard output's reader has gone the run ends without another word, as the other
  // writers of a pipeline do.
  if (platform::OutputClosed()) return;
  platform::WriteErrorLine(line);
}

void StandardErrorSink::write(std::string_view bytes) {
  before_.flush();
  if (platform::OutputClosed()) return;
  std::string ignored;
  platform::WriteStandardError(bytes, ignored);
}

void ConsoleSink::write(std::string_view bytes) {
  if (makeRoom(bytes.size())) {
    gather(bytes);
  } else {
    emit(bytes);
  }
}

void ConsoleSink::writeJoined(std::string_view a, std::string_view b, std::string_view c) {
  if (!makeRoom(a.size() + b.size() + c.size())) return OutputSink::writeJoined(a, b, c);
  gather(a);
  gather(b);
  gather(c);
}

void ConsoleSink::flush() {
  eraseStatus();
  if (used_ == 0) return;
  const std::size_t size = used_;
  used_ = 0;
  emit(std::string_view(block_.get(), size));
}

void ConsoleSink::flushBeforeWait() {
  if (used_ != 0) flush();
}

void ConsoleSink::gather(std::string_view bytes) {
  char* to = block_.get() + used_;
  if (bytes.size() <= 2) {
    // The prefixes and line ends between texts: cheaper than a call.
    if (!bytes.empty()) to[0] = bytes[0];
    if (bytes.size() == 2) to[1] = bytes[1];
  } else {
    std::memcpy(to, bytes.data(), bytes.size());
  }
  used_ += bytes.size();
}

bool ConsoleSink::makeRoom(std::size_t size) {
  // Comparing with the room left cannot wrap, as `used_` never exceeds the block: with 65000 bytes
  // waiting, 536 fit and a text of 600 flushes first.
  if (size > kHeldBack - used_) flush();
  if (size > kHeldBack) return false;
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kHeldBack);
  return true;
}

std::size_t ConsoleSink::statusWidth() {
  return platform::StatusLineWidth();
}

void ConsoleSink::showStatus(std::string_view line) {
  flush();
  // Output that ended without its line end keeps the line until more of it comes.
  if (line.empty() || midLine_ || platform::OutputClosed()) return;
  platform::WriteStatusLine(line);
  statusShown_ = true;
}

void ConsoleSink::eraseStatus() {
  if (!statusShown_) return;
  statusShown_ = false;
  platform::WriteStatusLine({});
}

void ConsoleSink::emit(std::string_view bytes) {
  eraseStatus();
  if (!bytes.empty()) midLine_ = bytes.back() != '\n';
  std::string detail;
  // A reader that has gone is no error of the run: the interruption noted ends it at the next
  // command start or wait, or at its end, and what is printed until then goes nowhere.
  if (!platform::WriteStandardOutput(bytes, detail) && !platform::OutputClosed())
    Fatal("File write error", detail);
}

}  // namespace vexor
