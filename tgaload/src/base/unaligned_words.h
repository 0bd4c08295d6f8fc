// Word loads and stores at any byte address, for the pixel code.

#ifndef TGALOAD_SRC_UNALIGNED_WORDS_H
#define TGALOAD_SRC_UNALIGNED_WORDS_H

#include <cstdint>
#include <cstring>

namespace tgaload_detail {

inline std::uint32_t load32(const std::uint8_t* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void store32(std::uint8_t* bytes, std::uint32_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

inline void store64(std::uint8_t* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

}  // namespace tgaload_detail

#endif
