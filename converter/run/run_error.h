// What stops a converter run: the one message that the run's top writes on
// standard error before it ends with status 1. The rooms of the run return
// it up; nothing below the top writes it or ends the process.
#ifndef CONVERTER_RUN_ERROR_H_
#define CONVERTER_RUN_ERROR_H_

#include <string>
#include <string_view>
#include <utility>

#include "words/dem_fault.h"

// head + name + tail: the one way a message names a file (a source, a zip
// member, a tile, the output, the preview) or what a file names itself (a
// .mem map name), each control byte of the name (below 0x20, and 0x7F) shown
// as '?', so that a name cannot move the cursor, clear the screen or fake a
// line of its own.
std::string namingFile(std::string_view head, std::string_view name, std::string_view tail = "\n");

class RunError {
 public:
  RunError() = default;  // nothing went wrong

  // A fixed text of converter_messages.h, whole.
  static RunError fixed(std::string_view text) { return RunError(std::string(text)); }
  // A message that names a file (namingFile).
  static RunError naming(std::string_view head, std::string_view name,
                         std::string_view tail = "\n") {
    return RunError(namingFile(head, name, tail));
  }
  // head + a command-line argument as typed + "\n": an option, a value.
  static RunError quoting(std::string_view head, std::string_view argument) {
    return RunError(std::string(head) + std::string(argument) + "\n");
  }
  // A source's fault: "invalid dem file : PATH (REASON)\n", "invalid zip
  // file : PATH (REASON)\n", "invalid mem file : PATH (line N)\n", or
  // "can't open file : PATH\n".
  static RunError of(const DemFault& fault);

  explicit operator bool() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

 private:
  explicit RunError(std::string message) : message_(std::move(message)) {}
  std::string message_;
};

#endif  // CONVERTER_RUN_ERROR_H_
