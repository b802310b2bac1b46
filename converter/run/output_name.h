// What the output name may not be. The packager writes the .bgl file under it
// once every source has been read, and the clean-up then removes "*.raw": an
// output name forgotten on the command line ("kavrolt *.zip" makes the first
// download the output name) would lose a source, and a ".raw" name would lose
// the output itself.
#ifndef CONVERTER_OUTPUT_NAME_H_
#define CONVERTER_OUTPUT_NAME_H_

#include <string>
#include <string_view>

#include "platform/files.h"
#include "run_error.h"

// Whether the name ends in ".raw", ".mem", ".xml" or ".zip", letter case
// aside: a tile's name or a source's as the data comes, never a .bgl file's.
bool hasSourceOrTileExtension(std::string_view name);

// A name that the run writes (the output, the preview), looked up once and
// then compared with each file that it may not replace: the run's sources,
// all of them looked at before anything is written.
class WrittenName {
 public:
  WrittenName(const std::string& name, const char* refusal);
  // The refusal naming the name when it reaches the file of this identity.
  RunError refuseOver(const FileIdentity& input) const;

 private:
  std::string name_;
  const char* refusal_;
  FileIdentity identity_;
  bool exists_ = false;
};

// The output name, refused with "invalid bgl file name : NAME" when it
// reaches an input (a source, or the "-f" list), by its own name or by
// another one (a link), before the packager can write over it.
WrittenName outputWrittenName(const std::string& outputName);

// The same for the preview, written before the tools run: "invalid preview
// file name : NAME" when it would replace an input (a download saved under a
// ".png" name is still read by its bytes).
WrittenName previewWrittenName(const std::string& previewName);

#endif  // CONVERTER_OUTPUT_NAME_H_
