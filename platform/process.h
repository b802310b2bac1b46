// Starting other programs and waiting for them.
#ifndef PLATFORM_PROCESS_H_
#define PLATFORM_PROCESS_H_

#include <string>
#include <vector>

// Runs args[0], found by the system's usual program search, with the other
// elements as its arguments, each reaching the program as exactly one
// argument. Waits for it and returns its exit status; -1 when it cannot be
// started. POSIX starts it directly, without a shell; Windows hands a quoted
// command line to the command interpreter.
int runProgram(const std::vector<std::string>& args);

// Whether runProgram() can pass this text as one argument, unchanged and
// uninterpreted. Always true on POSIX; on Windows the command interpreter
// would expand "%" and no quoting protects a double quote or a control
// character, nor a text that ends inside a double-byte character.
bool canPassAsArgument(const std::string& text);

// The name by which the command interpreter's usual search (the working
// folder, then the search path) finds a program: on Windows the name itself;
// on POSIX, whose shell searches only PATH, "./NAME" when the working folder
// holds an executable file of that name.
std::string programByUsualSearch(const std::string& name);

// Whether runProgram() can start args[0] with exactly these arguments: each
// passes as one argument and, on Windows, the whole command line fits the
// command interpreter (8191 characters).
bool canRunProgram(const std::vector<std::string>& args);

// Runs one command line through the command interpreter (the C library's
// system()) and returns its exit status, or -1 when the interpreter cannot be
// started. Only for command lines built from fixed text and numbers.
int runCommandLine(const std::string& commandLine);

#endif  // PLATFORM_PROCESS_H_
