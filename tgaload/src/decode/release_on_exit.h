// Owners that give a heap block back when their scope ends: on every
// return, and when a cancelled thread unwinds through the scope (glibc runs
// destructors as it unwinds), so a cancelled read leaks no buffer.

#ifndef TGALOAD_SRC_DECODE_RELEASE_ON_EXIT_H
#define TGALOAD_SRC_DECODE_RELEASE_ON_EXIT_H

#include <cstdlib>

namespace tgaload_detail {

// Frees the block that `block` points to when the scope ends. It reads the
// pointer then, so a block moved by realloc is freed where it went, and one
// handed on (the pointer set to null) is kept.
template <typename T>
class FreeOnExit {
 public:
  explicit FreeOnExit(T*& block) : block_(block) {}
  ~FreeOnExit() { std::free(block_); }
  FreeOnExit(const FreeOnExit&) = delete;
  FreeOnExit& operator=(const FreeOnExit&) = delete;

 private:
  T*& block_;
};

}  // namespace tgaload_detail

#endif
