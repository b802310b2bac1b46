#include "interpreter_command.h"

namespace {

// Characters that need no quoting on the interpreter's command line.
bool isPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == ':' || c == '\\' || c == '/';
}

// Inside double quotes the interpreter takes & | < > ^ ( ) and blanks
// literally. The program's own argument parser then reads 2n backslashes
// before a quote as n backslashes, so a run of backslashes in front of the
// closing quote is doubled. The second byte of 表 or ソ is no backslash: the
// parser reads the character whole (in UTF-16, or as a lead and trail byte).
std::string quoted(std::string_view text, LeadByteTest isLead) {
  bool plain = !text.empty();
  for (char c : text) plain = plain && isPlain(c);
  if (plain) return std::string(text);
  std::string out = "\"";
  size_t backslashes = 0;
  for (size_t i = 0, length; i < text.size(); i += length) {
    length = characterLengthAt(text, i, isLead);
    backslashes = (length == 1 && text[i] == '\\') ? backslashes + 1 : 0;
    out.append(text, i, length);
  }
  out.append(backslashes, '\\');
  out += '"';
  return out;
}

}  // namespace

bool passesThroughInterpreter(std::string_view text, LeadByteTest isLead) {
  for (size_t i = 0, length; i < text.size(); i += length) {
    length = characterLengthAt(text, i, isLead);
    unsigned char u = static_cast<unsigned char>(text[i]);
    if (length == 1 && (text[i] == '"' || text[i] == '%' || u < 0x20)) return false;
  }
  return !endsInsideCharacter(text, isLead);
}

std::string interpreterLineFor(const std::vector<std::string>& args, LeadByteTest isLead) {
  std::string line = args.empty() ? std::string() : args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    line += ' ';
    line += quoted(args[i], isLead);
  }
  return line;
}

bool fitsInterpreter(std::string_view line, LeadByteTest isLead) {
  return countCharacters(line, isLead) <= kLongestInterpreterLine;
}
