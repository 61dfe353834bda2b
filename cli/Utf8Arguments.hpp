// The program's arguments as UTF-8 on every OS (platform/ProgramArguments.hpp), in the form a
// command-line parser takes them: a count and an array of strings.
#pragma once

#include <string>
#include <vector>

namespace cli {

class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  // False when an argument could not be converted: the program must not go on.
  bool Valid() const { return valid_; }
  int Count() const { return static_cast<int>(pointers_.size()) - 1; }
  char** Values() { return pointers_.data(); }  // ends with a null pointer, as argv does

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
  bool valid_ = true;
};

}  // namespace cli
