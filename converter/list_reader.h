// The file list given with "-f": one source pattern per line.
#ifndef CONVERTER_LIST_READER_H_
#define CONVERTER_LIST_READER_H_

#include <cstdio>
#include <string>

// Reads the next line whole, whatever its length, without its line end ("\n",
// or "\r\n" as a list written on Windows has it). A last line without a line
// end counts. False at the end of the list.
bool readListLine(std::FILE* list, std::string* line);

#endif  // CONVERTER_LIST_READER_H_
