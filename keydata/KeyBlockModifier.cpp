#include "keydata/KeyBlockModifier.hpp"

#include "keydata/PreparedRun.hpp"

namespace keydata {

bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                     const std::string& dataFilePath, const NotifyUser& notify) {
  PreparedRun run;
  MaybeFailure failure = PreparedRun::Prepare(Modification{volumePath, action, dataFilePath}, run);
  if (!failure && !run.Ready()) {
    // An interrupted run completed instead: said, and this one not made.
    if (notify) notify(CompletionNotice(volumePath, run.Notes()));
    return false;
  }
  if (!failure) failure = run.Commit();
  if (!failure) return true;
  // Its callers have made sure the path names a file; one that does not cannot be opened.
  if (NamesNoVolume(failure->kind)) failure->kind = FailureKind::UnableToOpenVolume;
  if (notify) notify(NotifyText(*failure));
  return false;
}

}  // namespace keydata
