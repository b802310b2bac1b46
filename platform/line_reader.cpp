/*
 * Takes a line byte by byte through getc, so that a NUL byte stays in the text like any other.
 */
#include "line_reader.h"

bool readLine(std::FILE* in, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (c == '\n' && !line->empty() && line->back() == '\r') line->pop_back();
  return true;
}
