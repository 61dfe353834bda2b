#include "util/FileFilters.hpp"

namespace util {

std::vector<std::string> QtNameFilters(std::span<const FileFilter> filters) {
  std::vector<std::string> names;
  for (const FileFilter& filter : filters) {
    names.push_back(std::string(filter.label) + (filter.pattern[0] == '\0' ? " (*)" : ""));
  }
  return names;
}

std::string WindowsFilterList(std::span<const FileFilter> filters) {
  std::string list;
  for (const FileFilter& filter : filters) {
    list += filter.label;
    list += '\0';
    list += filter.pattern[0] == '\0' ? "*.*" : filter.pattern;
    list += '\0';
  }
  return list;
}

}  // namespace util
