// A path as the windows' boxes show it within their messages: whatever its characters' direction
// and whatever bidirectional controls it holds, it cannot reorder the text around it, so the
// message reads as written and the path stands where the message puts it.
#pragma once

#include <string>
#include <string_view>

namespace util {

// `path` (UTF-8) between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, the
// form the bidirectional algorithm gives for text of unknown direction set into a message: the
// path takes the direction of its own first strong character, and to the text around it the
// whole isolate is one neutral character. Every character of the path is kept, in its order.
//
// The path's own controls cannot reach past the isolate. The closing PDI ends every embedding
// and override the path left open (an RLO without its PDF included); so that it also matches the
// opening FSI, an isolate the path leaves open is closed before it, and a PDI of the path's that
// closes no isolate of its own is given one, opened just before it (else it would close ours and
// let the rest of the path out). Embeddings and overrides left open get a PDF each as well, for
// a renderer older than the isolates. A paragraph break (line feed, carriage return, U+001C to
// U+001E, U+0085, U+2029) ends every isolate: each paragraph of the path is isolated on its own.
//
// Bytes that are not UTF-8 are kept as they are. An empty path stays empty, for the message to
// say that no file was named.
std::string IsolatedPath(std::string_view path);

}  // namespace util
