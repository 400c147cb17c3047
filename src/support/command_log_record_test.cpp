#include "support/command_log_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vexor {
namespace {

using namespace std::string_literals;

/// The records one a line as "ok|failed output => command", then "depfile output@time: a|b",
/// or "not a log".
/// The log is read in pieces of `piece` bytes.
std::string Render(std::string_view log, std::size_t piece) {
  CommandLogReader reader;
  std::string commands, depfiles;
  const auto take = [&](LogRecord&& record) {
    if (const auto* r = std::get_if<CommandRecord>(&record)) {
      commands += (r->succeeded ? "ok " : "failed ") + r->output + " => " + r->command + "\n";
      return;
    }
    const auto& r = std::get<DepfileRecord>(record);
    depfiles += "depfile " + r.output + "@" + std::to_string(r.depfileTime) + ":";
    for (const std::string& path : r.prerequisites)
      depfiles += " " + path;
    depfiles += "\n";
  };
  for (std::size_t at = 0; at < log.size(); at += piece)
    reader.Take(log.substr(at, piece), take);
  return reader.IsLog() ? commands + depfiles : "not a log";
}

TEST(CommandLogRecordTest, FormatsOneLineThatReadsBack) {
  const CommandRecord records[] = {
      {true, "main.o", "gcc -c main.c -o main.o"},
      {false, "C:\\out dir\\app.exe", "link /out:\"C:\\out dir\\app.exe\" a.obj"},
      {true, "x", "echo a\tb\r\nline two \\n"},
      {true, "\xe6\x97\xa5.o", ""},
  };
  EXPECT_EQ(FormatCommandRecord(records[0]), "ok\tmain.o\tgcc -c main.c -o main.o\n");
  EXPECT_EQ(FormatCommandRecord(records[2]), "ok\tx\techo a\\tb\\r\\nline two \\\\n\n");
  for (const CommandRecord& record : records) {
    SCOPED_TRACE(record.command);
    std::string line = FormatCommandRecord(record);
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    line.pop_back();
    EXPECT_EQ(ParseCommandRecord(line), record);
  }
}

TEST(CommandLogRecordTest, DepfileRecordsReadBack) {
  const DepfileRecord records[] = {
      {"/w/main.o", 1766000000123456789u, {"main.c", "inc dir/b c.h", "C:\\x\tq.h"}},
      {"/w/empty.o", 0, {}},
  };
  EXPECT_EQ(FormatDepfileRecord(records[1]), "depfile\t/w/empty.o\t0\n");
  for (const DepfileRecord& record : records) {
    std::string line = FormatDepfileRecord(record);
    line.pop_back();
    EXPECT_EQ(ParseDepfileRecord(line), record);
    EXPECT_EQ(ParseCommandRecord(line), std::nullopt);
  }
}

TEST(CommandLogRecordTest, ReadsALogSkippingWhatIsDamaged) {
  const struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"empty file", "", ""},
      {"header only", "# vexor command log 1\n", ""},
      {"later records follow earlier ones",
       "# vexor command log 1\nok\ta.o\tcc a\nfailed\ta.o\tcc b\n",
       "ok a.o => cc a\nfailed a.o => cc b\n"},
      {"a torn last line is left out", "# vexor command log 1\nok\ta.o\tcc a\nok\tb.o\tcc",
       "ok a.o => cc a\n"},
      {"malformed lines are left out",
       "# vexor command log 1\nok\ta.o\n"
       "maybe\ta.o\tcc\nok\t\tcc\nok\ta.o\tcc\\q\nok\ta\tb\tc\n\nok\tb.o\tcc b\n",
       "ok b.o => cc b\n"},
      {"a torn line that a later append ended is not a record",
       "# vexor command log 1\nok\ta.o\tcc a b\nok\ta.o\tcc a\r\nok\tb.o\tcc b\n",
       "ok a.o => cc a b\nok b.o => cc b\n"},
      {"a torn record followed by a whole one", "# vexor command log 1\nok\ta.o\tccok\tb.o\tcc b\n",
       ""},
      {"another version", "# vexor command log 2\nok\ta.o\tcc\n", "not a log"},
      {"not a log at all", "int main() {}\n", "not a log"},
      {"a header without its line end", "# vexor command log 1", "not a log"},
      {"depfile records, malformed ones left out",
       "# vexor command log 1\ndepfile\ta.o\t17\ta.c\tb\\th.h\ndepfile\tb.o\t0\n"
       "depfile\tc.o\tx1\ta.c\ndepfile\tc.o\t\ta.c\ndepfile\tc.o\t1\t\nok\ta.o\tcc\n",
       "ok a.o => cc\ndepfile a.o@17: a.c b\th.h\ndepfile b.o@0:\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole, and in pieces that end anywhere in a line.
    for (std::size_t piece :
         {std::max<std::size_t>(c.text.size(), 1), std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      EXPECT_EQ(Render(c.text, piece), c.expected);
    }
  }
}

}  // namespace
}  // namespace vexor
