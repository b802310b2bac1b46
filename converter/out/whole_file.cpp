/*
 * Creates the temporary file, then closes it and puts it in place or removes it; putInPlace needs
 * an open file and so works once, and the emptied temporary_ tells the destructor that nothing is
 * left to remove.
 */
#include "whole_file.h"

#include "platform/files.h"
#include "platform/interruption.h"

WholeFile::WholeFile(const std::string& name) : name_(name) {
  for (int n = 0; n < 100; ++n) {
    temporary_ = temporaryNameFor(name, n);
    bool taken = false;
    file_ = createNewFile(temporary_, &taken);
    // Another number helps only against a taken name; other failures end the search.
    if (file_ || !taken) break;
  }
  if (file_)
    held_.hold(temporary_);
  else
    temporary_.clear();
}

WholeFile::~WholeFile() {
  if (file_) std::fclose(file_);
  if (!temporary_.empty()) removeFile(temporary_);
  held_.letGo();
}

WholeFile::Outcome WholeFile::putInPlace(bool written) {
  // Closing flushes buffered bytes, so it can fail after every fwrite succeeded.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  Outcome outcome = Outcome::kWriteFailed;
  if (closed && written)
    outcome = replaceFile(temporary_, name_) ? Outcome::kInPlace : Outcome::kCantReplace;
  if (outcome != Outcome::kInPlace) removeFile(temporary_);
  held_.letGo();
  temporary_.clear();
  return outcome;
}
