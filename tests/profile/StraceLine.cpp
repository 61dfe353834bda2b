/*
 * Turns the text of a trace into Call values. StraceReader::Feed strips the pid, joins the two
 * halves of an interrupted call, and then lets SplitArguments cut the argument list and
 * ParseResult read what follows its closing parenthesis. The only state kept between lines is the
 * table of first halves, so lines must arrive in trace order. DescriptorOf and AnnotatedPath read
 * the "3</tmp/v>" form, both for results here and for the arguments VolumeProfile inspects.
 */
#include "tests/profile/StraceLine.hpp"

#include <cctype>
#include <charconv>

namespace profile {
namespace {

constexpr std::string_view kUnfinished = " <unfinished ...>";

// Splits "a, {b, c}, "d,e"" at its top-level commas; `end` is where the closing parenthesis of
// the argument list stands, or npos when it is missing.
std::vector<std::string> SplitArguments(std::string_view text, std::size_t& end) {
  std::vector<std::string> args;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  end = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Skips the escaped character, so that \" inside a string does not end it.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(' || c == '[' || c == '{') {
      // Nested brackets hide their commas, and the "(deleted)" after an unnamed file's path opens
      // and closes here without ending the argument list.
      ++depth;
    } else if ((c == ']' || c == '}') || (c == ')' && depth > 0)) {
      --depth;
    } else if (c == ')') {
      end = i;
      break;
    } else if (c == ',' && depth == 0) {
      args.emplace_back(text.substr(start, i - start));
      start = i + 2 <= text.size() && text[i + 1] == ' ' ? i + 2 : i + 1;
    }
  }
  if (end == std::string_view::npos) return {};
  const std::string_view last = text.substr(start, end - start);
  // An empty list, as in "getpid()", gives no argument instead of one empty argument.
  if (!last.empty() || !args.empty()) args.emplace_back(last);
  return args;
}

// " = 3</tmp/v>", " = -1 EBADF (Bad file descriptor)", " = 0 (INJECTED)", " = 0x8802 (flags ...)"
void ParseResult(std::string_view text, Call& call) {
  const std::size_t equals = text.find(" = ");
  if (equals == std::string_view::npos) return;
  text.remove_prefix(equals + 3);
  call.injected = text.find("(INJECTED)") != std::string_view::npos;
  std::size_t length = 0;
  while (length < text.size() && text[length] != ' ' && text[length] != '<') ++length;
  const std::string_view value = text.substr(0, length);
  const bool hex = value.starts_with("0x");
  std::int64_t number = -1;
  const char* first = value.data() + (hex ? 2 : 0);
  const auto [ptr, error] =
      std::from_chars(first, value.data() + value.size(), number, hex ? 16 : 10);
  // The whole token must be a number: "?" fails to parse and gives -1, while "0x8802" is read as
  // base 16 after its prefix.
  call.result = error == std::errc() && ptr == value.data() + value.size() ? number : -1;
  if (length < text.size() && text[length] == '<') call.resultPath = AnnotatedPath(text);
}

}  // namespace

std::optional<int> DescriptorOf(std::string_view arg) {
  std::size_t digits = 0;
  while (digits < arg.size() && std::isdigit(static_cast<unsigned char>(arg[digits]))) ++digits;
  // The '<' must follow the digits at once, so a plain length such as "1056" and "AT_FDCWD</w>"
  // are not descriptors.
  if (digits == 0 || digits >= arg.size() || arg[digits] != '<') return std::nullopt;
  int fd = 0;
  std::from_chars(arg.data(), arg.data() + digits, fd);
  return fd;
}

std::string AnnotatedPath(std::string_view arg) {
  const std::size_t open = arg.find('<');
  // The last '>' ends the path, so a '>' within a file name stays part of it; "4</w/#42>(deleted)"
  // gives "/w/#42".
  const std::size_t close = arg.rfind('>');
  if (!DescriptorOf(arg) || close == std::string_view::npos || close < open) return {};
  return std::string(arg.substr(open + 1, close - open - 1));
}

std::optional<Call> StraceReader::Feed(std::string_view line) {
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  int pid = 0;
  if (std::from_chars(line.data(), line.data() + space, pid).ec != std::errc()) return std::nullopt;
  std::string_view rest = line.substr(space + 1);
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  if (rest.starts_with("---") || rest.starts_with("+++")) return std::nullopt;  // signal, exit

  std::string joined;
  if (rest.starts_with("<... ")) {
    const std::size_t resumed = rest.find("resumed>");
    const auto first = unfinished_.find(pid);
    if (resumed == std::string_view::npos || first == unfinished_.end()) return std::nullopt;
    // The 8 skips "resumed>". "pwrite64(3</w/v>, 2048" and ") = 1056" then join into one ordinary
    // line. `joined` is declared outside this block because `rest` goes on viewing it.
    joined = first->second + std::string(rest.substr(resumed + 8));
    unfinished_.erase(first);
    rest = joined;
  } else if (rest.ends_with(kUnfinished)) {
    // The text is copied, since the caller may reuse the buffer behind `line` before the second
    // half arrives.
    unfinished_[pid] = std::string(rest.substr(0, rest.size() - kUnfinished.size()));
    return std::nullopt;
  }

  const std::size_t paren = rest.find('(');
  if (paren == std::string_view::npos) return std::nullopt;
  Call call;
  call.pid = pid;
  call.name = std::string(rest.substr(0, paren));
  std::size_t end = 0;
  call.args = SplitArguments(rest.substr(paren + 1), end);
  if (end == std::string_view::npos) return std::nullopt;
  // `end` counts from just after the opening parenthesis, hence the two additions of one.
  ParseResult(rest.substr(paren + 1 + end + 1), call);
  return call;
}

}  // namespace profile
