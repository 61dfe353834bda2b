// A folder on a real FAT file system, which keeps no modes and has neither unnamed files nor
// hard links: a vfat image on a loop device where the kernel has vfat and this is root, else the
// same image through FUSE (fusefat), or through FUSE alone when asked: there a rename cannot be
// told not to replace either, as the kernel's vfat can. Unmounted at the end. POSIX only.
#pragma once

#include <string>

namespace testsupport {

class FatFolder {
 public:
  enum class Through { KernelOrFuse, FuseOnly };
  // `scratch`: where the image and mount point go.
  explicit FatFolder(const std::string& scratch, Through through = Through::KernelOrFuse);
  ~FatFolder();
  FatFolder(const FatFolder&) = delete;
  FatFolder& operator=(const FatFolder&) = delete;

  // Empty once mounted; otherwise why it could not be, for GTEST_SKIP.
  const std::string& Unavailable() const { return unavailable_; }
  std::string File(const std::string& name) const { return mountPoint_ + "/" + name; }
  const std::string& Path() const { return mountPoint_; }

 private:
  std::string mountPoint_;
  std::string unavailable_;
  bool fuse_ = false;
};

}  // namespace testsupport
