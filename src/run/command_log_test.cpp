/*
 * Feeds small logs held in a fake host to CompactedCommandLog and compares the whole returned
 * text, so record order, dropped lines and the written version are checked together.
 */
#include "run/command_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/fake_host.h"

namespace vexor {
namespace {

TEST(CompactedCommandLog, KeepsTheLastRecordOfEachKindPerOutput) {
  // Read in version 1, written in version 2.
  const std::string h = "# vexor command log 1\n";
  // A version 1 record comes out with two empty fields before its command, hence the three tabs in
  // those expected rows.
  const std::string h2 = "# vexor command log 2\n";
  // Compaction needs more dead records than live: where b's depfile record comes first, b's
  // command record kills it, so 5 records are 2 live and 3 dead; were it live, 3 against 2 would
  // give nullopt.
  const struct {
    const char* name;
    std::string log;
    std::optional<std::string> compacted;
  } cases[] = {
      {"as many dead as live records: left as it is", h + "ok\ta\tcc 1\nok\ta\tcc 2\nok\tb\tcc\n",
       std::nullopt},
      {"dead records of both kinds outnumber the live ones",
       h + "ok\ta\tcc 1\ndepfile\ta\t1\tx.h\nok\ta\tcc 2\ndepfile\ta\t2\ty.h\nfailed\ta\tcc 3\n" +
           "depfile\ta\t3\tz.h\n",
       h2 + "failed\ta\t\t\tcc 3\ndepfile\ta\t3\tz.h\n"},
      {"a torn last line and malformed lines go", h + "ok\ta\t1\nx\nok\ta\t2\nbad\nok\ta\t3\nok\tb",
       h2 + "ok\ta\t\t\t3\n"},
      {"outputs in name order, each one's command record first",
       h + "ok\tb\tcc b\ndepfile\tb\t1\tx.h\nok\ta\tcc 1\nok\ta\tcc 2\nok\ta\tcc 0\n" +
           "ok\ta\tcc -1\nok\ta\tcc 3\n",
       h2 + "ok\ta\t\t\tcc 3\nok\tb\t\t\tcc b\ndepfile\tb\t1\tx.h\n"},
      {"a depfile record before its output's command record is dead",
       h2 + "depfile\tb\t1\tx.h\nok\tb\t5\t9\tcc b\nok\ta\t1\t2\tcc\nok\ta\t2\t3\tcc\n" +
           "ok\ta\t3\t4\tcc\n",
       h2 + "ok\ta\t3\t4\tcc\nok\tb\t5\t9\tcc b\n"},
      {"not a log", "int x;\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::FakeHost host;
    host.Put("log", c.log);
    EXPECT_EQ(CompactedCommandLog(host, "log"), c.compacted);
  }
}

}  // namespace
}  // namespace vexor
