// The command line that the command interpreter of Windows (cmd.exe) runs for
// a program and its arguments. Plain text work, built on every system so that
// its tests run everywhere; only the Windows build hands such lines over.
#ifndef PLATFORM_INTERPRETER_COMMAND_H_
#define PLATFORM_INTERPRETER_COMMAND_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ansi_text.h"

// The interpreter reads at most 8191 characters of a command line; under
// Windows a longer one fails, under wine it is dropped with status 0.
inline constexpr size_t kLongestInterpreterLine = 8191;

// Whether the interpreter can carry `text` as one argument, unchanged and
// uninterpreted: it expands "%" even inside double quotes, no quoting protects
// a double quote or a control character, and a text that ends inside a
// double-byte character would take the closing quote as its second byte.
bool passesThroughInterpreter(std::string_view text, LeadByteTest isLead = isAnsiLeadByte);

// args[0], then each argument, quoted where it needs it, separated by blanks.
// Only for arguments that pass through the interpreter.
std::string interpreterLineFor(const std::vector<std::string>& args,
                               LeadByteTest isLead = isAnsiLeadByte);

// Whether the interpreter reads `line` whole; a double-byte character counts
// as one, as it does once the interpreter has it in UTF-16.
bool fitsInterpreter(std::string_view line, LeadByteTest isLead = isAnsiLeadByte);

#endif  // PLATFORM_INTERPRETER_COMMAND_H_
