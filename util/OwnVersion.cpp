#include "util/OwnVersion.hpp"

#include <elf.h>
#include <link.h>

#include "util/PackageNote.hpp"

namespace util {
namespace {

// dl_iterate_phdr reports the main program first; its note segments are mapped as they are in
// the file.
int FromMainProgram(dl_phdr_info* info, std::size_t, void* data) {
  auto& result = *static_cast<std::optional<VersionNumbers>*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && !result; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_NOTE) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + segment.p_vaddr);
    result = detail::VersionFromNoteBytes({bytes, segment.p_memsz}, segment.p_align == 8 ? 8 : 4);
  }
  return 1;  // the main program only
}

}  // namespace

std::optional<VersionNumbers> OwnVersionNumbers() {
  std::optional<VersionNumbers> result;
  dl_iterate_phdr(FromMainProgram, &result);
  return result;
}

}  // namespace util
