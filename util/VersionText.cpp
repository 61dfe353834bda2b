/*
 * Formats version numbers as text, plain in one form and zero-padded in the other, with a fixed
 * wording when there are none.
 */
#include "util/VersionText.hpp"

#include <cstdio>

namespace util {

std::string VersionText(std::string_view program, const std::optional<VersionNumbers>& version) {
  std::string text(program);
  if (!version) return text + " (version unknown)";
  return text + " " + std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
         std::to_string(version->release) + "." + std::to_string(version->build);
}

std::string VersionLabel(const std::optional<VersionNumbers>& version) {
  if (!version) return "Version unknown";
  char label[32];  // "v65535.65535.65535.65535" at most
  // The precision sets a minimum of digits, not a limit: build 7 becomes 0007, while 12345 stays
  // whole.
  std::snprintf(label, sizeof label, "v%u.%.2u.%.2u.%.4u", unsigned{version->major},
                unsigned{version->minor}, unsigned{version->release}, unsigned{version->build});
  return label;
}

}  // namespace util
