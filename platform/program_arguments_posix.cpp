/*
 * Copies argv unchanged; unspelt stays empty, as does programName when argc is 0.
 */
#include "program_arguments.h"

ProgramArguments programArguments(int argc, char** argv) {
  ProgramArguments arguments;
  if (argc > 0) arguments.programName = argv[0];
  for (int i = 1; i < argc; ++i) arguments.arguments.push_back(argv[i]);
  return arguments;
}
