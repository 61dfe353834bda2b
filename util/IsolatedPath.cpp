#include "util/IsolatedPath.hpp"

#include <algorithm>
#include <vector>

#include "BidiControls.hpp"

namespace util {
namespace {

using detail::kFirstStrongIsolate;
using detail::kPopDirectionalIsolate;

constexpr char32_t kPopDirectionalFormatting = 0x202C;  // PDF

void AppendUtf8(std::string& text, char32_t c) {  // c is one of the three-byte controls here
  text += static_cast<char>(0xE0 | (c >> 12));
  text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (c & 0x3F));
}

// The code point of a three-byte UTF-8 sequence at `at`, or 0. A lead byte is never a
// continuation byte, so a sequence found at any byte is the character every UTF-8 decoder reads
// there, whatever malformed bytes come before it.
char32_t ThreeByteCharacterAt(std::string_view text, std::size_t at) {
  if (at + 3 > text.size()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if ((byte(0) & 0xF0) != 0xE0 || (byte(1) & 0xC0) != 0x80 || (byte(2) & 0xC0) != 0x80) return 0;
  const char32_t c = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
  return c >= 0x800 ? c : 0;  // an overlong form is no character
}

// The length of the paragraph separator at `at` (bidirectional class B), or 0.
std::size_t ParagraphSeparatorAt(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == '\n' || byte == '\r' || (byte >= 0x1C && byte <= 0x1E)) return 1;
  if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) {
    return 2;  // U+0085 NEXT LINE
  }
  return ThreeByteCharacterAt(text, at) == 0x2029 ? 3 : 0;  // PARAGRAPH SEPARATOR
}

enum class Scope { Embedding, Isolate };

// One paragraph's isolate: what the path has opened in it, closed again at its end.
class Isolation {
 public:
  explicit Isolation(std::string& shown) : shown_(shown) {}

  void Open() {
    AppendUtf8(shown_, kFirstStrongIsolate);
    open_ = true;
  }
  bool IsOpen() const { return open_; }

  // An embedding, override or isolate control of the path's, `c`, which the isolate keeps.
  void Take(char32_t c) {
    switch (c) {
      case 0x202A:  // LRE
      case 0x202B:  // RLE
      case 0x202D:  // LRO
      case 0x202E:  // RLO
        scopes_.push_back(Scope::Embedding);
        break;
      case 0x2066:  // LRI
      case 0x2067:  // RLI
      case kFirstStrongIsolate:
        scopes_.push_back(Scope::Isolate);
        break;
      case kPopDirectionalFormatting:  // ends an embedding, never an isolate
        if (!scopes_.empty() && scopes_.back() == Scope::Embedding) scopes_.pop_back();
        break;
      case kPopDirectionalIsolate: {  // ends the last isolate and every embedding within it
        if (std::find(scopes_.begin(), scopes_.end(), Scope::Isolate) == scopes_.end()) {
          AppendUtf8(shown_, kFirstStrongIsolate);  // for it to close, in place of ours
        } else {
          while (scopes_.back() == Scope::Embedding) scopes_.pop_back();
          scopes_.pop_back();
        }
        break;
      }
      default:
        break;
    }
    AppendUtf8(shown_, c);
  }

  void Close() {
    for (; !scopes_.empty(); scopes_.pop_back()) {
      AppendUtf8(shown_, scopes_.back() == Scope::Embedding ? kPopDirectionalFormatting
                                                            : kPopDirectionalIsolate);
    }
    AppendUtf8(shown_, kPopDirectionalIsolate);
    open_ = false;
  }

 private:
  std::string& shown_;
  std::vector<Scope> scopes_;
  bool open_ = false;
};

}  // namespace

std::string IsolatedPath(std::string_view path) {
  std::string shown;
  Isolation isolation(shown);
  for (std::size_t at = 0; at < path.size();) {
    if (const std::size_t length = ParagraphSeparatorAt(path, at); length != 0) {
      if (isolation.IsOpen()) isolation.Close();
      shown.append(path, at, length);
      at += length;
      continue;
    }
    if (!isolation.IsOpen()) isolation.Open();
    const char32_t c = ThreeByteCharacterAt(path, at);
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
      isolation.Take(c);
      at += 3;
    } else {  // the marks too: they have no scope to reach past the isolate
      shown += path[at];
      ++at;
    }
  }
  if (isolation.IsOpen()) isolation.Close();
  return shown;
}

}  // namespace util
