// An icon group as a program's resources keep it (RT_GROUP_ICON): a header, then one entry per
// image, packed to 2 bytes. For the tests that read a program's icon or give one a program.
#pragma once

#include "platform/WindowsApi.hpp"

namespace testsupport {

#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;  // 1: icons
  WORD count;
};
struct IconGroupEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

}  // namespace testsupport
