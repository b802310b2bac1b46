// Another program that holds a file open, as a browser does with a download
// it is still writing or a virus scanner with a file it scans (no sharing:
// while it runs, no other program may open the file at all), or as an image
// viewer does with the picture it shows ("read": it reads the file and lets
// others read it too, but not write, rename or delete it). Used by the
// end-to-end suite under wine.
//
//   file_holder.exe PATH [read]
// Opens PATH, writes "held" and a line end on standard output once it holds
// it, and lets it go when its standard input ends. Exits 2 when PATH cannot
// be opened.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "read") == 0)) return 2;
  const bool reading = argc == 3;
  HANDLE file = CreateFileA(argv[1], reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                            reading ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
