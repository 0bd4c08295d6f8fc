// The fuzzer's one way of failing: a promise of the loader that an input
// broke ends the run with its description, so libFuzzer keeps the input.

#ifndef TGALOAD_FUZZ_BROKEN_PROMISE_H
#define TGALOAD_FUZZ_BROKEN_PROMISE_H

#include <cstdio>
#include <cstdlib>

// Aborts with "broken promise: <what>" on standard error unless `condition`.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

#endif  // TGALOAD_FUZZ_BROKEN_PROMISE_H
