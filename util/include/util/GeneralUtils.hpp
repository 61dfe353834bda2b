// The general utilities: presetting a file dialog from a typed path, and reading an executable's
// version numbers.
#pragma once

#include "util/FileDialogPreset.hpp"
#include "util/FileVersionNumbers.hpp"
