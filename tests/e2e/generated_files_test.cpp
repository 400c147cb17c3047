// Files generated from the script's sections: createfile, keep, deletefiles and the deletion at
// the end of the run.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The usage text expected when createfile's argument does not parse. It carries its own final CR
// LF, whereas the section read errors below are passed to ScriptError without one.
const std::string kSyntax = "Syntax: << createfile: section [,keep] >>\r\n";

/// Prints `text` when `file` exists at that point of the run.
std::string IfExists(const std::string& file, const std::string& text) {
  // An absent file adds nothing to stdout, so a row shows presence by listing `text` in its `out`
  // and absence by leaving it out. This is how the tables see files in the middle of a run;
  // `after` is compared only once the run has ended.
  return "<< if exists " + file + " >>\r\n<< message:" + text + ">>\r\n<< endif >>\r\n";
}

// In `after`, nullopt demands an absent file and "" an existing empty one. The `s` suffix on
// "MZ\0\1" keeps all four bytes; a plain literal would end at the zero byte. `cat` emits the
// file's own CR LFs, so that row wraps them in Verbatim(), as ExpectedOut() would otherwise turn
// them into LF natively. In the failing rows createfile stands on the script's second line, yet
// the number given to ScriptError differs by fault: 2 for another word, 3 for an unreadable
// section, 5 for the single quotes.
const std::vector<Case> kCreateFile = {
    {.name = "plain section expanded, there during the run, deleted at the end",
     .script = "[BUILD]\r\n<< createfile: out.txt >>\r\n" + IfExists("out.txt", "written") +
               "[out.txt]\r\na=$(X)\r\n[next]\r\n",
     .args = {"X=1"},
     .out = "written\r\n" + Summary(0, 0),
     .after = {{"out.txt", std::nullopt}}},
    {.name = "plain section content as the command sees it",
     .script = "[BUILD]\r\n<< createfile: out.txt >>\r\ncat out.txt\r\n[out.txt]\r\na=$(X)\r\n"
               "\r\n[next]\r\n",
     .args = {"X=1"},
     .out = Verbatim("a=1\r\n\r\n") + Summary(1, 0),
     .after = {{"out.txt", std::nullopt}},
     .shell = Shell::kPosix},
    {.name = "keep in capitals leaves the file",
     .script = "[BUILD]\r\n<< createfile: out.txt, KEEP >>\r\n[out.txt]\r\na=$(X)\r\n[next]\r\n",
     .args = {"X=1"},
     .out = Summary(0, 0),
     .after = {{"out.txt", "a=1\r\n"}}},
    {.name = "keep after a plus sign",
     .script = "[BUILD]\r\n<createfile:out.txt+keep>\r\n[out.txt]\r\nx\r\n",
     .out = Summary(0, 0),
     .after = {{"out.txt", "x\r\n"}}},
    {.name = "empty section gives an empty file",
     .script = "[BUILD]\r\n<< createfile: empty.txt keep >>\r\n[empty.txt]\r\n[next]\r\n",
     .out = Summary(0, 0),
     .after = {{"empty.txt", ""}}},
    {.name = "text block without a final line end",
     .script = "[BUILD]\r\n<< createfile: t.txt, keep >>\r\n[t.txt]\r\n<text>\r\nline\r\n"
               "</text>\r\n",
     .out = Summary(0, 0),
     .after = {{"t.txt", "line"}}},
    {.name = "bin block written as raw bytes",
     .script = "[BUILD]\r\n<< createfile: b.bin, keep >>\r\n[b.bin]\r\n<bin>\r\n4D 5A 00 01\r\n"
               "</bin>\r\n",
     .out = Summary(0, 0),
     .after = {{"b.bin", "MZ\0\1"s}}},
    {.name = "name from a command-line macro",
     .script = "[BUILD]\r\n<< createfile: $(NAME), keep >>\r\n[out.txt]\r\nx\r\n",
     .args = {"NAME=out.txt"},
     .out = Summary(0, 0),
     .after = {{"out.txt", "x\r\n"}}},
    {.name = "double-quoted name with a blank",
     .script = "[BUILD]\r\n<< createfile: \"a b\" keep >>\r\n[a b]\r\nx\r\n",
     .out = Summary(0, 0),
     .after = {{"a b", "x\r\n"}}},
    {.name = "single-quoted name is a syntax error",
     .script = "[BUILD]\r\n<< createfile: 'a b' keep >>\r\n[a b]\r\nx\r\n",
     .out = ScriptError(5, kSyntax) + Summary(0, 0),
     .status = 1,
     .after = {{"a b", std::nullopt}}},
    {.name = "another word than keep",
     .script = "[BUILD]\r\n<< createfile: out.txt, kept >>\r\necho no\r\n[out.txt]\r\nx\r\n",
     .out = ScriptError(2, kSyntax) + Summary(0, 0),
     .status = 1,
     .after = {{"out.txt", std::nullopt}}},
    {.name = "missing section",
     .script = "[BUILD]\r\n<< createfile: nosuch >>\r\necho no\r\n",
     .out = ScriptError(3, "Section read error: nosuch") + Summary(0, 0),
     .status = 1},
    {.name = "text block without its end tag",
     .script = "[BUILD]\r\n<< createfile: t.txt >>\r\necho no\r\n[t.txt]\r\n<text>\r\nx\r\n",
     .out = ScriptError(3, "Section read error: t.txt") + Summary(0, 0),
     .status = 1,
     .after = {{"t.txt", std::nullopt}}},
    {.name = "the file is replaced",
     .script = "[BUILD]\r\n<< createfile: out.txt keep >>\r\n[out.txt]\r\nnew\r\n",
     .out = Summary(0, 0),
     .files = {{"out.txt", "old and longer\r\n"}},
     .after = {{"out.txt", "new\r\n"}}},
    {.name = "-n still writes and deletes files",
     .script = "[BUILD]\r\n<< createfile: k.txt keep >>\r\n<< createfile: d.txt >>\r\n" +
               IfExists("d.txt", "written") + "[k.txt]\r\nk\r\n[d.txt]\r\nd\r\n",
     .args = {"-n"},
     .out = Banner() + "written\r\n" + Summary(0, 0),
     .after = {{"k.txt", "k\r\n"}, {"d.txt", std::nullopt}}},
};

