/*
 * Exercises the createfile directive and the later deletion of the files it wrote, against a
 * fixture whose host holds files in a map. A script is loaded, the cursor is put where
 * GenerateFile expects it, and the result is read back from three places: the host's files, the
 * run's list of files to delete, and the printed output. GenerateFile adds a path to that list and
 * DeleteGeneratedFiles empties it, so the deletion tests either run directives first or fill the
 * list by hand.
 */
#include "interpreter/generated_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kit/run_fixture.h"
#include "kit/test_support.h"

namespace vexor {
namespace {

using namespace std::string_literals;

/// Runs the script's first createfile directive (cursor after its ":"), as the interpreter does.
struct GenerateFixture : kit::RunFixture {
  TextBuffer& Generate(std::string_view script) {
    TextBuffer& text = LoadScript(script);
    text.Find("createfile:");
    // Find leaves the cursor on the match, so passing the 11 characters of "createfile:" puts it
    // just after the colon, as GenerateFile requires.
    text.Advance(11);
    GenerateFile(run);
    return text;
  }
  /// The generated files that are to be deleted, in the order they were written.
  std::vector<std::string> List() const {
    return std::vector<std::string>(run.GeneratedFiles.begin(), run.GeneratedFiles.end());
  }
  // Copies path and content into an ordered map, so that one comparison covers names, contents and
  // the absence of further files.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& [path, entry] : host.files)
      files[path] = entry.content;
    return files;
  }
};

struct Case {
  const char* name;
  std::string directive;  ///< the script's second line
  std::string sections;   ///< the script from its fourth line on
  // The whole printed output; empty also means that the case must succeed with no error counted.
  std::string out;
  std::map<std::string, std::string> files;
  // A kept file appears in `files` but not here.
  std::vector<std::string> list;
  // Success and section read errors give 3, the line after the directive; a syntax error leaves
  // the cursor where parsing stopped.
  std::uint32_t cursorLine;  ///< LineNumber() of the cursor afterwards
};

TEST(GeneratedFilesTest, CreateFile) {
  // The section body runs up to the next header, so its blank line belongs to the file: with X set
  // to 1 the content is "a=1\r\n\r\n".
  const std::string plain = "[out.txt]\r\na=$(X)\r\n\r\n[next]\r\n";
  const Case cases[] = {
      {"plain section, macros expanded",
       "<< createfile: out.txt >>",
       plain,
       "",
       {{"/work/out.txt", "a=1\r\n\r\n"}},
       {"/work/out.txt"},
       3},
      {"single > closes, rest of line ignored",
       "<createfile:out.txt> trailing",
       plain,
       "",
       {{"/work/out.txt", "a=1\r\n\r\n"}},
       {"/work/out.txt"},
       3},
      {"comma keep",
       "<< createfile: out.txt, keep >>",
       plain,
       "",
       {{"/work/out.txt", "a=1\r\n\r\n"}},
       {},
       3},
      {"blank KEEP",
       "<< createfile: out.txt KEEP >>",
       plain,
       "",
       {{"/work/out.txt", "a=1\r\n\r\n"}},
       {},
       3},
      {"plus Keep",
       "<< createfile: out.txt+Keep>>",
       plain,
       "",
       {{"/work/out.txt", "a=1\r\n\r\n"}},
       {},
       3},
      {"name from a macro",
       "<< createfile: $(NAME) >>",
       plain,
       "",
       {{"/work/out.txt", "a=1\r\n\r\n"}},
       {"/work/out.txt"},
       3},
      {"double-quoted name with a blank",
       "<< createfile: \"a b\" >>",
       "[a b]\r\nx\r\n",
       "",
       {{"/work/a b", "x\r\n"}},
       {"/work/a b"},
       3},
      {"empty section",
       "<< createfile: e >>",
       "[e]\r\n[f]\r\n",
       "",
       {{"/work/e", ""}},
       {"/work/e"},
       3},
      {"text block, expanded, no final line end",
       "<< createfile: t >>",
       "[t]\r\n<text>\r\n[$(X)]\r\n</text>\r\n",
       "",
       {{"/work/t", "[1]"}},
       {"/work/t"},
       3},
      {"bin block, raw bytes",
       "<< createfile: b >>",
       "[b]\r\n<bin>4D 5A 00 01\r\n24</bin>\r\n",
       "",
       {{"/work/b", "MZ\0\1$"s}},
       {"/work/b"},
       3},
      {"another word than keep",
       "<< createfile: out.txt, kept >>",
       plain,
       "Script Error at line:2\r\n\tSyntax: << createfile: section [,keep] >>\r\n",
       {},
       {},
       2},
      {"no closing >",
       "<< createfile: out.txt keep\r\n  next",
       plain,
       "Script Error at line:3\r\n\tSyntax: << createfile: section [,keep] >>\r\n",
       {},
       {},
       3},
      {"single-quoted name",
       "<< createfile: 'a b' >>",
       "[a b]\r\nx\r\n",
       "Script Error at line:6\r\n\tSyntax: << createfile: section [,keep] >>\r\n",
       {},
       {},
       6},
      {"missing section",
       "<< createfile: nosuch >>",
       plain,
       "Script Error at line:3\r\n\tSection read error: nosuch",
       {},
       {},
       3},
      {"text block without its end tag",
       "<< createfile: t >>",
       "[t]\r\n<text>\r\nx\r\n",
       "Script Error at line:3\r\n\tSection read error: t",
       {},
       {},
       3},
      {"bin block with a stray character",
       "<< createfile: b >>",
       "[b]\r\n<bin>4G</bin>\r\n",
       "Script Error at line:3\r\n\tSection read error: b",
       {},
       {},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so no file, list entry or error count carries over.
    GenerateFixture fx;
    fx.run.MacroTable.setString("X", "1", false);
    fx.run.MacroTable.setString("NAME", "out.txt", false);
    TextBuffer& text = fx.Generate("[BUILD]\r\n" + c.directive + "\r\nnext\r\n" + c.sections);
    EXPECT_EQ(fx.out.text, c.out);
    EXPECT_EQ(fx.Files(), c.files);
    EXPECT_EQ(fx.List(), c.list);
    EXPECT_EQ(text.LineNumber(), c.cursorLine);
    EXPECT_EQ(fx.run.ErrorCount, c.out.empty() ? 0u : 1u);
    if (c.out.empty()) {
      EXPECT_NE(text.MatchAt("next\r\n"), kNotFound) << "cursor not on the next line";
    }
  }
}

// A name of 12900 characters must come through macro expansion, the section lookup and the path
// without being cut.
TEST(GeneratedFilesTest, LongSectionNameFromAMacro) {
  GenerateFixture fx;
  const std::string name(12900, 'n');
  fx.run.MacroTable.setString("LONG", name, false);
  fx.Generate("[BUILD]\r\n<< createfile: $(LONG) >>\r\n[" + name + "]\r\nbody\r\n");
  EXPECT_EQ(fx.out.text, "");
  EXPECT_EQ(fx.Files(), (std::map<std::string, std::string>{{"/work/" + name, "body\r\n"}}));
}

TEST(GeneratedFilesTest, DeleteKeepsKeptEntriesAndIgnoresFailures) {
  GenerateFixture fx;
  fx.host.Put("/work/a", "");
  fx.host.Put("/work/kept", "");
  fx.host.Put("/work/b", "");
  // "/work/gone" was never put on the host, so deleting it fails; "/work/b" comes after it to show
  // that the loop goes on.
  for (const char* name : {"/work/a", "/work/kept", "/work/gone", "/work/b"}) {
    fx.run.GeneratedFiles.add(name, std::string(name) == "/work/kept");
  }
  DeleteGeneratedFiles(fx.run);
  EXPECT_TRUE(fx.List().empty());
  EXPECT_EQ(fx.Files(), (std::map<std::string, std::string>{{"/work/kept", ""}}));
  EXPECT_EQ(fx.out.text, "");
  EXPECT_EQ(fx.run.ErrorCount, 0u);
}

// Both entries have the same path, and the one without keep decides: the file is deleted although
// the first directive asked to keep it.
TEST(GeneratedFilesTest, SameNameTwiceIsDeletedWhenOneEntryIsNotKept) {
  GenerateFixture fx;
  TextBuffer& text =
      fx.LoadScript("<< createfile: f, keep >>\r\n<< createfile: f >>\r\n[f]\r\nx\r\n");
  for (int i = 0; i < 2; ++i) {
    text.Find("createfile:");
    text.Advance(11);
    GenerateFile(fx.run);
  }
  EXPECT_EQ(fx.List(), std::vector<std::string>{"/work/f"});
  DeleteGeneratedFiles(fx.run);
  EXPECT_TRUE(fx.Files().empty());
  EXPECT_TRUE(fx.List().empty());
}

TEST(GeneratedFilesTest, FileIsDeletedWhereItWasWritten) {
  GenerateFixture fx;
  fx.host.directories.insert("/work/sub");
  fx.Generate("[BUILD]\r\n<< createfile: out.txt >>\r\n[out.txt]\r\nx\r\n");
  ASSERT_TRUE(fx.host.ChangeDirectory("sub"));
  // The relative name now resolves to /work/sub/out.txt, while the list holds /work/out.txt,
  // resolved when the file was written. Deleting by the bare name would remove this file and leave
  // the generated one.
  fx.host.Put("out.txt", "unrelated");
  DeleteGeneratedFiles(fx.run);
  EXPECT_EQ(fx.Files(), (std::map<std::string, std::string>{{"/work/sub/out.txt", "unrelated"}}));
}

// A write that fails is fatal before the file is listed, and nothing the interpreter does
// first (the path, the section read) touches the file it would have replaced.
TEST(GeneratedFilesTest, AFailedWriteIsFatalAndLeavesTheOldFile) {
  GenerateFixture fx;
  fx.host.Put("out.txt", "old");
  fx.host.failWrites = true;
  EXPECT_EQ(kit::FatalName([&] {
              fx.Generate("[BUILD]\r\n<< createfile: out.txt >>\r\n[out.txt]\r\nnew\r\n");
            }),
            "Disk full error");
  EXPECT_EQ(fx.Files(), (std::map<std::string, std::string>{{"/work/out.txt", "old"}}));
  // If the path were listed, a later DeleteGeneratedFiles would remove the old file, which the run
  // never replaced.
  EXPECT_TRUE(fx.List().empty());
}

}  // namespace
}  // namespace vexor
