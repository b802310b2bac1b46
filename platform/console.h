// The console, as both programs use it: standard error carries every message,
// unbuffered; the Japanese texts are Shift-JIS bytes, written unchanged.
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

// Makes standard error unbuffered, so that every message is on the screen
// before the next read or the next program starts. On POSIX it first opens
// /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that no file
// the program creates can take the place of a standard stream (and receive
// its messages). The console's code page is left alone.
void setUpConsole();

// Reads the next line from standard input as readLine does (line_reader.h).
// On Windows a line typed at the console is read in the console's wide
// characters and spelt in the ANSI code page exactly, a character it cannot
// spell as "?": the console's own bytes are in its input code page (850 on
// a Western Windows, not the ANSI 1252) and would best-fit é to e. Input
// from a pipe or a file is read byte for byte everywhere.
bool readTypedLine(std::string* line);

// Writes the bytes of `text` unchanged to standard error.
void writeMessage(const std::string& text);

// Copies a file's bytes to standard error unchanged: a child's output, with
// the line ends it wrote. Nothing when the file cannot be read.
void writeFileToStandardError(const std::string& path);

// A path or a name as it stands in a message: every control byte (below
// 0x20, and 0x7F) as '?', so that a file or zip member name cannot move the
// cursor, clear the screen or fake a line of its own. No byte of a
// double-byte character, nor of UTF-8, is one of them.
std::string shownInMessage(std::string_view text);

// Writes `text` to standard error and ends the process with status 1. Streams
// still open are flushed and closed by the exit and keep what they hold.
[[noreturn]] void failWith(const std::string& text);

#endif  // PLATFORM_CONSOLE_H_
