/*
 * Checks the target listing on small scripts: Listed joins what TargetNames returns into one
 * string, so a single comparison covers which labels are kept, their order and that duplicates are
 * gone.
 */
#include "interpreter/target_list.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/test_support.h"

namespace vexor {
namespace {

/// The names joined by "|".
std::string Listed(std::string_view script) {
  std::string text;
  // The returned vector owns its strings, so the loop needs nothing of the document after the
  // call.
  for (const std::string& name : TargetNames(*kit::Doc(script)))
    text += (text.empty() ? "" : "|") + name;
  return text;
}

// Names from createfile directives are taken out after the whole scan, so a directive may stand
// before its section. A block hides its section only when it opens the body: "[t]" with "echo"
// first stays listed, and so does the "[b]" after the tag. Without a closing tag the scan stops at
// "[t]", leaving "a".
TEST(TargetNames, Scripts) {
  struct {
    const char* name;
    std::string script;
    const char* expected;
  } cases[] = {
      {"labels in order, each once, [MACROS] left out",
       "[MACROS]\r\nCC = cc\r\n[BUILD]\r\n#link\r\n[link]\r\ncc\r\n[link]\r\n[clean]\r\n",
       "BUILD|link|clean"},
      {"only labels that begin a line", "; mentions [nosection]\n  [indented]\n[real] ; note\n",
       "real"},
      {"LF, CR LF and lone CR line ends", "[a]\n[b]\r\n[c]\r[d]", "a|b|c|d"},
      {"an empty label is none", "[]\n[x]\n", "x"},
      {"a text block's section and the labels inside it",
       "[BUILD]\r\n[hello.txt]\r\n<TEXT>\r\n[inside]\r\n</text>\r\n[after]\r\n", "BUILD|after"},
      {"a bin block closed on its own line", "[stub.bin]\n<bin>00</BIN>\n[next]\n", "next"},
      {"an unclosed block holds the rest", "[a]\n[t]\n<text>\n[b]\n[c]\n", "a"},
      {"a block opened later in the body is none", "[t]\necho\n<text>\n[b]\n</text>\n", "t|b"},
      {"createfile sections are file contents",
       "[BUILD]\n<< createfile: gen.txt >>\n  <CreateFile:\"quoted name.txt\", keep>\n[gen.txt]\n"
       "a\n[quoted name.txt]\nx\n[other]\n",
       "BUILD|other"},
      {"a createfile name with a macro names no section of its own",
       "[BUILD]\n<< createfile: $(OUT).txt >>\n[$(OUT).txt]\n[x.txt]\n", "BUILD|$(OUT).txt|x.txt"},
      {"createfile without its colon is no directive", "[B]\n<< createfile gen >>\n[gen]\n",
       "B|gen"},
      {"names with blanks and signs", "[two words]\n[-x]\n[a=b]\n", "two words|-x|a=b"},
      {"no labels", "echo\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Listed(c.script), c.expected);
  }
}

}  // namespace
}  // namespace vexor
