#pragma once

#include <string>
#include <string_view>

namespace vexor {

/// Where a run's output goes. Every write is passed on at once, unbuffered, so that it stands
/// in order among the output of child processes on the same console. A printed text (a line, a
/// report, the summary) is composed first and written whole: one write, one system call.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

/// Appends `text` to `line` as it is printed: a NUL shows as a space.
void AppendPrintable(std::string& line, std::string_view text);

/// `text` with every "\r\n" replaced by `lineEnd`.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd);

/// Standard output of the process, through the platform layer.
class ConsoleSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override;
};

/// Standard error of the process, raw bytes as they are written.
class ErrorStreamSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override;
};

/// Standard error of the process: each write is one line, the platform's line end added.
class ErrorLineSink final : public OutputSink {
 public:
  void write(std::string_view line) override;
};

/// Keeps everything written, for in-process tests and the fuzzer.
class CaptureSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override {
    text.append(bytes);
    ++writes;
  }
  std::string text;
  std::size_t writes = 0;  ///< one per printed text
};

}  // namespace vexor
