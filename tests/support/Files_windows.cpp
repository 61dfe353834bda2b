/*
 * Counts this process's handles by fetching the system-wide handle table and picking out the
 * entries that carry its process id. The table's size is not known beforehand, so the query is
 * repeated with a larger buffer until it fits.
 */
#include "platform/WindowsApi.hpp"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tests/support/Files.hpp"

namespace testsupport {
namespace {

// The system's handle table, as ntdll reports it. GetProcessHandleCount cannot serve: wine
// answers 0 whatever the process holds, so a leak check built on it could never fail.
struct HandleEntry {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handle;
  ULONG grantedAccess;
  USHORT creatorBackTraceIndex;
  USHORT objectTypeIndex;
  ULONG attributes;
  ULONG reserved;
};
struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  // Declared with one element, but count entries follow one another in the buffer.
  HandleEntry entries[1];
};
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

}  // namespace

std::size_t OpenDescriptorCount() {
  static const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) throw std::runtime_error("no NtQuerySystemInformation");
  std::vector<std::uint8_t> buffer(1 << 16);
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                              static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch) {
      // The table can grow between two calls, hence the spare 4096 bytes. If 65536 bytes were too
      // few and 200000 are needed, the next size is max(131072, 204096) = 204096; doubling ensures
      // progress even when needed stays 0.
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status < 0) throw std::runtime_error("cannot list the handles");
    break;
  }
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  const ULONG_PTR self = ::GetCurrentProcessId();
  std::size_t count = 0;
  // The comparison adds 1 for an entry of this process and 0 for another's.
  for (ULONG_PTR i = 0; i < table->count; ++i) count += table->entries[i].processId == self;
  return count;
}

}  // namespace testsupport
