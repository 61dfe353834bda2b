#include "JournalRecord.hpp"

#include <algorithm>
#include <cstring>

#include "keydata/KeyBlockAction.hpp"
#include "keydata/Layout.hpp"
#include "platform/SecureWipe.hpp"

namespace keydata {
namespace {

constexpr char kMagic[8] = {'V', 'B', 'K', 'D', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kFirstVersion = 1;
// A path longer than this is no path this program was given.
constexpr std::uint32_t kMaxPath = 65536;

void PutNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size) {
  // Lowest byte first: 6144 (0x1800) in four bytes becomes 00 18 00 00. Bits beyond `size` bytes
  // are dropped.
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads from the front of the bytes, and fails for good once it runs past their end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Take(std::size_t size, std::span<const std::uint8_t>& taken) {
    // Compared with what is left, not as at_ + size, which could overflow for a huge size; at_
    // never passes the end, so the subtraction cannot wrap.
    if (!ok_ || size > bytes_.size() - at_) return ok_ = false;
    taken = bytes_.subspan(at_, size);
    at_ += size;
    return true;
  }
  bool Number(int size, std::uint64_t& value) {
    std::span<const std::uint8_t> taken;
    if (!Take(static_cast<std::size_t>(size), taken)) return false;
    value = 0;
    // Each byte is widened to 64 bits before the shift, since shifting a plain int by 32 or more
    // is undefined.
    for (std::size_t i = 0; i < taken.size(); ++i) value |= std::uint64_t{taken[i]} << (8 * i);
    return true;
  }
  template <typename Array>
  bool Copy(Array& into) {
    std::span<const std::uint8_t> taken;
    if (!Take(into.size(), taken)) return false;
    std::copy(taken.begin(), taken.end(), into.begin());
    return true;
  }
  std::size_t Offset() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool KnownCommand(std::uint64_t code) {
  return code == static_cast<std::uint32_t>(JournalCommand::Unknown) ||
         code == static_cast<std::uint32_t>(JournalCommand::Restore) ||
         std::any_of(std::begin(kActions), std::end(kActions),
                     [code](const ActionRow& row) { return row.journalCode == code; });
}

const char* CommandName(JournalCommand command) {
  if (command == JournalCommand::Restore) return "restore";
  for (const ActionRow& row : kActions) {
    if (row.journalCode == static_cast<std::uint32_t>(command)) return row.command;
  }
  return "";
}

std::error_code HashSectors(const KeyBlock& block, SectorHashes& hashes) {
  for (std::size_t i = 0; i < kSectorsPerBlock; ++i) {
    const std::size_t start = i * kSectorSize;
    // The last sector is covered only in part: for i = 2 the start is 1024, and 1056 - 1024 leaves
    // 32 bytes to hash.
    const std::size_t size = std::min(kSectorSize, KeyBlockSize - start);
    if (const std::error_code error =
            platform::Sha256(std::span(block).subspan(start, size), hashes[i])) {
      return error;
    }
  }
  return {};
}

std::error_code EncodeJournal(const JournalRecord& record, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(64 + record.volumePath.size() + record.blocks.size() * (8 + 64 * 3 + 1056) + 32);
  bytes.insert(bytes.end(), std::begin(kMagic), std::end(kMagic));
  PutNumber(bytes, kVersion, 4);
  PutNumber(bytes, record.volume.blockDevice ? 1 : 0, 4);
  PutNumber(bytes, record.volume.id.device, 8);
  PutNumber(bytes, record.volume.id.inode, 8);
  PutNumber(bytes, record.volume.fileSystem, 8);
  PutNumber(bytes, record.volume.size, 8);
  bytes.insert(bytes.end(), record.volume.between.begin(), record.volume.between.end());
  PutNumber(bytes, static_cast<std::uint32_t>(record.command), 4);
  PutNumber(bytes, static_cast<std::uint64_t>(record.started), 8);
  PutNumber(bytes, record.volumePath.size(), 4);
  bytes.insert(bytes.end(), record.volumePath.begin(), record.volumePath.end());
  PutNumber(bytes, record.blocks.size(), 4);
  for (const JournalBlock& block : record.blocks) {
    PutNumber(bytes, block.offset, 8);
    for (std::size_t i = 0; i < kSectorsPerBlock; ++i) {
      bytes.insert(bytes.end(), block.before[i].begin(), block.before[i].end());
      bytes.insert(bytes.end(), block.after[i].begin(), block.after[i].end());
    }
  }
  for (const JournalBlock& block : record.blocks) {
    const KeyBlock& image = AfterImage(record, block);
    bytes.insert(bytes.end(), image.begin(), image.end());
  }
  platform::Sha256Digest checksum{};
  if (const std::error_code error = platform::Sha256(bytes, checksum)) return error;
  bytes.insert(bytes.end(), checksum.begin(), checksum.end());
  return {};
}

bool HasJournalMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

bool DecodeJournal(std::span<const std::uint8_t> bytes, JournalRecord& record) {
  if (bytes.size() < sizeof kMagic + sizeof(platform::Sha256Digest)) return false;
  const auto body = bytes.first(bytes.size() - sizeof(platform::Sha256Digest));
  platform::Sha256Digest checksum{};
  if (platform::Sha256(body, checksum) ||
      !std::equal(checksum.begin(), checksum.end(), bytes.subspan(body.size()).begin())) {
    return false;
  }
  Reader reader(body);
  std::span<const std::uint8_t> magic;
  std::uint64_t version = 0, kind = 0, command = 0, started = 0, pathSize = 0, count = 0;
  if (!reader.Take(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0 ||
      !reader.Number(4, version) || (version != kVersion && version != kFirstVersion)) {
    return false;
  }
  record = JournalRecord();
  record.version = static_cast<std::uint32_t>(version);
  if (version == kVersion && (!reader.Number(4, kind) || kind > 1)) return false;
  record.volume.blockDevice = kind == 1;
  if (!reader.Number(8, record.volume.id.device) || !reader.Number(8, record.volume.id.inode)) {
    return false;
  }
  if (version == kVersion &&
      (!reader.Number(8, record.volume.fileSystem) || !reader.Number(8, record.volume.size) ||
       !reader.Copy(record.volume.between) || !reader.Number(4, command) ||
       !KnownCommand(command) || !reader.Number(8, started))) {
    return false;
  }
  record.command = static_cast<JournalCommand>(command);
  record.started = static_cast<std::int64_t>(started);
  if (!reader.Number(4, pathSize) || pathSize > kMaxPath) return false;
  std::span<const std::uint8_t> path;
  if (!reader.Take(pathSize, path) || !reader.Number(4, count) || count < 1 || count > 2) {
    return false;
  }
  record.volumePath.assign(path.begin(), path.end());
  record.blocks.assign(count, JournalBlock{});
  for (JournalBlock& block : record.blocks) {
    if (!reader.Number(8, block.offset)) return false;
    if (block.offset != 0 && block.offset != SecondKeyBlockOffset) return false;
    for (std::size_t i = 0; i < kSectorsPerBlock; ++i) {
      if (!reader.Copy(block.before[i]) || !reader.Copy(block.after[i])) return false;
    }
  }
  if (count == 2 && record.blocks[0].offset == record.blocks[1].offset) return false;
  for (const JournalBlock& block : record.blocks) {
    if (!reader.Copy(AfterImage(record, block))) return false;
  }
  return reader.Offset() == body.size();
}

}  // namespace keydata
