#pragma once

// POSIX tests only: the variable is set and unset with setenv and unsetenv.

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kit {

/// Sets the environment variable `name` to `value` (nullopt: unset) for its lifetime, and puts
/// back what it was, also when an assertion ends the test early.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~EnvironmentSetting() { Set(old_); }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace kit
