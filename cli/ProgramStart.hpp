// What the command-line program does before anything else, so that nothing it writes can land
// where it must not.
#pragma once

namespace cli {

// Opens standard input, output and error on the null device where they are closed, and makes
// output to a closed pipe fail as a write (reported in the exit status) instead of killing the
// program after its work is done. False when the program must end at once.
bool PrepareProgramStart();

}  // namespace cli
