#include "platform/InUse.hpp"

namespace platform {

// The volume's open takes it with share mode 0, which fails (Errc::InUse) while any other handle
// may read, write or delete the file, whatever share mode that handle allows: nothing is left
// to find out here.
std::error_code CheckNotInUse(const File&) noexcept { return {}; }

}  // namespace platform
