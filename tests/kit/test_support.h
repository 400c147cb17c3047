#pragma once

// Small helpers shared by the unit tests.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/captured_text.h"
#include "run/macro_table.h"
#include "support/output.h"
#include "support/section_file.h"
#include "support/text_buffer.h"

namespace kit {

/// Lines as standard error gets them (explanations, notices): one write, one line, LF added.
class LineSink final : public vexor::OutputSink {
 public:
  void write(std::string_view line) override {
    text.append(line);
    text += '\n';
  }
  std::string text;
};

/// A terminal `width` columns wide (0: no terminal): keeps what is written, and each status line
/// shown as "{line}".
class TerminalSink final : public vexor::OutputSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::size_t statusWidth() override { return width; }
  void showStatus(std::string_view line) override {
    text += '{';
    text.append(line);
    text += '}';
  }
  std::string text;
  std::size_t width = 30;
};

/// Every piece of `text`, taken and joined.
inline std::string TakeAll(vexor::platform::CapturedText& text) {
  std::string all;
  for (std::string piece; !(piece = text.TakePiece()).empty();)
    all += piece;
  return all;
}

/// A buffer holding `text` with the cursor at `cursor`.
vexor::TextBuffer Text(std::string_view text, std::uint32_t cursor = 0);

/// A document holding `content`, cursor at its start.
std::unique_ptr<vexor::SectionFile> Doc(std::string_view content);

/// The name of the fatal error `action` raises, or "none".
std::string FatalName(const std::function<void()>& action);

/// The table in creation order: "name=[value]" for each macro, blank separated.
std::string Render(const vexor::MacroTable& table);

/// The whole file as the platform layer reads it; a failed read fails the test.
std::string ReadWhole(const std::string& path);

/// The names in `dir`, blank separated, in order.
std::string DirectoryNames(const std::string& dir);

/// A fresh directory under the system's temporary directory, removed again by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  /// Writes `content` to the file `name` in the directory and returns its path.
  std::string File(const std::string& name, std::string_view content) const;
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kit
