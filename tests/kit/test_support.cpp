/*
 * Turns buffers, tables, errors and directories into plain values that a test can compare, and
 * builds the inputs for them. Most helpers stand alone; TempDir holds state, a directory that
 * lives as long as the object.
 */
#include "kit/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "platform/platform.h"
#include "support/fatal.h"

namespace kit {

std::string ReadWhole(const std::string& path) {
  std::string content, detail;
  // A failed expectation does not stop the test, so the caller still gets whatever `content`
  // holds.
  EXPECT_EQ(vexor::platform::ReadWholeFile(path, content, detail), vexor::platform::FileStatus::kOk)
      << detail;
  return content;
}

std::string DirectoryNames(const std::string& dir) {
  // Directory iteration has no specified order; the set sorts the names.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "" : " ") + name;
  return list;
}

vexor::TextBuffer Text(std::string_view text, std::uint32_t cursor) {
  vexor::TextBuffer buffer;
  buffer.InsertString(text);
  buffer.MoveTo(cursor);
  return buffer;
}

std::unique_ptr<vexor::SectionFile> Doc(std::string_view content) {
  auto doc = std::make_unique<vexor::SectionFile>();
  doc->text.InsertString(content);
  doc->text.MoveToStart();
  return doc;
}

// Only FatalError is caught; other exceptions pass through to the test.
std::string FatalName(const std::function<void()>& action) {
  try {
    action();
  } catch (const vexor::FatalError& e) {
    return e.what();
  }
  return "none";
}

std::string Render(const vexor::MacroTable& table) {
  std::string out;
  for (const vexor::Node* n = table.first(); n != nullptr; n = n->next) {
    const auto* m = static_cast<const vexor::MacroNode*>(n);
    if (!out.empty()) out += ' ';
    out += std::string(m->name()) + "=[" + std::string(m->value()) + "]";
  }
  return out;
}

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() /
          ("vexor_test_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name, std::string_view content) const {
  std::string path = Path(name);
  // The temporary stream closes at the end of this statement, so the content is flushed before the
  // path is returned. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace kit