// CaseName() turns each character of a row's name that is not a letter or digit into "_", so "-n
// still writes" begins "_n_still_writes". Google Test needs the results to be unique, so two names
// in a table must differ in more than punctuation.
VEXOR_E2E_CASES(CreateFile, kCreateFile);

// The rows with a change of directory put an unrelated file of the same name in `sub`. Resolving
// "out.txt" against the current directory at deletion time would remove that one and leave the
// generated file, failing both `after` entries. `cd` leaves the process count at 0, while `rm`
// raises it to 1. In the f.txt row the later createfile without keep wins over the earlier one
// with it.
const std::vector<Case> kDeletion = {
    {.name = "deletefiles deletes the files not kept, now",
     .script = "[BUILD]\r\n<< createfile: a.txt >>\r\n<< createfile: k.txt, keep >>\r\n"
               "<< deletefiles >>\r\n" +
               IfExists("a.txt", "a still there") + IfExists("k.txt", "k kept") +
               "<< createfile: c.txt >>\r\n" + IfExists("c.txt", "c written") +
               "[a.txt]\r\na\r\n[k.txt]\r\nk\r\n[c.txt]\r\nc\r\n",
     .out = "k kept\r\nc written\r\n" + Summary(0, 0),
     .after = {{"a.txt", std::nullopt}, {"k.txt", "k\r\n"}, {"c.txt", std::nullopt}}},
    {.name = "the same name kept once and once not is deleted",
     .script = "[BUILD]\r\n<< createfile: f.txt keep >>\r\n<< createfile: f.txt >>\r\n"
               "[f.txt]\r\nf\r\n",
     .out = Summary(0, 0),
     .after = {{"f.txt", std::nullopt}}},
    {.name = "end-of-run deletion also after an error",
     .script = "[BUILD]\r\n<< createfile: out.txt >>\r\n<< error:stop>>\r\n[out.txt]\r\nx\r\n",
     .out = "stop\r\n" + Summary(0, 0),
     .status = 1,
     .after = {{"out.txt", std::nullopt}}},
    {.name = "a file already deleted by a command is passed over",
     .script = "[BUILD]\r\n<< createfile: out.txt >>\r\nrm out.txt\r\n[out.txt]\r\nx\r\n",
     .out = Summary(1, 0),
     .after = {{"out.txt", std::nullopt}},
     .shell = Shell::kPosix},
    {.name = "deleted where it was written after a change of directory",
     .script = "[BUILD]\r\n<< createfile: out.txt >>\r\ncd sub\r\n[out.txt]\r\nmine\r\n",
     .out = Summary(0, 0),
     .files = {{"sub/out.txt", "unrelated"}},
     .after = {{"out.txt", std::nullopt}, {"sub/out.txt", "unrelated"}}},
    {.name = "deletefiles after a change of directory",
     .script = "[BUILD]\r\n<< createfile: out.txt >>\r\ncd sub\r\n<< deletefiles >>\r\n" +
               IfExists("../out.txt", "still there") + "[out.txt]\r\nmine\r\n",
     .out = Summary(0, 0),
     .files = {{"sub/out.txt", "unrelated"}},
     .after = {{"out.txt", std::nullopt}, {"sub/out.txt", "unrelated"}}},
};

