#include "run/command_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/fake_host.h"

namespace vexor {
namespace {

TEST(CompactedCommandLog, KeepsTheLastRecordOfEachKindPerOutput) {
  const std::string h = "# vexor command log 1\n";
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
       h + "failed\ta\tcc 3\ndepfile\ta\t3\tz.h\n"},
      {"a torn last line and malformed lines go", h + "ok\ta\t1\nx\nok\ta\t2\nbad\nok\ta\t3\nok\tb",
       h + "ok\ta\t3\n"},
      {"outputs in name order, each one's command record first",
       h + "depfile\tb\t1\tx.h\nok\tb\tcc b\nok\ta\tcc 1\nok\ta\tcc 2\nok\tb\tcc b\nok\ta\tcc 0\n" +
           "ok\ta\tcc 3\n",
       h + "ok\ta\tcc 3\nok\tb\tcc b\ndepfile\tb\t1\tx.h\n"},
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
