#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vexor {

/// Where a run's output goes. A printed text (a line, a report, the summary) is composed first
/// and written whole. A sink may hold texts back; `flush` passes them on, and is called before
/// anything else can write where they go or make them wait: a command's start, a wait, a write
/// to standard error, a call that can block, the end of the process.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view bytes) = 0;
  /// Writes the three pieces as one text, as write of their concatenation does.
  virtual void writeJoined(std::string_view a, std::string_view b, std::string_view c);
  /// Passes on what the sink holds back; nothing for a sink that holds nothing.
  virtual void flush() {}
  /// flush before the process waits for a command, which writes nothing meanwhile: a status line
  /// shown stays shown when nothing was held back.
  virtual void flushBeforeWait() { flush(); }
  /// The width of the status line of the terminal the sink writes to; 0 where it is none.
  virtual std::size_t statusWidth() { return 0; }
  /// Shows `line` (at most statusWidth() characters) as the terminal's status line, rewritten in
  /// place, until anything else is written through the sink or before it (a flush erases it).
  virtual void showStatus(std::string_view /*line*/) {}
};

/// Appends `text` to `line` as it is printed: a NUL shows as a space.
void AppendPrintable(std::string& line, std::string_view text);
/// The `size` bytes at `text` as they are printed, in place: every NUL becomes a space.
void MakePrintable(char* text, std::size_t size);

/// `text` with every "\r\n" replaced by `lineEnd`.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd);

/// Standard output of the process, through the platform layer: texts gather in a block of
/// 64 KiB and go out in one write at each flush, or when the next text would not fit (a text
/// larger than the block goes out by itself). A failed write is the fatal "File write error";
/// what waited is dropped then, so that the fatal report's own flush cannot fail again.
class ConsoleSink final : public OutputSink {
 public:
  void write(std::string_view bytes) override;
  /// Gathers the pieces in place, with no text composed for them.
  void writeJoined(std::string_view a, std::string_view b, std::string_view c) override;
  /// Also erases the status line, before anything else can be written.
  void flush() override;
  void flushBeforeWait() override;
  std::size_t statusWidth() override;
  void showStatus(std::string_view line) override;

 private:
  /// Appends `bytes` to what waits; the room was made by the caller.
  void gather(std::string_view bytes);
  /// Flushes unless `size` more bytes fit; false when they do not fit even then.
  bool makeRoom(std::size_t size);
  /// Writes `bytes` out, the status line erased first; fatal on failure.
  void emit(std::string_view bytes);

  /// Erases the status line when one is shown.
  void eraseStatus();

  std::unique_ptr<char[]> block_;  ///< allocated at the first text
  std::size_t used_ = 0;
  bool statusShown_ = false;
  /// The last byte written out did not end a line: a status line would overwrite it.
  bool midLine_ = false;
};

/// Standard error of the process: each write is one line, the platform's line end added, after
/// `before` (standard output) is flushed, so that the two streams keep their order.
class ErrorLineSink final : public OutputSink {
 public:
  explicit ErrorLineSink(OutputSink& before) : before_(before) {}
  void write(std::string_view line) override;

 private:
  OutputSink& before_;
};

/// Standard error of the process, raw bytes, after `before` (standard output) is flushed; a
/// failed write has nowhere to be told.
class StandardErrorSink final : public OutputSink {
 public:
  explicit StandardErrorSink(OutputSink& before) : before_(before) {}
  void write(std::string_view bytes) override;

 private:
  OutputSink& before_;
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
