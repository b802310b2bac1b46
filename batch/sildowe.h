#ifndef BATCH_SILDOWE_H_
#define BATCH_SILDOWE_H_

// The whole batch: the LOD from the command line, the data folder from
// standard input, one converter run per primary mesh that the folder holds,
// the final wait.
// Returns the exit status (the failures that stop the batch end the process
// themselves).
int runBatch(int argc, char** argv);

#endif  // BATCH_SILDOWE_H_
