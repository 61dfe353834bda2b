// What the next run on a volume will do with a journal of an interrupted run it finds: the
// journal's verdict, which a summary of the volume shows.
#pragma once

namespace keydata {

// Nothing (there is none), remove it (an empty name claimed by a run cut short before its
// journal was whole), complete the run from it, or refuse to go on: the volume holds neither
// state in some sector, another account could have written the journal, it was made for another
// file, it fails its checksum, or this account may not read it.
enum class PendingRun {
  None,
  Remove,
  Complete,
  Refuse,
  NotTrusted,
  OfAnotherFile,
  Damaged,
  Unreadable,
};

}  // namespace keydata
