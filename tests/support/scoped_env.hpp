#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace test_support {

// Clears one environment variable for a test and gives back its old value
// after it; `value()` reads it meanwhile.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& value) const { ::setenv(name_.c_str(), value.c_str(), 1); }
  std::string value() const {
    const char* now = std::getenv(name_.c_str());
    return now ? now : "(unset)";
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace test_support
