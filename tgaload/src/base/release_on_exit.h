// Owners that give a heap block or a record back when their scope ends: on
// every return, and when a cancelled thread unwinds through the scope (glibc
// runs destructors as it unwinds), so a cancelled read or write leaks
// nothing.

#ifndef TGALOAD_SRC_BASE_RELEASE_ON_EXIT_H
#define TGALOAD_SRC_BASE_RELEASE_ON_EXIT_H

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

// Calls `release` on `record` when the scope ends. The release must leave
// the record released, so that a record released before the scope ends
// (or handed on) is left alone; it must not be a cancellation point.
template <typename T, void (*release)(T&)>
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(T& record) : record_(record) {}
  ~ReleaseOnExit() { release(record_); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  T& record_;
};

}  // namespace tgaload_detail

#endif
