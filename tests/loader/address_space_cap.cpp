/*
 * Lowers only the soft limit around the callback; the hard limit stays as it was, so the saved
 * value can be put back.
 */
#include "address_space_cap.h"

#include <unistd.h>

#include <cstdio>

bool underAddressSpaceCap(rlim_t headroom, const std::function<void()>& call) {
  long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  const bool measured = statm && std::fscanf(statm, "%ld", &pages) == 1;
  if (statm) std::fclose(statm);
  if (!measured) return false;
  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  rlimit capped = saved;
  // statm counts pages, while the limit is in bytes.
  capped.rlim_cur =
      static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + headroom;
  setrlimit(RLIMIT_AS, &capped);
  call();
  setrlimit(RLIMIT_AS, &saved);
  return true;
}
