#include "util/ReadmeFile.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/Errors.hpp"
#include "platform/File.hpp"

namespace util {

std::error_code ReadReadme(const std::string& path, std::string& text) {
  // The open would refuse a FIFO and a folder too, but take a block device; the instructions
  // are a regular file.
#ifdef _WIN32
  const std::filesystem::path name(reinterpret_cast<const char8_t*>(path.c_str()));  // UTF-8
#else
  const std::filesystem::path name(path);  // the bytes as they are
#endif
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (!error && !std::filesystem::is_regular_file(status)) {
    return platform::Errc::UnsupportedFileType;
  }
  platform::File file;  // and one that is missing or cannot be looked at fails here
  if ((error = platform::File::OpenExisting(path, platform::FileAccess::ReadOnly, file,
                                            platform::Locking::None))) {
    return error;
  }
  std::uint64_t size = 0;
  if ((error = file.Size(size))) return error;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size, kMostReadmeRead)));
  if ((error = file.ReadAt(0, bytes))) return error;
  text.assign(bytes.begin(), bytes.end());
  return {};
}

}  // namespace util
