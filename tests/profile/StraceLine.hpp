// One system call as `strace -f -y` writes it: "PID name(arg, ...) = result", a call that other
// threads interrupted ("<unfinished ...>", then "<... name resumed>") joined into one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

struct Call {
  int pid = 0;
  std::string name;
  std::vector<std::string> args;  // as printed, split at the top level
  std::int64_t result = -1;       // the value before any annotation; -1 for "?" as well
  std::string resultPath;         // a descriptor's file, from -y: "3</tmp/v>" gives "/tmp/v"
  bool injected = false;          // strace made the result up; the kernel did nothing
};

// The descriptor an argument names, when -y has annotated it as one ("3</tmp/v>").
std::optional<int> DescriptorOf(std::string_view arg);
// The file -y names for a descriptor argument; empty for any other argument.
std::string AnnotatedPath(std::string_view arg);

// Reads strace's lines in order, one call at a time.
class StraceReader {
 public:
  // The call the line completes, if any: signals, exits and the first half of an interrupted
  // call give none.
  std::optional<Call> Feed(std::string_view line);

 private:
  std::map<int, std::string> unfinished_;  // by pid: the first half of an interrupted call
};

}  // namespace profile
