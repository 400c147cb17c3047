#include "platform/posix/argument_limits.h"

#include <unistd.h>

#include <cstring>

namespace vexor::platform {

namespace {

/// What one argument of `words` is to the program: the text after its switch, or one of its
/// arguments.
std::string LimitOfArgument(const std::vector<std::string>& words, std::size_t index) {
  std::string what = "one argument of " + words[0];
  if (index == 2 && words.size() == 3 && words[1] == "-c") what += " -c";
  return what;
}

}  // namespace

std::optional<CommandLength> ArgumentsTooLong(const std::vector<std::string>& words,
                                              char* const* environment) {
#ifdef VEXOR_HAVE_MAX_ARG_STRLEN
  // Linux takes no argument longer than 32 pages, its terminating NUL included
  // (MAX_ARG_STRLEN), however much room the total leaves.
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page > 0) {
    const std::size_t most = 32 * static_cast<std::size_t>(page) - 1;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].size() > most)
        return CommandLength{"the command", words[i].size(), LimitOfArgument(words, i), most,
                             "bytes"};
    }
  }
#endif
  // The strings with their NULs and, as Linux counts them too, a pointer to each.
  const long most = ::sysconf(_SC_ARG_MAX);
  if (most <= 0) return std::nullopt;
  std::size_t total = 0;
  for (const std::string& word : words)
    total += word.size() + 1 + sizeof(char*);
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry)
    total += std::strlen(*entry) + 1 + sizeof(char*);
  if (total <= static_cast<std::size_t>(most)) return std::nullopt;
  return CommandLength{"the command with the environment", total,
                       "the arguments and environment of a command", static_cast<std::size_t>(most),
                       "bytes"};
}

}  // namespace vexor::platform
