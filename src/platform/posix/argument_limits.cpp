#include "platform/posix/argument_limits.h"

#include <unistd.h>

#include <cstring>

namespace vexor::platform {

namespace {

/// The longest argument the system takes, without its NUL; 0 where only the total is limited.
std::size_t MostOfOneArgument() {
#ifdef VEXOR_HAVE_MAX_ARG_STRLEN
  // Linux takes no argument longer than 32 pages, its terminating NUL included
  // (MAX_ARG_STRLEN), however much room the total leaves.
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page > 0) return 32 * static_cast<std::size_t>(page) - 1;
#endif
  return 0;
}

/// What a string costs of ARG_MAX: its bytes, its NUL and, as Linux counts them too, a pointer.
std::size_t Cost(std::size_t length) {
  return length + 1 + sizeof(char*);
}

std::size_t EnvironmentCost(char* const* environment) {
  std::size_t total = 0;
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry)
    total += Cost(std::strlen(*entry));
  return total;
}

/// What one argument of `words` is to the program: the text after its switch, or one of its
/// arguments.
std::string LimitOfArgument(const std::vector<std::string>& words, std::size_t index) {
  std::string what = "one argument of " + words[0];
  if (index == 2 && words.size() == 3 && words[1] == "-c") what += " -c";
  return what;
}

}  // namespace

bool SurelyWithinLimits(std::size_t lineLength, char* const* environment) {
  const std::size_t one = MostOfOneArgument();
  if (one != 0 && lineLength > one) return false;
  const long most = ::sysconf(_SC_ARG_MAX);
  if (most <= 0) return true;
  // The words of the line are no longer than the line, and at most every other byte starts one.
  const std::size_t words = (lineLength + 1) / 2 + 1;
  const std::size_t bound = lineLength + words * Cost(0) + EnvironmentCost(environment);
  return bound <= static_cast<std::size_t>(most);
}

std::optional<CommandLength> ArgumentsTooLong(const std::vector<std::string>& words,
                                              char* const* environment) {
  if (const std::size_t one = MostOfOneArgument(); one != 0) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].size() > one)
        return CommandLength{"the command", words[i].size(), LimitOfArgument(words, i), one,
                             "bytes"};
    }
  }
  const long most = ::sysconf(_SC_ARG_MAX);
  if (most <= 0) return std::nullopt;
  std::size_t total = EnvironmentCost(environment);
  for (const std::string& word : words)
    total += Cost(word.size());
  if (total <= static_cast<std::size_t>(most)) return std::nullopt;
  return CommandLength{"the command with the environment", total,
                       "the arguments and environment of a command", static_cast<std::size_t>(most),
                       "bytes"};
}

}  // namespace vexor::platform
