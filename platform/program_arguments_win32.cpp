#include "program_arguments.h"

#include <windows.h>

#include "wide_names_win32.h"

namespace {

// msvcrt's own parse of the wide command line, the one behind wmain's
// arguments (its declaration is in no public header).
struct StartupInfo {
  int newMode;
};
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                                      int expandWildcards, StartupInfo* startup);

}  // namespace

ProgramArguments programArguments(int argc, char** argv) {
  ProgramArguments arguments;
  int wideCount = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup = {0};
  if (__wgetmainargs(&wideCount, &wide, &environment, 0, &startup) != 0 || !wide) {
    // No wide arguments to be had: the ANSI ones, as the C library made them.
    if (argc > 0) arguments.programName = argv[0];
    for (int i = 1; i < argc; ++i) arguments.arguments.push_back(argv[i]);
    return arguments;
  }
  if (wideCount > 0) narrowed(wide[0], &arguments.programName);
  for (int i = 1; i < wideCount; ++i) {
    std::string argument;
    if (!narrowed(wide[i], &argument) && arguments.unspelt.empty()) {
      arguments.unspelt = argument;
      // An argument of nothing but characters without a spelling still
      // shows in the refusal.
      if (arguments.unspelt.empty()) arguments.unspelt = "?";
    }
    arguments.arguments.push_back(argument);
  }
  return arguments;
}
