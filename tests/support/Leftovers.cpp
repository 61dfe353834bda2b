#include "tests/support/Leftovers.hpp"

#include <chrono>
#include <random>
#include <system_error>

namespace testsupport {
namespace {

constexpr char kPrefix[] = "vbtest-";

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether `name` is that of a TempDir folder made by a process that has ended.
bool OfAnEndedProcess(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return false;
  const std::string rest = name.substr(sizeof kPrefix - 1);
  const std::size_t first = rest.find('-');
  const std::size_t second = first == std::string::npos ? first : rest.find('-', first + 1);
  if (second == std::string::npos || !AllDigits(rest.substr(0, first)) ||
      !AllDigits(rest.substr(first + 1, second - first - 1)) ||
      !AllDigits(rest.substr(second + 1))) {
    return false;
  }
  return !Runs(rest.substr(0, second));
}

// Whether `folder` is a TempDir folder of a process that has ended, or one named before folders
// named their process that has not changed for a day.
bool Stale(const std::filesystem::path& folder) {
  const std::string name = folder.filename().string();
  if (name.rfind(kPrefix, 0) == 0 && AllDigits(name.substr(sizeof kPrefix - 1))) {
    std::error_code error;
    const auto changed = std::filesystem::last_write_time(folder, error);
    return !error &&
           std::filesystem::file_time_type::clock::now() - changed > std::chrono::hours(24);
  }
  return OfAnEndedProcess(name);
}

void DetachLoopDevices(const std::filesystem::path& folder, Released& released) {
  for (const AttachedLoop& device : LoopDevices()) {
    if (Within(device.backing, folder) && Detach(device.node)) {
      released.detached.push_back(device.node + " (over " + device.backing + ")");
    }
  }
}

}  // namespace

bool Within(const std::string& path, const std::filesystem::path& folder) {
  const std::string prefix = folder.string();
  return path == prefix || path.rfind(prefix + "/", 0) == 0;
}

std::string Describe(const Released& released) {
  std::string text = "released the folder of a test that has ended: " + released.folder.string();
  for (const std::string& mount : released.unmounted) text += "; unmounted " + mount;
  for (const std::string& device : released.detached) text += "; detached " + device;
  if (!released.kept.empty()) text += "; kept: " + released.kept;
  return text;
}

std::vector<Released> ReleaseLeftovers(const std::filesystem::path& temp) {
  std::vector<Released> all;
  std::error_code error;
  std::filesystem::directory_iterator entries(temp, error);
  if (error) return all;
  std::random_device random;
  for (const auto& entry : entries) {
    const std::filesystem::path folder = entry.path();
    if (!entry.is_directory(error) || entry.is_symlink(error) || !Stale(folder) ||
        !OwnedByThisAccount(folder)) {
      continue;
    }
    const std::filesystem::path claimed =
        temp / (kPrefix + OwnIdentity() + "-" + std::to_string(random()));
    std::filesystem::rename(folder, claimed, error);
    if (error) continue;  // another run has claimed it, or it is gone
    Released released{folder, {}, {}, {}};
    Unmount(claimed, released);
    DetachLoopDevices(claimed, released);
    // Said under the folder's own name, not the one it was claimed by.
    for (auto* said : {&released.unmounted, &released.detached}) {
      for (std::string& line : *said) {
        const std::size_t at = line.find(claimed.string());
        if (at != std::string::npos) line.replace(at, claimed.string().size(), folder.string());
      }
    }
    // Removing what a mount still holds would remove what is in the mounted file system.
    const std::vector<std::string> mounted = MountsUnder(claimed);
    if (mounted.empty()) {
      RemoveTree(claimed, error);
      if (error) released.kept = claimed.string() + " (" + error.message() + ")";
    } else {
      released.kept = claimed.string() + ", still mounted: " + mounted.front();
    }
    all.push_back(released);
  }
  // A loop device over a file that is gone, with the folder it was in, which an ended test made.
  for (const AttachedLoop& device : LoopDevices()) {
    if (!Within(device.backing, temp)) continue;
    const std::filesystem::path inside =
        std::filesystem::path(device.backing).lexically_relative(temp);
    const std::filesystem::path folder = temp / *inside.begin();
    if (folder == temp / inside || std::filesystem::exists(folder, error) ||
        !OfAnEndedProcess(folder.filename().string()) || !Detach(device.node)) {
      continue;
    }
    all.push_back({folder, {}, {device.node + " (over " + device.backing + ")"}, {}});
  }
  return all;
}

}  // namespace testsupport
