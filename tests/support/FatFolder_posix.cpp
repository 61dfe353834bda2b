/*
 * Builds a 16 MB FAT image in the scratch folder and mounts it, choosing the mounter by what the
 * machine offers. The constructor tries the kernel first unless told otherwise, then FUSE, and
 * records a reason in `unavailable_` where it gives up. The destructor relies on that text and on
 * `fuse_` to know whether and how to unmount.
 */
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FatFolder.hpp"

namespace testsupport {
namespace {

bool KernelHasVfat() {
  std::ifstream list("/proc/filesystems");
  std::string line;
  while (std::getline(list, line)) {
    if (line.size() >= 4 && line.compare(line.size() - 4, 4, "vfat") == 0) return true;
  }
  return false;
}

bool Run(const std::string& command) {
  // The braces make the redirection cover the whole command, so both halves of an `a || b` are
  // silenced.
  return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

FatFolder::FatFolder(const std::string& scratch, Through through) {
  const std::string image = scratch + "/fat.img";
  mountPoint_ = scratch + "/fat";
  std::filesystem::create_directory(mountPoint_);
  if (!Run("command -v mkfs.vfat || test -x /sbin/mkfs.vfat")) {
    unavailable_ = "mkfs.vfat (dosfstools) is not installed";
    return;
  }
  if (!Run("truncate -s 16M '" + image + "' && PATH=$PATH:/sbin mkfs.vfat '" + image + "'")) {
    unavailable_ = "mkfs.vfat failed";
    return;
  }
  // A kernel mount that fails is no error yet: control falls through to FUSE.
  if (through == Through::KernelOrFuse && ::geteuid() == 0 && KernelHasVfat() &&
      Run("mount -o loop '" + image + "' '" + mountPoint_ + "'")) {
    return;
  }
  if (!Run("command -v fusefat") || ::access("/dev/fuse", R_OK | W_OK) != 0) {
    unavailable_ = through == Through::FuseOnly
                       ? "fusefat with /dev/fuse is not available"
                       : "neither the kernel's vfat on a loop device (needs root) nor fusefat "
                         "with /dev/fuse is available";
    return;
  }
  if (!Run("fusefat -o rw+ '" + image + "' '" + mountPoint_ + "'")) {
    unavailable_ = "fusefat could not mount the image";
    return;
  }
  fuse_ = true;
}

FatFolder::~FatFolder() {
  // A reason recorded means nothing was mounted.
  if (!unavailable_.empty()) return;
  if (fuse_) {
    static_cast<void>(Run("fusermount -u '" + mountPoint_ + "'"));
  } else {
    static_cast<void>(::umount(mountPoint_.c_str()));
  }
}

}  // namespace testsupport
