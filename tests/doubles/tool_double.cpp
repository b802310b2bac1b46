// A recording stand-in for the three terrain tools, used by the end-to-end
// suite. Installed under the names resample.exe, tmfcompress.exe and
// tmf2bgl.exe; it knows which one it is from the name it was started by.
//
// Environment:
//   TOOL_LOG   file to which one record per run is appended: the tool's name,
//              its arguments, and the working folder's "*.raw" files with
//              their sizes at that moment. Fields end with 0x1f, the record
//              with 0x1e.
//   TOOL_FAIL  the tool name (e.g. "tmfcompress.exe") that exits with 3
//              instead of succeeding.
//   TOOL_FAIL_LEAVING_OUTPUT  the tool name that leaves its output, as on
//              success, and then exits with 3: a tool that fails late, after
//              writing some of its file.
//   TOOL_COPY_INPUT  when set, each output is a copy of the tool's input
//              ("dm50.inf" for resample.exe, the first argument for the
//              others), so that the .bgl file holds dm50.inf byte for byte.
//   TOOL_RUNNING_DIR, TOOL_HOLD_MS  when set, the tool marks itself running
//              with a file in that folder named after its working folder,
//              logs "running:N" (the marks there, its own included), stays
//              that many milliseconds, and takes its mark away: conversions
//              side by side show as several marks at once.
// On success it leaves the file the real tool would leave: resample.exe
// "dm50.tmf", the others their last argument.
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_search.h"

namespace {

std::string toolName(const char* argv0) {
  std::string name = argv0;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".exe") != 0) name += ".exe";
  return name;
}

long sizeOf(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

std::string contentsOf(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}

// Tools of meshes side by side append to one log at once: each record in one
// write, under a lock of the whole file, at its end. The C library's "a" mode
// on Windows seeks to the end and then writes, and two tools could write one
// place; under wine even an append-only handle lost a record now and then.
// An open that another tool's open gets in the way of is tried again.
void appendRecord(const char* log, const std::string& record) {
#ifdef _WIN32
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 2000 && file == INVALID_HANDLE_VALUE; ++tries) {
    file = CreateFileA(log, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Sleep(1);
  }
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "tool double: can't open %s\n", log);
    std::exit(4);
  }
  OVERLAPPED whole = {};
  LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
#else
  if (std::FILE* f = std::fopen(log, "ab")) {
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = toolName(argv[0]);
  namespace fs = std::filesystem;
  std::error_code ignored;
  const char* runningDir = std::getenv("TOOL_RUNNING_DIR");
  fs::path mark;
  if (runningDir) {
    mark = fs::path(runningDir) / fs::current_path().filename();
    if (std::FILE* f = std::fopen(mark.string().c_str(), "wb")) std::fclose(f);
  }
  if (const char* log = std::getenv("TOOL_LOG")) {
    std::string record = name + "\x1f";
    if (runningDir) {
      int marks = 0;
      for (auto it = fs::directory_iterator(runningDir, ignored); it != fs::directory_iterator();
           it.increment(ignored))
        ++marks;
      record += "running:" + std::to_string(marks) + "\x1f";
    }
    for (int i = 1; i < argc; ++i) record += std::string(argv[i]) + "\x1f";
    std::vector<FoundEntry> tiles;
    findEntries("*.raw", &tiles);
    for (const FoundEntry& tile : tiles)
      record += "raw:" + tile.name + "=" + std::to_string(sizeOf(tile.name)) + "\x1f";
    record += "\x1e";
    appendRecord(log, record);
  }
  if (runningDir) {
    const char* hold = std::getenv("TOOL_HOLD_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(hold ? std::atoi(hold) : 0));
    fs::remove(mark, ignored);
  }
  const char* failing = std::getenv("TOOL_FAIL");
  if (failing && name == failing) return 3;
  std::string output = name == "resample.exe" ? "dm50.tmf" : (argc > 1 ? argv[argc - 1] : "");
  std::string contents = name;
  if (std::getenv("TOOL_COPY_INPUT"))
    contents = contentsOf(name == "resample.exe" ? "dm50.inf" : (argc > 1 ? argv[1] : ""));
  if (!output.empty()) {
    if (std::FILE* f = std::fopen(output.c_str(), "wb")) {
      std::fwrite(contents.data(), 1, contents.size(), f);
      std::fclose(f);
    }
  }
  const char* failingLate = std::getenv("TOOL_FAIL_LEAVING_OUTPUT");
  if (failingLate && name == failingLate) return 3;
  return 0;
}
