// syscall_profile_check: reads an `strace -f -y` trace of one run and fails unless the run kept
// to the volume's profile (VolumeProfile.hpp); prints what it found and, with --counts, how
// often each system call was made.
// Usage: syscall_profile_check [--allow-head-read] [--allow-between-read] [--second-block-only]
//        [--counts] VOLUME TRACE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "tests/profile/StraceLine.hpp"
#include "tests/profile/VolumeProfile.hpp"

// Passes a trace line by line through StraceReader and hands each completed call to VolumeProfile,
// then prints the transfer counts and the breaches Finish returns. Options must come before the
// two paths, since the first argument without a leading "--" ends their parsing. The exit status
// is 0 for no breach, 1 for a breach or a trace without calls, and 2 for bad arguments or a trace
// that cannot be opened.
int main(int argc, char** argv) {
  profile::ProfileOptions options;
  bool printCounts = false;
  int next = 1;
  for (; next < argc && std::string(argv[next]).starts_with("--"); ++next) {
    const std::string option = argv[next];
    if (option == "--allow-head-read") {
      options.allowHeadRead = true;
    } else if (option == "--allow-between-read") {
      options.allowBetweenRead = true;
    } else if (option == "--second-block-only") {
      options.secondBlockOnly = true;
    } else if (option == "--counts") {
      printCounts = true;
    } else {
      std::cerr << "unknown option " << option << '\n';
      return 2;
    }
  }
  if (argc - next != 2) {
    std::cerr << "usage: syscall_profile_check [--allow-head-read] [--second-block-only] "
                 "[--counts] VOLUME TRACE\n";
    return 2;
  }
  options.volume = argv[next];
  std::ifstream trace(argv[next + 1]);
  if (!trace) {
    std::cerr << "cannot read the trace " << argv[next + 1] << '\n';
    return 2;
  }

  profile::StraceReader reader;
  profile::VolumeProfile volumeProfile(options);
  std::map<std::string, int> calls;
  std::string line;
  while (std::getline(trace, line)) {
    if (const auto call = reader.Feed(line)) {
      ++calls[call->name];
      volumeProfile.Feed(*call);
    }
  }
  // Finish closes what the trace left open and checks the totals, which can add breaches, so it
  // must follow the last Feed.
  const std::vector<std::string> breaches = volumeProfile.Finish();
  const profile::VolumeCounts& counts = volumeProfile.Counts();
  std::cout << "volume: " << counts.opens << " open(s), " << counts.reads << " read(s), "
            << counts.writes << " write(s), " << counts.flushes << " flush(es)\n";
  if (printCounts) {
    std::cout << "system calls of the whole run (the C library's start-up included):\n";
    for (const auto& [name, count] : calls) std::printf("  %-20s %d\n", name.c_str(), count);
  }
  for (const std::string& breach : breaches) std::cout << "BREACH " << breach << '\n';
  // Reached by a file of the wrong form as well as by an empty one: a line that does not begin
  // with a pid yields no call.
  if (calls.empty()) {
    std::cout << "BREACH the trace holds no system call\n";
    return 1;
  }
  return breaches.empty() ? 0 : 1;
}
