/*
 * Keeps the converted arguments and builds an argv-style pointer array into them.
 */
#include "Utf8Arguments.hpp"

#include "platform/ProgramArguments.hpp"

namespace cli {

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  valid_ = !platform::ProgramArguments(argc, argv, texts_);
  // Runs only after texts_ is filled, since later growth could leave these pointers dangling.
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace cli
