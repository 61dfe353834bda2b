// Where a volume keeps its key data: the only knowledge of the volume format in the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keydata {

inline constexpr std::size_t KeyBlockSize = 1056;
inline constexpr std::uint64_t SecondKeyBlockOffset = 6144;
inline constexpr std::uint64_t MinimumVolumeSize = 7200;  // the end of the second key block

// A backup holds the volume's first 7200 bytes: both key blocks and what lies between them.
inline constexpr std::size_t BackupSize = MinimumVolumeSize;

}  // namespace keydata
