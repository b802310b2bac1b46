// Programs run side by side, each in a folder of its own with both of its
// output streams in a file: sildowe's conversions at once. (One program at a
// time, with the console as its output, is process.h.)
#ifndef PLATFORM_CHILD_PROCESSES_H_
#define PLATFORM_CHILD_PROCESSES_H_

#include <cstddef>
#include <string>
#include <vector>

// Children running at once: Windows waits for at most 64 handles in one call.
inline constexpr int kMostChildProcesses = 64;

struct ChildProcess {
  long long id;  // the process id on POSIX, the process handle on Windows
};

// From now on an interruption (Ctrl-C or Ctrl-Break, the console window
// closing; on POSIX SIGINT, SIGHUP and SIGTERM) kills every running child
// with every program it started, and ends this process as the interruption
// would have, without a word. A signal ignored when the program started stays
// ignored.
void stopChildrenOnInterruption();

// Starts the program named args[0] (a name, no folder in it) by the full path
// at which the command interpreter's usual search finds it from the working
// folder: the working folder, then the search path, on Windows with the
// extensions of PATHEXT; on POSIX, whose shell searches only PATH, the working
// folder's executable file as programByUsualSearch() takes it. On Windows the
// path is the system's wide one, which the ANSI code page need not spell.
// The other arguments (none with a blank or a double quote in it) follow;
// it runs in `folder`, standard input on the null device, standard output
// and error both in `outputName`, a new file in `folder`. At most
// kMostChildProcesses at once. The programs it starts in turn are found as
// from the working folder: on Windows, whose command interpreter looks in the
// current folder first, the working folder goes ahead of PATH in its
// environment; on POSIX the relative entries of PATH are taken from the
// working folder. False when there is no such program or it cannot be
// started.
bool startChildProcess(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& outputName, ChildProcess* child);

// Waits until one of `children` (all started and not yet waited for) ends.
// Returns its index, with whether it ended with exit status 0.
size_t waitForAnyChild(const std::vector<ChildProcess>& children, bool* succeeded);

#endif  // PLATFORM_CHILD_PROCESSES_H_
