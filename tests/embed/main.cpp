// Calls the core through its one-call interface. The narrowing below warns under our settings
// (-Wconversion) and so fails to build if they reached this project's code with -Werror.
#include <cstdio>

#include "keydata/KeyBlockModifier.hpp"

int main(int argc, char** argv) {
  const double half = 0.5;
  const int narrowed = half * argc;
  if (argc < 2) return narrowed;
  const bool done = keydata::ModifyKeyBlocks(
      argv[1], keydata::KeyBlockAction::SwapKeyBlocks, "",
      [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
  return done ? 0 : 1;
}
