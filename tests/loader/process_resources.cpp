/*
 * Counts from /proc and glibc; openDescriptors includes directory entries and its own descriptor,
 * so compare differences only.
 */
#include "process_resources.h"

#include <dirent.h>
#include <malloc.h>

int openDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (!directory) return -1;
  int count = 0;
  while (readdir(directory)) ++count;
  closedir(directory);
  return count;
}

std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
