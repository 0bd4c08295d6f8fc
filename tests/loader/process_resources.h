// What the process holds, for tests that check a call gave everything back:
// its open descriptors and its heap.

#ifndef TGALOAD_TESTS_PROCESS_RESOURCES_H
#define TGALOAD_TESTS_PROCESS_RESOURCES_H

#include <cstddef>

// How many descriptors the process has open (as /proc/self/fd lists them).
int openDescriptors();

// Heap bytes in use, from the arenas and from mappings of their own (where
// large buffers go). Compare figures only within a process whose threads
// share one arena (mallopt(M_ARENA_MAX, 1)).
std::size_t heapInUse();

#endif  // TGALOAD_TESTS_PROCESS_RESOURCES_H
