/*
 * Splits a MAKEFLAGS value at spaces and turns the jobserver words in it into one JobserverAuth,
 * each such word replacing what an earlier one gave.
 */
#include "platform/jobserver_auth.h"

#include <charconv>

namespace vexor::platform {

namespace {

/// The number `text` spells whole; -1 otherwise.
int Descriptor(std::string_view text) {
  int value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what turns down
  // "3x"; an empty text is already an error.
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
  return value;
}

/// Reads the value of one jobserver word into `auth`; `descriptorsOnly` for the older
/// "--jobserver-fds", which never names a FIFO or a semaphore.
void ReadAuth(std::string_view value, bool descriptorsOnly, JobserverAuth& auth) {
  // Cleared first, so a malformed later word also wipes a good earlier one: "3,4" and then "3,x"
  // leaves kNone.
  auth = {};
  if (!descriptorsOnly && value.substr(0, 5) == "fifo:") {
    if (value.size() > 5) auth = {JobserverAuth::Kind::kFifo, std::string(value.substr(5))};
    return;
  }
  std::size_t comma = value.find(',');
  // A comma settles the form, so "3,x" is never taken for a semaphore's name.
  if (comma != std::string_view::npos) {
    int read = Descriptor(value.substr(0, comma));
    int write = Descriptor(value.substr(comma + 1));
    if (read >= 0 && write >= 0) auth = {JobserverAuth::Kind::kDescriptors, {}, read, write};
    return;
  }
  if (!descriptorsOnly && !value.empty())
    auth = {JobserverAuth::Kind::kSemaphore, std::string(value)};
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
    // After the last word this is size + 1, which ends the loop; doubled spaces give an empty word
    // that matches nothing.
    at = end + 1;
    if (word == "--") break;
    if (word.substr(0, kAuth.size()) == kAuth) ReadAuth(word.substr(kAuth.size()), false, auth);
    if (word.substr(0, kFds.size()) == kFds) ReadAuth(word.substr(kFds.size()), true, auth);
  }
  return auth;
}

}  // namespace vexor::platform
