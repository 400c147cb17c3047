#include "platform/posix/argument_limits.h"

#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vexor::platform {
namespace {

// The total counts every argument and environment string with its NUL and a pointer to it:
// one byte less than ARG_MAX passes, the byte that reaches it does not.
TEST(ArgumentsTooLong, TheTotalOfArgumentsAndEnvironmentAgainstArgMax) {
  const auto most = static_cast<std::size_t>(::sysconf(_SC_ARG_MAX));
  const std::vector<std::string> words{"/bin/sh", "-c", " true"};
  std::size_t total = 0;
  for (const std::string& word : words)
    total += word.size() + 1 + sizeof(char*);
  // Environment strings short enough for any limit of one string, filling the rest.
  std::vector<std::string> entries;
  while (total + 1000 + 1 + sizeof(char*) <= most) {
    entries.push_back("V=" + std::string(998, 'v'));
    total += 1000 + 1 + sizeof(char*);
  }
  const std::size_t room = most - total - 1 - sizeof(char*);
  entries.push_back(std::string(room, 'r'));
  std::vector<char*> environment;
  for (std::string& entry : entries)
    environment.push_back(entry.data());
  environment.push_back(nullptr);
  EXPECT_EQ(ArgumentsTooLong(words, environment.data()), std::nullopt);

  entries.back() += 'r';
  environment[entries.size() - 1] = entries.back().data();
  const std::optional<CommandLength> past = ArgumentsTooLong(words, environment.data());
  ASSERT_TRUE(past.has_value());
  EXPECT_EQ(past->measured, "the command with the environment");
  EXPECT_EQ(past->length, most + 1);
  EXPECT_EQ(past->limit, most);
  EXPECT_EQ(past->limitOf, "the arguments and environment of a command");
}

// The measure is of what the launch passes: a simple command's own words, started without the
// shell, or the shell's one argument for a line the shell runs (here one beginning with a
// built-in): the same 200,000 bytes of words pass as words, and are one argument too long to the
// shell where the system limits one argument.
TEST(CommandLineTooLong, MeasuresTheArgumentsTheLaunchPasses) {
  std::string words;
  for (int i = 0; i < 20000; ++i)
    words += " word-" + std::to_string(10000 + i);
  char* environment[] = {nullptr};
  const bool oneArgumentLimited =
      ArgumentsTooLong({"p", std::string(words.size(), 'a')}, environment).has_value();
  EXPECT_EQ(CommandLineTooLong("/bin/sh -c  /bin/echo" + words), std::nullopt);
  EXPECT_EQ(CommandLineTooLong("/bin/sh -c  echo" + words).has_value(), oneArgumentLimited);
}

TEST(ArgumentsTooLong, AShortCommandPassesEveryLimit) {
  char* environment[] = {nullptr};
  EXPECT_EQ(ArgumentsTooLong({"/bin/sh", "-c", " echo hi"}, environment), std::nullopt);
  EXPECT_TRUE(SurelyWithinLimits(std::string("/bin/sh -c  echo hi").size(), environment));
}

// The quick answer never passes a line that the measure refuses: a line of one-byte words,
// the most words a line can hold, just within ARG_MAX is not seen to pass without measuring.
TEST(SurelyWithinLimits, NeverPassesWhatTheMeasureRefuses) {
  const auto most = static_cast<std::size_t>(::sysconf(_SC_ARG_MAX));
  char* environment[] = {nullptr};
  std::string line = "p";
  std::vector<std::string> words{"p"};
  while ((words.size() + 1) * (2 + sizeof(char*)) <= most + 2 + sizeof(char*)) {
    line += " a";
    words.push_back("a");
  }
  EXPECT_NE(ArgumentsTooLong(words, environment), std::nullopt);
  EXPECT_FALSE(SurelyWithinLimits(line.size(), environment));
}

}  // namespace
}  // namespace vexor::platform
