// tmfcompress.exe <mosaic> <compressed mosaic>
#include <string>

#include "byte_file.h"
#include "report.h"
#include "tmf_format.h"

namespace {
const char kTool[] = "tmfcompress.exe";
}

int main(int argc, char** argv) {
  if (argc != 3) return failure(kTool, "usage: tmfcompress.exe <mosaic> <compressed mosaic>");
  std::string error;
  tmf::Bytes plain, packed;
  tmf::Mosaic mosaic;
  if (!readWholeFile(argv[1], &plain, &error)) return failure(kTool, error);
  // Decoding serves only as a check, so that a malformed mosaic is refused here. The decoded grid
  // is not used again: the bytes are compressed just as they were read.
  if (!tmf::decodeMosaic(plain, &mosaic, &error))
    return failure(kTool, std::string(argv[1]) + ": " + error);
  // || skips the write when compression fails, and either step leaves its reason in `error`.
  if (!tmf::compressMosaicFile(plain, &packed, &error) || !writeWholeFile(argv[2], packed, &error))
    return failure(kTool, error);
  report(kTool, std::string(argv[1]) + " " + std::to_string(plain.size()) + " bytes -> " + argv[2] +
                    " " + std::to_string(packed.size()) + " bytes");
  return 0;
}
