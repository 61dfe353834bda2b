// Where a volume's journal goes, and where one is looked for (Journal.hpp).
#pragma once

#include <string>
#include <vector>

#include "JournalRecord.hpp"
#include "util/ProgramNames.hpp"

namespace keydata {

class VolumeSession;

inline constexpr const char* kJournalProgram = util::kCliProgram;
inline constexpr char kJournalSuffix[] = ".kdjournal";
// Added to a damaged journal's name when it is set aside.
inline constexpr char kDamagedSuffix[] = "-damaged";

struct JournalPlaces {
  // Beside the volume's file as the OS names it now; empty for a block device.
  std::string beside;
  // Where this run's journal may go, in order: beside, then the state folder (when `identity`
  // was given and there is one).
  std::vector<std::string> toWrite;
  // Where journals are looked for: the folders of the volume's name as given and as the OS names
  // it now, and the state folder if it is one to trust; each with its delimiter at the end
  // ("" for the current folder).
  std::vector<std::string> folders;
  // The names a journal of this volume has beside it: "<name>.kdjournal" for the name as given
  // and as the OS gives it.
  std::vector<std::string> ownNames;
};

JournalPlaces PlacesOf(const VolumeSession& volume, const VolumeIdentity* identity);

}  // namespace keydata
