/*
 * Checks the text form of the command log from both ends. The first two tests format records,
 * compare the exact bytes and parse the line back. The third feeds whole logs to CommandLogReader
 * through Render, which turns what the reader hands over into one string that a table row can
 * state. Each log is read in several piece sizes and must render the same, so the result may not
 * depend on where a piece ends.
 */
#include "support/command_log_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vexor {
namespace {

using namespace std::string_literals;

/// The records one a line as "ok|failed output => command", with " [ms, time]" after a
/// version-2 record of a command that succeeded, then "depfile output@time: a|b", or "not a
/// log"; with the version the header named first ("v1: ", "v2: ").
/// The log is read in pieces of `piece` bytes.
std::string Render(std::string_view log, std::size_t piece) {
  CommandLogReader reader;
  // Gathered apart, so command records come first in the result and their order relative to
  // depfile records is not checked.
  std::string commands, depfiles;
  // A dash stands for an absent number, which keeps it apart from a real 0: duration 0 with an
  // empty time field renders as "[0, -]".
  const auto number = [](const std::optional<std::uint64_t>& value) {
    return value ? std::to_string(*value) : "-";
  };
  const auto take = [&](std::string_view output, LogRecord&& record) {
    if (const auto* r = std::get_if<CommandRecord>(&record)) {
      // The reader passes the output as its own argument and must leave the record's field empty.
      EXPECT_EQ(r->output, "");
      commands.append(r->succeeded ? "ok " : "failed ").append(output).append(" => ");
      commands += r->command;
      if (r->durationMilliseconds || r->outputTime)
        commands.append(" [")
            .append(number(r->durationMilliseconds))
            .append(", ")
            .append(number(r->outputTime))
            .append("]");
      commands += "\n";
      return;
    }
    const auto& r = std::get<DepfileRecord>(record);
    EXPECT_EQ(r.output, "");
    depfiles.append("depfile ").append(output).append("@").append(std::to_string(r.depfileTime));
    depfiles += ':';
    // Each path gets a blank before it, so a record without prerequisites ends in the bare colon,
    // as in "depfile b.o@0:".
    std::string_view rest = r.prerequisites, path;
    std::string storage;
    while (NextPrerequisite(rest, storage, path))
      depfiles.append(" ").append(path);
    depfiles += "\n";
  };
  // `piece` must be at least 1, or `at` would never advance; an empty log makes no call to Take at
  // all.
  for (std::size_t at = 0; at < log.size(); at += piece)
    reader.Take(log.substr(at, piece), take);
  if (!reader.IsLog()) return "not a log";
  // An empty log counts as a log, but has no header and so no version to name.
  if (reader.Empty()) return commands + depfiles;
  std::string rendered = "v";
  rendered.append(std::to_string(reader.Version())).append(": ").append(commands);
  return rendered + depfiles;
}

TEST(CommandLogRecordTest, FormatsOneLineThatReadsBack) {
  // The values cover the edges: absent numbers against 0, the largest 64-bit duration, an empty
  // command, a non-ASCII output, and text with tabs, line ends and backslashes.
  const CommandRecord records[] = {
      {true, "main.o", "gcc -c main.c -o main.o", 627, 1766000000123456789u},
      {false, "C:\\out dir\\app.exe", "link /out:\"C:\\out dir\\app.exe\" a.obj", {}, {}},
      {true, "x", "echo a\tb\r\nline two \\n", 0, {}},
      {true, "\xe6\x97\xa5.o", "", 18446744073709551615u, 0},
  };
  const struct {
    unsigned version;
    std::string first, third;
  } versions[] = {
      {2, "ok\tmain.o\t627\t1766000000123456789\tgcc -c main.c -o main.o\n",
       "ok\tx\t0\t\techo a\\tb\\r\\nline two \\\\n\n"},
      {1, "ok\tmain.o\tgcc -c main.c -o main.o\n", "ok\tx\techo a\\tb\\r\\nline two \\\\n\n"},
  };
  for (const auto& v : versions) {
    SCOPED_TRACE(v.version);
    EXPECT_EQ(FormatCommandRecord(records[0], v.version), v.first);
    EXPECT_EQ(FormatCommandRecord(records[2], v.version), v.third);
    for (const CommandRecord& record : records) {
      SCOPED_TRACE(record.command);
      std::string line = FormatCommandRecord(record, v.version);
      // The only line end is the final byte: one inside a command must be escaped, or the record
      // would split in two.
      ASSERT_EQ(line.find('\n'), line.size() - 1);
      line.pop_back();
      // Version 1 keeps neither the duration nor the output's time.
      CommandRecord expected = record;
      if (v.version == 1) expected.durationMilliseconds = expected.outputTime = std::nullopt;
      // The parser is not told the version, so the line itself has to show which form it has.
      EXPECT_EQ(ParseCommandRecord(line), expected);
    }
  }
  // Without a version argument the form is version 2; the absent duration and time leave two empty
  // fields, hence three tabs in a row.
  EXPECT_EQ(FormatCommandRecord(records[1]),
            "failed\tC:\\\\out dir\\\\app.exe\t\t\tlink /out:\"C:\\\\out dir\\\\app.exe\" a.obj\n");
  EXPECT_EQ(CommandLogHeader(), "# vexor command log 2");
  EXPECT_EQ(CommandLogHeader(1), "# vexor command log 1");
}

TEST(CommandLogRecordTest, DepfileRecordsReadBack) {
  const DepfileRecord records[] = {
      {"/w/main.o", 1766000000123456789u,
       JoinedPrerequisites({"main.c", "inc dir/b c.h", "C:\\x\tq.h"})},
      {"/w/empty.o", 0, JoinedPrerequisites({})},
  };
  EXPECT_EQ(records[0].prerequisites, "main.c\tinc dir/b c.h\tC:\\\\x\\tq.h");
  EXPECT_EQ(FormatDepfileRecord(records[0]),
            "depfile\t/w/main.o\t1766000000123456789\tmain.c\tinc dir/b c.h\tC:\\\\x\\tq.h\n");
  // No prerequisites means no tab after the time; a trailing tab would make one empty
  // prerequisite, which the next test expects to be refused.
  EXPECT_EQ(FormatDepfileRecord(records[1]), "depfile\t/w/empty.o\t0\n");
  for (const DepfileRecord& record : records) {
    std::string line = FormatDepfileRecord(record);
    line.pop_back();
    EXPECT_EQ(ParseDepfileRecord(line), record);
    // The empty record's line has three fields, like a version-1 command, so its first word has to
    // tell them apart.
    EXPECT_EQ(ParseCommandRecord(line), std::nullopt);
  }
}

TEST(CommandLogRecordTest, ReadsALogSkippingWhatIsDamaged) {
  // A bad line costs only itself, and the lines after it still count. In the torn record, "ok",
  // "a.o", "ccok", "b.o" and "cc b" make five fields as in version 2, but "ccok" is no duration,
  // so nothing is kept. 18446744073709551616 is one more than 64 bits hold and is refused, while
  // 18446744073709551615 is kept.
  const struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"empty file", "", ""},
      {"header only", "# vexor command log 1\n", "v1: "},
      {"later records follow earlier ones",
       "# vexor command log 1\nok\ta.o\tcc a\nfailed\ta.o\tcc b\n",
       "v1: ok a.o => cc a\nfailed a.o => cc b\n"},
      {"a torn last line is left out", "# vexor command log 1\nok\ta.o\tcc a\nok\tb.o\tcc",
       "v1: ok a.o => cc a\n"},
      {"malformed lines are left out",
       "# vexor command log 1\nok\ta.o\n"
       "maybe\ta.o\tcc\nok\t\tcc\nok\ta.o\tcc\\q\nok\ta\tb\tc\n\nok\tb.o\tcc b\n",
       "v1: ok b.o => cc b\n"},
      {"a torn line that a later append ended is not a record",
       "# vexor command log 1\nok\ta.o\tcc a b\nok\ta.o\tcc a\r\nok\tb.o\tcc b\n",
       "v1: ok a.o => cc a b\nok b.o => cc b\n"},
      {"a torn record followed by a whole one", "# vexor command log 1\nok\ta.o\tccok\tb.o\tcc b\n",
       "v1: "},
      {"version 2, with records of both forms",
       "# vexor command log 2\nok\ta.o\t627\t1766\tcc a\nok\tb.o\t0\t\tcc\\tb\nfailed\tc.o\t\t\tcc "
       "c\n"
       "ok\td.o\tcc d\n",
       "v2: ok a.o => cc a [627, 1766]\nok b.o => cc\tb [0, -]\nfailed c.o => cc c\n"
       "ok d.o => cc d\n"},
      {"version 2, malformed numbers and field counts left out",
       "# vexor command log 2\nok\ta.o\t1x\t5\tcc\nok\ta.o\t1\t-5\tcc\nok\ta.o\t+1\t5\tcc\n"
       "ok\ta.o\t18446744073709551616\t5\tcc\nok\ta.o\t5\tcc\nok\ta.o\t1\t2\t3\tcc\n"
       "ok\tb.o\t18446744073709551615\t0\tcc\n",
       "v2: ok b.o => cc [18446744073709551615, 0]\n"},
      {"outputs with escapes, a malformed one left out",
       "# vexor command log "
       "2\nok\ta\\tb.o\t1\t2\tcc\ndepfile\ta\\\\b.o\t3\tx.h\nok\ta\\q.o\t1\t2\tcc\n",
       "v2: ok a\tb.o => cc [1, 2]\ndepfile a\\b.o@3: x.h\n"},
      {"a later version", "# vexor command log 3\nok\ta.o\tcc\n", "not a log"},
      {"a version written otherwise", "# vexor command log 02\nok\ta.o\tcc\n", "not a log"},
      {"version 0", "# vexor command log 0\nok\ta.o\tcc\n", "not a log"},
      {"not a log at all", "int main() {}\n", "not a log"},
      {"a header without its line end", "# vexor command log 1", "not a log"},
      {"depfile records, malformed ones left out",
       "# vexor command log 1\ndepfile\ta.o\t17\ta.c\tb\\th.h\ndepfile\tb.o\t0\n"
       "depfile\tc.o\tx1\ta.c\ndepfile\tc.o\t\ta.c\ndepfile\tc.o\t1\t\n"
       "depfile\tc.o\t18446744073709551616\ta.c\ndepfile\tc.o\t1\ta.c\t\tb.h\n"
       "depfile\tc.o\t1\t\ta.c\ndepfile\tc.o\t1\ta\\q.h\nok\ta.o\tcc\n",
       "v1: ok a.o => cc\ndepfile a.o@17: a.c b\th.h\ndepfile b.o@0:\n"},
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
