// Reading text one line at a time: the converter's "-f" list and the lines
// typed at the batch driver's prompt.
#ifndef PLATFORM_LINE_READER_H_
#define PLATFORM_LINE_READER_H_

#include <cstdio>
#include <string>

// Reads the next line whole, whatever its length, without its line end ("\n",
// or "\r\n" as written or typed on Windows; a CR is part of the line end only
// before a line feed). A last line without a line end counts. False when the
// input has ended before any character of the line.
bool readLine(std::FILE* in, std::string* line);

#endif  // PLATFORM_LINE_READER_H_
