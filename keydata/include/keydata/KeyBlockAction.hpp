// What a run does to a volume's key blocks.
#pragma once

namespace keydata {

enum class KeyBlockAction {
  SwapKeyBlocks,       // the first and second key block exchange places
  PseudoRandomSecond,  // the second key block becomes random bytes
  RandomFromFile,      // the second key block becomes the first bytes of a data file
};

}  // namespace keydata
