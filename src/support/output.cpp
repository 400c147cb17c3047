#include "support/output.h"

#include <cstring>

#include "platform/platform.h"
#include "support/fatal.h"

namespace vexor {

void AppendPrintable(std::string& line, std::string_view text) {
  std::size_t start = line.size();
  line.append(text);
  char* p = line.data() + start;
  char* end = line.data() + line.size();
  while ((p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)))) != nullptr)
    *p++ = ' ';
}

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

void ErrorLineSink::write(std::string_view line) {
  before_.flush();
  platform::WriteErrorLine(line);
}

void StandardErrorSink::write(std::string_view bytes) {
  before_.flush();
  std::string ignored;
  platform::WriteStandardError(bytes, ignored);
}

void ConsoleSink::write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kHeldBack) flush();
}

void ConsoleSink::flush() {
  if (pending_.empty()) return;
  std::string detail;
  bool written = platform::WriteStandardOutput(pending_, detail);
  pending_.clear();
  if (!written) Fatal("File write error", detail);
}

}  // namespace vexor
