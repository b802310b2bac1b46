/*
 * Prefers the affinity mask, which may allow fewer processors than are online, and otherwise asks
 * sysconf(), whose -1 on failure becomes 1.
 */
#include "processor_count.h"

#include <sched.h>
#include <unistd.h>

int processorCount() {
#ifdef CPU_COUNT
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return CPU_COUNT(&allowed);
#endif
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count < 1 ? 1 : count > 4096 ? 4096 : static_cast<int>(count);
}
