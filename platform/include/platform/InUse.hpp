// Whether a file about to be written in place is in use outside this run: the backing file of a
// loop device, or open in another descriptor. A file system mounted from it, or a program that
// reads it, would see its key blocks change under it.
//
// Linux tells by a write lease, which it grants only while no other descriptor of the file is
// open for reading or writing, in any process (a loop device holds one too); the lease is let go
// at once, so no other opener waits on it. Where no lease can be had (a file this account does
// not own, a file system without leases) only loop devices are looked for. Windows needs no
// check: the volume's open with share mode 0 already fails while another program has it open.
#pragma once

#include <system_error>

#include "platform/File.hpp"

namespace platform {

// Fails with a LoopDeviceError naming the loop device, or with Errc::OpenElsewhere; succeeds
// where neither holds or the OS cannot tell. `file` is open for writing (a write lease needs it).
[[nodiscard]] std::error_code CheckNotInUse(const File& file) noexcept;

}  // namespace platform
