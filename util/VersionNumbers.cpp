#include "util/VersionNumbers.hpp"

#include "util/OwnVersion.hpp"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace util {
namespace {

constexpr std::uint32_t kPackageNoteType = 0xcafe1a7e;
constexpr char kPackageNoteOwner[] = "FDO";
// Real note sections are a few hundred bytes; anything far larger is not worth reading.
constexpr std::uint64_t kMaxNoteBytes = 1 << 20;

struct ElfDeleter {
  void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfPtr = std::unique_ptr<Elf, ElfDeleter>;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The version from the first package note in `data` that has one.
std::optional<VersionNumbers> VersionFromNotes(Elf_Data* data) {
  if (data == nullptr || data->d_buf == nullptr) return std::nullopt;
  const auto* bytes = static_cast<const char*>(data->d_buf);
  GElf_Nhdr header;
  std::size_t nameOffset = 0;
  std::size_t descOffset = 0;
  std::size_t offset = 0;
  std::size_t next = 0;
  while ((next = gelf_getnote(data, offset, &header, &nameOffset, &descOffset)) > 0) {
    if (header.n_type == kPackageNoteType && header.n_namesz == sizeof(kPackageNoteOwner) &&
        std::memcmp(bytes + nameOffset, kPackageNoteOwner, sizeof(kPackageNoteOwner)) == 0) {
      if (auto version = detail::VersionFromNoteJson({bytes + descOffset, header.n_descsz})) {
        return version;
      }
    }
    offset = next;
  }
  return std::nullopt;
}

bool FitsIn(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

std::optional<VersionNumbers> VersionFromSections(Elf* elf, const GElf_Ehdr& header,
                                                  std::uint64_t fileSize) {
  std::size_t count = 0;
  if (elf_getshdrnum(elf, &count) != 0) return std::nullopt;
  // A section table that runs past the end means the file was cut short.
  if (count > fileSize || !FitsIn(header.e_shoff, count * header.e_shentsize, fileSize)) {
    return std::nullopt;
  }
  for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    GElf_Shdr sectionHeader;
    if (gelf_getshdr(section, &sectionHeader) == nullptr) return std::nullopt;
    if (sectionHeader.sh_type != SHT_NOTE || sectionHeader.sh_size > kMaxNoteBytes) continue;
    if (!FitsIn(sectionHeader.sh_offset, sectionHeader.sh_size, fileSize)) return std::nullopt;
    if (auto version = VersionFromNotes(elf_getdata(section, nullptr))) return version;
  }
  return std::nullopt;
}

// For executables whose section headers were stripped: the note segments still describe them.
std::optional<VersionNumbers> VersionFromSegments(Elf* elf, std::uint64_t fileSize) {
  std::size_t count = 0;
  if (elf_getphdrnum(elf, &count) != 0) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    GElf_Phdr segment;
    if (gelf_getphdr(elf, static_cast<int>(i), &segment) == nullptr) return std::nullopt;
    if (segment.p_type != PT_NOTE || segment.p_filesz > kMaxNoteBytes) continue;
    if (!FitsIn(segment.p_offset, segment.p_filesz, fileSize)) return std::nullopt;
    const Elf_Type type = segment.p_align == 8 ? ELF_T_NHDR8 : ELF_T_NHDR;
    Elf_Data* data = elf_getdata_rawchunk(elf, static_cast<int64_t>(segment.p_offset),
                                          static_cast<std::size_t>(segment.p_filesz), type);
    if (auto version = VersionFromNotes(data)) return version;
  }
  return std::nullopt;
}

std::optional<VersionNumbers> VersionFromElf(Elf* elf, std::uint64_t fileSize) {
  if (elf == nullptr || elf_kind(elf) != ELF_K_ELF) return std::nullopt;
  GElf_Ehdr header;
  if (gelf_getehdr(elf, &header) == nullptr) return std::nullopt;
  return header.e_shoff != 0 ? VersionFromSections(elf, header, fileSize)
                             : VersionFromSegments(elf, fileSize);
}

bool LibElfReady() {
  static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
  return ready;
}

}  // namespace

namespace detail {

std::optional<VersionNumbers> VersionFromElfImage(std::span<const std::uint8_t> image) {
  if (!LibElfReady() || image.empty()) return std::nullopt;
  // libelf may convert a foreign byte order in place, so it gets a copy of its own.
  std::vector<char> copy(image.begin(), image.end());
  ElfPtr elf(elf_memory(copy.data(), copy.size()));
  return VersionFromElf(elf.get(), copy.size());
}

}  // namespace detail

std::optional<VersionNumbers> GetFileVersionNumbers(const std::string& fileName) {
  // The running program's note is mapped already: no need to read the file again.
  if (fileName.empty()) return OwnVersionNumbers();
  if (!LibElfReady()) return std::nullopt;
  const std::string& path = fileName;
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // Non-blocking so a FIFO cannot hold us up; only regular files are read.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // ELF_C_READ reads headers and the sections asked for, on demand; no mapping of a file that
  // could shrink under us.
  ElfPtr elf(elf_begin(fd.get(), ELF_C_READ, nullptr));
  return VersionFromElf(elf.get(), static_cast<std::uint64_t>(st.st_size));
}

}  // namespace util