// Only the `rm` row is bound to a POSIX shell; Runnable() drops it under wine and keeps the others
// in both modes.
VEXOR_E2E_CASES(GeneratedFileDeletion, kDeletion);

// createfile over a file on a full disk is the fatal disk-full error and leaves the file it
// would have replaced whole. The disk is a 64 KiB tmpfs, which only root may mount.
TEST(CreateFileOnAFullDisk, KeepsTheOldFile) {
  // GTEST_SKIP returns from the test, so both checks come before anything is created that would
  // need cleaning up.
  if (WindowsMode()) GTEST_SKIP() << "a tmpfs is a Linux file system";
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // mkdtemp overwrites the X's in place, so this string must be writable and afterwards holds the
  // real path.
  std::string disk = (fs::temp_directory_path() / "vexor-full-XXXXXX").string();
  ASSERT_NE(mkdtemp(disk.data()), nullptr);
  // Even root can be refused a mount, for instance in a restricted container, so a refusal skips
  // the test. The directory is still empty then and a plain remove is enough.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    fs::remove(disk);
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  // An absolute path, because RunCase() runs the script in a temporary directory of its own,
  // outside the small disk.
  const std::string file = disk + "/out.txt";
  // The sizes matter together: 60 KiB of new content would fit in 64 KiB if the old 16 KiB were
  // given up first. The write fails only while the old content still takes its space.
  const std::string old(16 * 1024, 'o');
  // The temporary stream is closed at the end of this statement, so the old content is on the disk
  // before the run starts.
  std::ofstream(file, std::ios::binary) << old;
  // 60 KiB does not fit in the 48 KiB left beside the old content.
  Outcome o =
      RunCase({.name = "full disk",
               .script = "[BUILD]\r\n<< createfile: " + file + ", keep >>\r\n[" + file +
                         "]\r\n<text>\r\n" + std::string(60 * 1024, 'n') + "\r\n</text>\r\n"});
  // Content and names are copied out here because they vanish with the unmount; the expectations
  // then work on the copies.
  std::stringstream kept;
  kept << std::ifstream(file, std::ios::binary).rdbuf();
  std::vector<std::string> names;
  // Listing the whole disk also reveals a partly written file left under another name.
  for (const auto& entry : fs::directory_iterator(disk))
    names.push_back(entry.path().filename().string());
  // The order is fixed: a directory cannot be removed while something is mounted on it.
  umount(disk.c_str());
  fs::remove(disk);
  std::error_code ignored;
  // RunCase() leaves its directory in place, and only CheckCase() would have removed it.
  fs::remove_all(o.dir, ignored);

  // A fatal error prints no closing summary and exits with 255, unlike the script errors above,
  // which give the summary and status 1.
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 255);
  EXPECT_NE(o.err.find("vexor: fatal error: Disk full error (write(" + file + "): "),
            std::string::npos)
      << o.err;
  // Compared inside EXPECT_TRUE so that a failure reports a byte count and not 16 KiB of text. A
  // missing file reads as 0 bytes and fails here too.
  EXPECT_TRUE(kept.str() == old) << "the old content is gone: " << kept.str().size() << " bytes";
  EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace e2e
