/*
 * Joins the arguments into one line for the command interpreter and runs it with system(), but
 * only once canRunProgram() has passed the arguments and the line's length.
 */
#include "process.h"

#include <cstdlib>

#include "interpreter_command.h"

bool canPassAsArgument(const std::string& text) {
  return passesThroughInterpreter(text);
}

bool canRunProgram(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  // Starts at 1 because args[0] names the program.
  for (size_t i = 1; i < args.size(); ++i)
    if (!canPassAsArgument(args[i])) return false;
  return fitsInterpreter(interpreterLineFor(args));
}

int runProgram(const std::vector<std::string>& args) {
  if (!canRunProgram(args)) return -1;
  return runCommandLine(interpreterLineFor(args));
}

std::string programByUsualSearch(const std::string& name) {
  return name;
}

int runCommandLine(const std::string& commandLine) {
  return std::system(commandLine.c_str());
}
