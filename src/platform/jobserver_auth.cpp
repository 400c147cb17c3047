/*
 * Finds the jobserver in a MAKEFLAGS value by walking its space-separated words. Each jobserver
 * word overwrites the result of the one before, so the last decides even when it is malformed.
 * ReadAuth sorts a value by its "fifo:" prefix, then by a comma, then as a plain name.
 */
#include "platform/jobserver_auth.h"

#include <charconv>
#include <optional>

namespace vexor::platform {

namespace {

/// The number `text` spells whole; nullopt otherwise.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that is no digit, so "3x" ends short of the text and is
  // refused, as are an empty text and a number too large for int.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// Reads the value of one jobserver word into `auth`; `descriptorsOnly` for the older
/// "--jobserver-fds", which never names a FIFO or a semaphore.
void ReadAuth(std::string_view word, std::string_view value, bool descriptorsOnly,
              JobserverAuth& auth) {
  // Malformed until a form below matches, so the early returns need only leave it.
  auth = {JobserverAuth::Kind::kMalformed, {}, -1, -1, std::string(word)};
  if (!descriptorsOnly && value.substr(0, 5) == "fifo:") {
    if (value.size() > 5) {
      auth.kind = JobserverAuth::Kind::kFifo;
      auth.name = value.substr(5);
    }
    return;
  }
  std::size_t comma = value.find(',');
  if (comma != std::string_view::npos) {
    std::optional<int> read = Number(value.substr(0, comma));
    std::optional<int> write = Number(value.substr(comma + 1));
    if (!read || !write) return;
    if (*read < 0 || *write < 0) {
      // Drops the word as well, so "-2,-2" gives the same result as no jobserver word.
      auth = {};
    } else {
      auth.kind = JobserverAuth::Kind::kDescriptors;
      auth.read = *read;
      auth.write = *write;
    }
    return;
  }
  if (!descriptorsOnly && !value.empty()) {
    auth.kind = JobserverAuth::Kind::kSemaphore;
    auth.name = value;
  }
}

}  // namespace

JobserverAuth ParseJobserverAuth(std::string_view makeflags) {
  constexpr std::string_view kAuth = "--jobserver-auth=";
  constexpr std::string_view kFds = "--jobserver-fds=";
  JobserverAuth auth;
  std::size_t at = 0;
  while (at < makeflags.size()) {
    std::size_t end = makeflags.find(' ', at);
    if (end == std::string_view::npos) end = makeflags.size();
    std::string_view word = makeflags.substr(at, end - at);
    at = end + 1;
    if (word == "--") break;
    if (word.substr(0, kAuth.size()) == kAuth)
      ReadAuth(word, word.substr(kAuth.size()), false, auth);
    if (word.substr(0, kFds.size()) == kFds) ReadAuth(word, word.substr(kFds.size()), true, auth);
  }
  return auth;
}

}  // namespace vexor::platform
