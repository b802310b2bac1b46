// A file that the run writes and that takes its name only when whole: the
// bytes go to a new file beside it first, which then replaces whatever had the
// name (a link of that name itself, never what it points to). A failure
// leaves no part of a file, and the file that had the name before stays.
#ifndef CONVERTER_WHOLE_FILE_H_
#define CONVERTER_WHOLE_FILE_H_

#include <cstdio>
#include <string>

class WholeFile {
 public:
  // Creates the new file beside `name`, which ends in a dot and three
  // letters (".png", ".tif", ".vrt"): the name with ".tmp" for them (no
  // longer than the name itself), or, where a file of that name is there,
  // with a number before it. Nothing that exists is touched. file() is null
  // when no such file can be created.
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
};

#endif  // CONVERTER_WHOLE_FILE_H_
