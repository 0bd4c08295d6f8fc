// A cap on the process's address space for the length of one call, a little
// above what the process already uses: an allocation larger than the
// headroom fails inside the call as it would on a machine short of memory.

#ifndef TGALOAD_TESTS_ADDRESS_SPACE_CAP_H
#define TGALOAD_TESTS_ADDRESS_SPACE_CAP_H

#include <sys/resource.h>

#include <functional>

// Runs `call` with the address space capped at its current size (read from
// /proc/self/statm) plus `headroom`, then lifts the cap; false, without
// running `call`, when the current size cannot be read.
bool underAddressSpaceCap(rlim_t headroom, const std::function<void()>& call);

#endif  // TGALOAD_TESTS_ADDRESS_SPACE_CAP_H
