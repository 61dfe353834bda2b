// Releases what killed tests left in the temporary folder (Leftovers.hpp) and says what.
// Usage: release_test_leftovers [--check]
//   --check: exits with 1 when a loop device or a mount had been left: after a run of the tests,
//            one of them left it (the run before was released first).
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/support/Leftovers.hpp"

int main(int argc, char** argv) {
  const bool check = argc == 2 && std::strcmp(argv[1], "--check") == 0;
  if (argc > 2 || (argc == 2 && !check)) {
    std::fprintf(stderr, "usage: release_test_leftovers [--check]\n");
    return 2;
  }
  bool attached = false;
  for (const auto& released :
       testsupport::ReleaseLeftovers(std::filesystem::temp_directory_path())) {
    std::printf("%s\n", testsupport::Describe(released).c_str());
    attached = attached || !released.unmounted.empty() || !released.detached.empty() ||
               !released.kept.empty();
  }
  if (check && attached) {
    std::fprintf(stderr, "a test left a mount or a loop device attached (released above)\n");
    return 1;
  }
  return 0;
}
