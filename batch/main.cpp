/*
 * Hands the command line to runBatch and exits with its result.
 */
#include "sildowe.h"

int main(int argc, char** argv) {
  return runBatch(argc, argv);
}
