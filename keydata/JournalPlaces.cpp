#include "JournalPlaces.hpp"

#include <algorithm>
#include <cstdio>

#include "VolumeSession.hpp"
#include "platform/Path.hpp"
#include "platform/StateFolder.hpp"

namespace keydata {
namespace {

#if defined(_WIN32)
constexpr char kDelimiter = '\\';
#else
constexpr char kDelimiter = '/';
#endif

void AddOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// A name in the state folder that is the volume's for as long as it lasts: a file by its device
// and inode, a disk by the bytes between its key blocks (a device node's inode is new
// after every restart). Finding does not rely on it: every journal there is read and matched.
std::string StateFolderName(const VolumeIdentity& identity) {
  char name[96];
  if (identity.blockDevice) {
    std::snprintf(name, sizeof name, "disk-%02x%02x%02x%02x%02x%02x%02x%02x%s", identity.between[0],
                  identity.between[1], identity.between[2], identity.between[3],
                  identity.between[4], identity.between[5], identity.between[6],
                  identity.between[7], kJournalSuffix);
  } else {
    std::snprintf(name, sizeof name, "%llx-%llx%s",
                  static_cast<unsigned long long>(identity.id.device),
                  static_cast<unsigned long long>(identity.id.inode), kJournalSuffix);
  }
  return name;
}

}  // namespace

JournalPlaces PlacesOf(const VolumeSession& volume, const VolumeIdentity* identity) {
  JournalPlaces places;
  const bool device = volume.IsBlockDevice();
  for (const std::string& path : {volume.Path(), volume.CurrentPath()}) {
    if (path.empty()) continue;
    AddOnce(places.folders, platform::SplitPath(path).folder);
    if (!device) AddOnce(places.ownNames, path + kJournalSuffix);
  }
  if (!device) {
    // Beside the file itself, so that a run through a link and a run through the file's own name
    // meet. On Windows, where links to volumes are rare, the name as given: the OS's own form of
    // it may differ in case or in short names from what the user typed and sees.
#if defined(_WIN32)
    const std::string& file = volume.Path();
#else
    const std::string& file = volume.CurrentPath().empty() ? volume.Path() : volume.CurrentPath();
#endif
    places.beside = file + kJournalSuffix;
    places.toWrite.push_back(places.beside);
  }
  std::string folder;
  if (!platform::StateFolderPath(kJournalProgram, folder)) {
    if (identity) places.toWrite.push_back(folder + kDelimiter + StateFolderName(*identity));
    // Only a state folder no other account could have changed is read at all; a run that
    // writes its journal does not look again.
    std::string checked, culprit;
    if (!identity && !platform::CheckStateFolder(kJournalProgram, checked, culprit)) {
      AddOnce(places.folders, checked + kDelimiter);
    }
  }
  return places;
}

}  // namespace keydata
