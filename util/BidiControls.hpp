// The characters that set the order text is shown in rather than being shown themselves: the
// marks (ALM, LRM, RLM), the embeddings and overrides (LRE, RLE, PDF, LRO, RLO) and the isolates
// (LRI, RLI, FSI, PDI). In a name they can make the name, or the message around it, read as
// something else.
#pragma once

namespace util::detail {

inline constexpr char32_t kFirstStrongIsolate = 0x2068;     // FSI
inline constexpr char32_t kPopDirectionalIsolate = 0x2069;  // PDI

constexpr bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace util::detail
