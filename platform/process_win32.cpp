#include "process.h"

#include <cstdlib>

namespace {

// Characters that need no quoting on the interpreter's command line.
bool isPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c == '-' || c == ':' || c == '\\' || c == '/';
}

// Inside double quotes the interpreter takes & | < > ^ ( ) and blanks
// literally. The program's own argument parser then reads 2n backslashes
// before a quote as n backslashes, so a run of backslashes in front of the
// closing quote is doubled.
std::string quoted(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text) plain = plain && isPlain(c);
  if (plain) return text;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    backslashes = (c == '\\') ? backslashes + 1 : 0;
    out += c;
  }
  out.append(backslashes, '\\');
  out += '"';
  return out;
}

}  // namespace

bool canPassAsArgument(const std::string& text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '%' || u < 0x20) return false;
  }
  return true;
}

int runProgram(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  std::string commandLine = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (!canPassAsArgument(args[i])) return -1;
    commandLine += ' ';
    commandLine += quoted(args[i]);
  }
  return runCommandLine(commandLine);
}

std::string programByUsualSearch(const std::string& name) { return name; }

int runCommandLine(const std::string& commandLine) {
  return std::system(commandLine.c_str());
}
