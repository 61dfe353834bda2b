// The program's arguments as UTF-8 on every OS. Windows hands a char** main its arguments in the
// ANSI code page unless the manifest's UTF-8 code page is honoured, which only Windows 10 1903
// and later do; there they are read from the UTF-16 command line instead and converted strictly,
// so that a name that is not valid UTF-16 is refused rather than guessed at.
#pragma once

#include <string>
#include <vector>

namespace cli {

class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);  // POSIX: as given, byte for byte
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
