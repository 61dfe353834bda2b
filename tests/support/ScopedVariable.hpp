// An environment variable a test changes, put back as it was (or unset) when the test ends.
#pragma once

#if defined(_WIN32)
#error "POSIX tests only: setenv"
#endif

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedVariable {
 public:
  // Keeps the value to put back; the test sets or unsets the variable as it needs.
  explicit ScopedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) old_ = value;
  }
  ScopedVariable(const char* name, const std::string& value) : ScopedVariable(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
