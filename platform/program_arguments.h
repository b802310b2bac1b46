// The arguments a program was started with, in the bytes the programs hold.
// On Windows they are taken from the wide command line and spelt in the ANSI
// code page exactly, never by a "best fit": that would turn é into e, ¥ into
// "\" and Ω into O, names of other files than the ones typed.
#ifndef PLATFORM_PROGRAM_ARGUMENTS_H_
#define PLATFORM_PROGRAM_ARGUMENTS_H_

#include <string>
#include <vector>

struct ProgramArguments {
  std::string programName;
  std::vector<std::string> arguments;  // after the program's name
  // The first argument that the code page cannot spell, as `arguments`
  // holds it: "?" for each character without a spelling. Empty when every
  // argument is spelt exactly (always on POSIX, where argv is taken as it
  // comes).
  std::string unspelt;
};

// On POSIX `argv` itself; on Windows the C library's parse of the wide
// command line (the rules by which it parses `argv`).
ProgramArguments programArguments(int argc, char** argv);

#endif  // PLATFORM_PROGRAM_ARGUMENTS_H_
