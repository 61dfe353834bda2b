// swap_floor VOLUME: the floor of the command-line tool's swap (SwapFloor.hpp), built and linked
// as the tool is, so that the start-up ratio measures the tool's own work and nothing of its
// linking. With --unjournaled, the swap as it was before it had a journal.
#include <cstring>

#include "bench/SwapFloor.hpp"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--unjournaled") == 0) {
    return bench::UnjournaledSwapFloor(argv[2]);
  }
  if (argc != 2) return 2;
  return bench::JournaledSwapFloor(argv[1]);
}
