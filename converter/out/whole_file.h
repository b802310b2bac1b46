// A file that the run writes and that takes its name only when whole: the
// bytes go to a new file beside it first, which then replaces whatever had the
// name (a link of that name itself, never what it points to). A failure
// leaves no part of a file, and the file that had the name before stays.
#ifndef CONVERTER_WHOLE_FILE_H_
#define CONVERTER_WHOLE_FILE_H_

#include <cstdio>
#include <string>

#include "platform/interruption.h"
#include "run/converter_messages.h"
#include "run/run_error.h"

class WholeFile {
 public:
  // Creates the new file beside `name`, which ends in a dot and three
  // letters (".png", ".tif", ".vrt"), under this process's own name
  // (temporaryNameFor: "X~PID.tmp"), or, where a file of that name is left
  // by an earlier process of the same number, with a number after it.
  // Nothing that exists is touched. file() is null when no such file can be
  // created. An interruption removes the new file.
  explicit WholeFile(const std::string& name);
  ~WholeFile();  // removes the new file unless it took the name
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  std::FILE* file() const { return file_; }

  enum class Outcome { kInPlace, kWriteFailed, kCantReplace };
  // Closes the file and, when `written` and the close went well, gives it
  // the name; otherwise removes it.
  Outcome putInPlace(bool written);

 private:
  std::string name_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  HeldTemporary held_;
};

// Writes `name` as a WholeFile through `write`, which takes the open file
// and says whether every byte went out. Refuses it with "can't open file :
// NAME" when the file cannot be created or put in place (a folder of that
// name), "can't write file : NAME" when a write fails.
template <typename Write>
RunError writeWholeFile(const std::string& name, Write write) {
  WholeFile whole(name);
  if (!whole.file()) return RunError::naming(msg::kCantOpenFile, name);
  switch (whole.putInPlace(write(whole.file()))) {
    case WholeFile::Outcome::kInPlace:
      break;
    case WholeFile::Outcome::kWriteFailed:
      return RunError::naming(msg::kCantWriteFile, name);
    case WholeFile::Outcome::kCantReplace:
      return RunError::naming(msg::kCantOpenFile, name);
  }
  return RunError();
}

#endif  // CONVERTER_WHOLE_FILE_H_
