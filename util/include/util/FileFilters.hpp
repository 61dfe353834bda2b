// The file dialogs' filters, one list for both windows, each toolkit given it in its own form:
// the open dialog's (volumes, data files, every file) here, the backup's from the core's texts.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace util {

struct FileFilter {
  const char* label;    // as the list shows it, with its pattern: "Veilbox volumes (*.bxf)"
  const char* pattern;  // "*.bxf"; empty for every file, which each toolkit writes its own way
};

inline constexpr FileFilter kOpenFilters[] = {
    {"Veilbox volumes (*.bxf)", "*.bxf"},
    {"Datafiles (*.dat)", "*.dat"},
    {"All files", ""},
};
// Where the open dialog starts, numbered from 1 as both toolkits number their filters.
inline constexpr int kVolumeFilter = 1;
inline constexpr int kDataFileFilter = 2;

// For QFileDialog::setNameFilters, which reads the patterns from the label: every file's label
// gets " (*)".
std::vector<std::string> QtNameFilters(std::span<const FileFilter> filters);

// For OPENFILENAME's lpstrFilter, UTF-8: each label and pattern ended by a null, every file's
// pattern "*.*". The caller's string adds the null that ends the list.
std::string WindowsFilterList(std::span<const FileFilter> filters);

}  // namespace util
