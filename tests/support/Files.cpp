/*
 * Builds reproducible byte patterns and moves whole files to and from memory. Files are opened in
 * binary mode, so Windows does not translate line ends and the bytes compare exactly.
 */
#include "tests/support/Files.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::uint32_t state = seed * 2654435761u + 1u;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;  // a plain LCG: fixed, and all values occur
    // The top byte is taken because an LCG's low bits repeat after short periods. With seed 0 the
    // state goes from 1 to 1015568748, which gives 60 as the first byte.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The caller keeps offset + length within bytes.size(); nothing here checks it.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
  return Bytes(begin, begin + static_cast<std::ptrdiff_t>(length));
}

}  // namespace testsupport
