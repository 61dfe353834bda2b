// Both programs carry the icon Explorer, the taskbar and the window's title bar show: group 1,
// with every size from 16 to 256 pixels.
#include "platform/WindowsApi.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/Utf16.hpp"
#include "tests/support/IconGroup_windows.hpp"
#include "tests/support/Process.hpp"

namespace {

using testsupport::IconGroupEntry;
using testsupport::IconGroupHeader;

std::set<int> IconSizes(const std::string& program) {
  const HMODULE module =
      ::LoadLibraryExW(platform::ToUtf16Lossy(testsupport::ProgramPath(program)).c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::set<int> sizes;
  if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON)) {
    const auto* header =
        static_cast<const IconGroupHeader*>(::LockResource(::LoadResource(module, found)));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    for (WORD i = 0; header != nullptr && header->type == 1 && i < header->count; ++i) {
      // Each entry names an image that is there.
      if (::FindResourceW(module, MAKEINTRESOURCEW(entries[i].id), RT_ICON) == nullptr) continue;
      sizes.insert(entries[i].width == 0 ? 256 : entries[i].width);
    }
  }
  ::FreeLibrary(module);
  return sizes;
}

TEST(ProgramIconTest, BothProgramsCarryEverySize) {
  const std::set<int> expected = {16, 24, 32, 48, 64, 128, 256};
  for (const std::string& program : {std::string(WINDOW_PROGRAM), std::string(CLI_PROGRAM)}) {
    EXPECT_EQ(IconSizes(program), expected) << program;
  }
}

}  // namespace
