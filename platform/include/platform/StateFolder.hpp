// The user's own folder for a program's state that must outlive a run, made on first use and
// readable by its owner alone: `$XDG_STATE_HOME/<program>` (else `~/.local/state/<program>`),
// mode 0700; on Windows `%LOCALAPPDATA%\<program>`, which only its owner may reach already.
//
// On Linux a journal kept there is trusted only if no other account could have put it there, so
// every folder from HOME (or XDG_STATE_HOME) itself down to the program's is checked: owned by
// the user running the program (or, above the program's own folder, by root), writable by no one
// else (no group or other write bit; a sticky bit does not make a shared folder safe), and not a
// symbolic link. Each is looked at without following a link, through the folder above it, so
// what is checked is what is walked. A folder that fails is not used: Errc::StateFolderNotTrusted,
// with the folder named in `culprit`. The folders above HOME are the system's, not checked.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"  // FileId

namespace platform {

// Where the state folder would be, without making or checking anything: `folder` without a
// delimiter at its end. Errc::NoStateFolder where neither XDG_STATE_HOME nor HOME names a folder
// by its full path (a relative XDG_STATE_HOME is ignored, as the XDG rules say; so is HOME, which
// would name a different folder in every working folder).
[[nodiscard]] std::error_code StateFolderPath(const std::string& program,
                                              std::string& folder) noexcept;

// Makes the folder where it is missing (under HOME with `.local` and `.local/state`; under
// XDG_STATE_HOME with that folder itself), each made 0700 and flushed, and flushed into the
// folder above it, before this returns, so a file made in it can outlast a power cut. Then checks
// it as above; the program's folder, which holds key data, is set to 0700 if its mode is wider
// (and not used if it cannot be). On failure `folder` still holds the path that would be used
// (empty if there is none at all) and `culprit` the folder on its path where it failed (empty
// where no folder did). `identity`, if given, gets the folder's identity, as checked.
[[nodiscard]] std::error_code StateFolder(const std::string& program, std::string& folder,
                                          std::string& culprit,
                                          FileId* identity = nullptr) noexcept;

// Checks, without making or changing anything, that the existing state folder is trusted as
// above: for a run that only looks for journals (a mode that is wider but lets no one else
// write is left as it is). A missing folder on the path gives no_such_file_or_directory, with
// that folder as `culprit`: there is nothing there to find.
[[nodiscard]] std::error_code CheckStateFolder(const std::string& program, std::string& folder,
                                               std::string& culprit,
                                               FileId* identity = nullptr) noexcept;

}  // namespace platform
