// The user's own folder for a program's state that must outlive a run, made on first use and
// readable by its owner alone: `$XDG_STATE_HOME/<program>` (else `~/.local/state/<program>`),
// mode 0700; on Windows `%LOCALAPPDATA%\<program>`, which only its owner may reach already.
#pragma once

#include <string>
#include <system_error>

namespace platform {

// The folder's path, without a delimiter at its end. Creates it (and `.local/state`) when it is
// missing; a folder that exists is taken as it is, its mode set to 0700 where it is ours.
[[nodiscard]] std::error_code StateFolder(const std::string& program, std::string& folder) noexcept;

// Where the state folder would be, without making anything: for a run that only looks.
[[nodiscard]] std::error_code StateFolderPath(const std::string& program,
                                              std::string& folder) noexcept;

}  // namespace platform
