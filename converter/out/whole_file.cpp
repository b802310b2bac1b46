#include "whole_file.h"

#include "platform/files.h"

WholeFile::WholeFile(const std::string& name) : name_(name) {
  const std::string stem = name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
  for (int n = 0; n < 100; ++n) {
    temporary_ = stem + (n == 0 ? "" : "~" + std::to_string(n)) + ".tmp";
    bool taken = false;
    file_ = createNewFile(temporary_, &taken);
    if (file_ || !taken) break;
  }
  if (!file_) temporary_.clear();
}

WholeFile::~WholeFile() {
  if (file_) std::fclose(file_);
  if (!temporary_.empty()) removeFile(temporary_);
}

WholeFile::Outcome WholeFile::putInPlace(bool written) {
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  Outcome outcome = Outcome::kWriteFailed;
  if (closed && written)
    outcome = replaceFile(temporary_, name_) ? Outcome::kInPlace : Outcome::kCantReplace;
  if (outcome != Outcome::kInPlace) removeFile(temporary_);
  temporary_.clear();
  return outcome;
}
