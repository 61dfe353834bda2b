// The program's standard output and standard error, with every failed write remembered, so the
// program can end with status 1 when what it said did not reach the reader.
#pragma once

#include <string_view>

namespace cli {

void Print(std::string_view text);       // standard output
void PrintError(std::string_view text);  // standard error

// Whether any write so far has failed. The first failure on standard output is also reported on
// standard error, if that still works.
bool OutputFailed();

}  // namespace cli
