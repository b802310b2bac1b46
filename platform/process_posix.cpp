/*
 * Starts programs with posix_spawnp or system() and turns the wait status of either into one exit
 * number through statusOf(), so that both ways of running report alike.
 */
#include "process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int waitStatus;
  // A signal handled by this process can interrupt the wait with EINTR while the child still runs,
  // so the wait is taken up again; any other error ends it.
  while (waitpid(pid, &waitStatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return statusOf(waitStatus);
}

bool canPassAsArgument(const std::string&) {
  return true;
}

std::string programByUsualSearch(const std::string& name) {
  const std::string local = "./" + name;
  struct stat info;
  // A folder can carry the execute bit too, hence the test for a regular file.
  if (stat(local.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(local.c_str(), X_OK) == 0)
    return local;
  return name;
}

bool canRunProgram(const std::vector<std::string>& args) {
  return !args.empty();
}

int runCommandLine(const std::string& commandLine) {
  int waitStatus = std::system(commandLine.c_str());
  if (waitStatus == -1) return -1;
  return statusOf(waitStatus);
}
