/*
 * Takes the processor count from GetSystemInfo() and keeps it at least 1.
 */
#include "processor_count.h"

#include <windows.h>

int processorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors < 1 ? 1 : static_cast<int>(info.dwNumberOfProcessors);
}
