/*
 * Reads a line character by character; an empty line still returns true, and a lone "\r" is kept.
 */
#include "list_reader.h"

bool readListLine(std::FILE* list, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::getc(list)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (c == '\n' && !line->empty() && line->back() == '\r') line->pop_back();
  return true;
}
