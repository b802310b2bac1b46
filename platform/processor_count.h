// How many conversions may run at once by default.
#ifndef PLATFORM_PROCESSOR_COUNT_H_
#define PLATFORM_PROCESSOR_COUNT_H_

// Processors this program may run on; at least 1.
int processorCount();

#endif  // PLATFORM_PROCESSOR_COUNT_H_
