#pragma once

#include <string>
#include <string_view>

namespace vexor {

/// Where a run's output goes. Every write is passed on at once, unbuffered, so that it stands
/// in order among the output of child processes on the same console.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

/// Standard output of the process, through the platform layer.
class ConsoleSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override;
};

/// Keeps everything written, for in-process tests and the fuzzer.
class CaptureSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace vexor
