#include "child_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "folders.h"
#include "process.h"
#include "search_path.h"

extern char** environ;

namespace {

const int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

// The process groups of the running children, one per child (each child
// leads a group of its own, and the tools it starts join it), for the signal
// handler; 0 marks a free place. Changed only with the stop signals blocked.
volatile sig_atomic_t runningGroups[kMostChildProcesses];

void stopEverything(int signal) {
  for (int i = 0; i < kMostChildProcesses; ++i)
    if (runningGroups[i] != 0) kill(-static_cast<pid_t>(runningGroups[i]), SIGKILL);
  struct sigaction byDefault;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kStopSignals) sigaddset(&set, s);
  return set;
}

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The environment with PATH's relative entries taken from the working folder.
std::vector<std::string> childEnvironment(const std::string& working) {
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    if (std::strncmp(*v, "PATH=", 5) == 0)
      variables.push_back("PATH=" + searchPathFrom(*v + 5, working));
    else
      variables.push_back(*v);
  }
  return variables;
}

// The full path of the program that the shell finds for `name`, empty when
// there is none.
std::string programPathByUsualSearch(const std::string& name) {
  const std::string working = workingFolder();
  if (working.empty()) return std::string();
  if (programByUsualSearch(name) != name) return working + "/" + name;
  // The shell's search: the entries of PATH in turn, an empty one being the
  // current folder.
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::string();
  const std::string anchored = searchPathFrom(path, working);
  size_t start = 0;
  for (;;) {
    const size_t end = anchored.find(':', start);
    const std::string candidate =
        anchored.substr(start, end == std::string::npos ? end : end - start) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return std::string();
    start = end + 1;
  }
}

}  // namespace

void stopChildrenOnInterruption() {
  for (int s : kStopSignals) {
    struct sigaction previous;
    if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = stopEverything;
    sigemptyset(&stop.sa_mask);
    sigaction(s, &stop, nullptr);
  }
}

bool startChildProcess(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& outputName, ChildProcess* child) {
  if (args.empty()) return false;
  const std::string working = workingFolder();
  const std::string program = programPathByUsualSearch(args[0]);
  if (working.empty() || program.empty()) return false;
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<char*>(args[i].c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables = childEnvironment(working);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(&v[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outputName.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  // The stop signals wait until the child's group is in the table, so that
  // no child escapes the handler; the child starts with the mask of before.
  const sigset_t blocked = stopSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &blocked, &before);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &before);
  pid_t pid;
  bool started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0;
  if (started) {
    int place = 0;
    while (place < kMostChildProcesses && runningGroups[place] != 0) ++place;
    if (place < kMostChildProcesses) {
      runningGroups[place] = pid;
    } else {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      started = false;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started) child->id = pid;
  return started;
}

size_t waitForAnyChild(const std::vector<ChildProcess>& children, bool* succeeded) {
  for (;;) {
    int waitStatus;
    const pid_t pid = waitpid(-1, &waitStatus, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      // No child left to wait for: none of these can still be running.
      *succeeded = false;
      return 0;
    }
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i].id != pid) continue;
      const sigset_t blocked = stopSignals();
      sigset_t before;
      sigprocmask(SIG_BLOCK, &blocked, &before);
      for (int place = 0; place < kMostChildProcesses; ++place)
        if (runningGroups[place] == pid) runningGroups[place] = 0;
      sigprocmask(SIG_SETMASK, &before, nullptr);
      *succeeded = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
      return i;
    }
  }
}
