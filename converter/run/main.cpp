/*
 * Hands the command line to runConverter and makes its result the process's exit status.
 */
#include "kavrolt.h"

int main(int argc, char** argv) {
  return runConverter(argc, argv);
}
