#include "child_processes.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "wide_names_win32.h"

namespace {

// Taken by a start and by the console handler: a handler that has begun
// holds it until this process is gone, so that no child starts after it,
// none is started but not yet in the job, and no child that it killed is
// ever reported as ended.
CRITICAL_SECTION guard;
bool interrupted = false;
// Every child and every program it starts, killed together; with
// JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE also when this process ends in any way.
HANDLE job = nullptr;
// The children themselves, for a system that would not put them in the job.
HANDLE running[kMostChildProcesses];

void setUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeCriticalSection(&guard);
  job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
}

BOOL WINAPI stopEverything(DWORD) {
  EnterCriticalSection(&guard);
  interrupted = true;
  if (job) TerminateJobObject(job, STATUS_CONTROL_C_EXIT);
  for (HANDLE child : running)
    if (child) TerminateProcess(child, STATUS_CONTROL_C_EXIT);
  // Not ExitProcess: the main thread may hold the C library's locks, which
  // its clean-up at the exit would wait for.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

std::wstring currentFolder() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  DWORD length = size ? GetCurrentDirectoryW(size, &folder[0]) : 0;
  folder.resize(length < size ? length : 0);
  return folder;
}

std::wstring variable(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(name, &value[0], size);
  value.resize(length < size ? length : 0);
  return value;
}

// The entries of a list such as PATH, as cmd.exe reads them: a ";" between
// double quotes belongs to the entry, and the quotes are taken off.
std::vector<std::wstring> splitAtSemicolons(const std::wstring& list) {
  std::vector<std::wstring> parts;
  std::wstring part;
  bool quoted = false;
  for (wchar_t c : list) {
    if (c == L'"') {
      quoted = !quoted;
    } else if (c == L';' && !quoted) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool isFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A folder as an entry of PATH. A name that holds the separator is quoted,
// which cmd.exe takes off again: "C:\a;b" would be the entries "C:\a" and
// "b". Other names stay bare, as every other reader of PATH expects them.
std::wstring pathEntry(const std::wstring& folder) {
  return folder.find(L';') == std::wstring::npos ? folder : L"\"" + folder + L"\"";
}

// This process's environment with the working folder ahead of PATH, as a
// block for CreateProcessW: each "NAME=value" ends with a 0, the block with
// one more.
std::wstring childEnvironment(const std::wstring& working) {
  std::wstring block;
  bool hadPath = false;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry && *entry; entry += std::wcslen(entry) + 1) {
    if (_wcsnicmp(entry, L"PATH=", 5) == 0) {
      block += std::wstring(entry, 5) + pathEntry(working) + L";" + (entry + 5);
      hadPath = true;
    } else {
      block += entry;
    }
    block += L'\0';
  }
  if (strings) FreeEnvironmentStringsW(strings);
  if (!hadPath) block += L"PATH=" + pathEntry(working) + L'\0';
  block += L'\0';
  return block;
}

// The full path of the program that cmd.exe finds for `name`, empty when
// there is none.
std::wstring programPathByUsualSearch(const std::wstring& name) {
  std::vector<std::wstring> extensions;
  if (name.find(L'.') != std::wstring::npos) extensions.push_back(L"");
  std::wstring pathExt = variable(L"PATHEXT");
  for (const std::wstring& e :
       splitAtSemicolons(pathExt.empty() ? L".COM;.EXE;.BAT;.CMD" : pathExt))
    extensions.push_back(e);
  std::vector<std::wstring> folders = {currentFolder()};
  for (const std::wstring& f : splitAtSemicolons(variable(L"PATH"))) folders.push_back(f);
  for (std::wstring folder : folders) {
    if (folder.empty()) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    for (const std::wstring& extension : extensions) {
      const std::wstring candidate = folder + name + extension;
      if (isFile(candidate)) return fullPathOf(candidate);
    }
  }
  return std::wstring();
}

}  // namespace

void stopChildrenOnInterruption() {
  setUpOnce();
  SetConsoleCtrlHandler(stopEverything, TRUE);
}

bool startChildProcess(const std::vector<std::string>& args, const std::string& folder,
                       const std::string& outputName, ChildProcess* child) {
  setUpOnce();
  if (args.empty()) return false;
  const std::wstring program = programPathByUsualSearch(widened(args[0]));
  std::wstring commandLine = L"\"" + program + L"\"";
  for (size_t i = 1; i < args.size(); ++i) commandLine += L" " + widened(args[i]);
  const std::wstring working = currentFolder();
  const std::wstring childFolder = fullPathOf(widened(folder));
  if (program.empty() || working.empty() || childFolder.empty()) return false;
  std::wstring environment = childEnvironment(working);

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE output = CreateFileW(fileSystemPath(folder + "\\" + outputName).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return false;
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process = {};

  EnterCriticalSection(&guard);
  int place = 0;
  while (place < kMostChildProcesses && running[place]) ++place;
  // Suspended until it is in the job, so that no program it starts is left
  // outside. A new process group: Ctrl-C reaches this process alone, which
  // then ends them all at once.
  bool started =
      !interrupted && place < kMostChildProcesses &&
      CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP,
                     &environment[0], childFolder.c_str(), &startup, &process);
  if (started) {
    if (job) AssignProcessToJobObject(job, process.hProcess);
    running[place] = process.hProcess;
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
  }
  LeaveCriticalSection(&guard);
  CloseHandle(output);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (started) child->id = reinterpret_cast<intptr_t>(process.hProcess);
  return started;
}

size_t waitForAnyChild(const std::vector<ChildProcess>& children, bool* succeeded) {
  std::vector<HANDLE> handles;
  for (const ChildProcess& c : children) handles.push_back(reinterpret_cast<HANDLE>(c.id));
  const DWORD count = static_cast<DWORD>(handles.size());
  DWORD result = WaitForMultipleObjects(count, handles.data(), FALSE, INFINITE);
  size_t index = 0;
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count)
    index = result - WAIT_OBJECT_0;
  else
    WaitForSingleObject(handles[0], INFINITE);
  // Blocks for good when an interruption is ending everything.
  EnterCriticalSection(&guard);
  for (HANDLE& child : running)
    if (child == handles[index]) child = nullptr;
  LeaveCriticalSection(&guard);
  DWORD code = 1;
  *succeeded = GetExitCodeProcess(handles[index], &code) && code == 0;
  CloseHandle(handles[index]);
  return index;
}
