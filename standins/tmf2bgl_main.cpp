// tmf2bgl.exe <compressed mosaic> <output>: wraps the compressed mosaic in a
// container with a checksum.
#include <string>

#include "byte_file.h"
#include "report.h"
#include "tmf_format.h"

namespace {
const char kTool[] = "tmf2bgl.exe";
}

int main(int argc, char** argv) {
  if (argc != 3) return failure(kTool, "usage: tmf2bgl.exe <compressed mosaic> <output>");
  std::string error;
  tmf::Bytes packed, plain;
  tmf::Mosaic mosaic;
  if (!readWholeFile(argv[1], &packed, &error)) return failure(kTool, error);
  // The payload is unpacked once so that a damaged one is never wrapped.
  if (!tmf::decompressMosaicFile(packed, &plain, &error) ||
      !tmf::decodeMosaic(plain, &mosaic, &error))
    return failure(kTool, std::string(argv[1]) + ": " + error);
  const tmf::Bytes container = tmf::packContainer(packed);
  if (!writeWholeFile(argv[2], container, &error)) return failure(kTool, error);
  report(kTool, std::string(argv[2]) + " " + std::to_string(container.size()) + " bytes");
  return 0;
}
