// A new empty folder under the system's temporary folder for one test,
// removed with everything in it when the test ends. POSIX only, as the
// platform's unit tests are.
#ifndef PLATFORM_TESTING_SCRATCH_FOLDER_H_
#define PLATFORM_TESTING_SCRATCH_FOLDER_H_

#include <stdlib.h>

#include <string>

#include "platform/folders.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/platform-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    if (!path_.empty()) removeFolderTree(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#endif  // PLATFORM_TESTING_SCRATCH_FOLDER_H_
