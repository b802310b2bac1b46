// Another program that holds a file open without sharing it, as a browser
// does with a download it is still writing or a virus scanner with a file it
// scans: while it runs, no other program may open the file at all. Used by the
// end-to-end suite under wine.
//
//   file_holder.exe PATH
// Opens PATH, writes "held" and a line end on standard output once it holds
// it, and lets it go when its standard input ends. Exits 2 when PATH cannot
// be opened.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
