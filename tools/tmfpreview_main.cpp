// tmfpreview [-size N] <mosaic, compressed mosaic or .bgl container> <PNG>:
// draws the mosaic as shaded relief.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "relief.h"
#include "standins/byte_file.h"
#include "standins/report.h"
#include "standins/tmf_format.h"

namespace {

int fail(const std::string& reason) {
  return failure("tmfpreview", reason);
}

}  // namespace

int main(int argc, char** argv) {
  int maxSide = 1200;
  int first = 1;
  // Requiring argc above 2 makes sure argv[2] exists before it is read.
  if (argc > 2 && std::strcmp(argv[1], "-size") == 0) {
    maxSide = std::atoi(argv[2]);
    first = 3;
  }
  // atoi gives 0 for text that is no number, which the lower limit catches. With "-size 800 in
  // out", argc is 5 and first is 3, leaving the two paths required.
  if (argc - first != 2 || maxSide < 1 || maxSide > 20000)
    return fail(
        "usage: tmfpreview [-size <longest side, pixels>] <dm50.tmf | dm50c.tmf | .bgl> <out.png>");
  const std::string input = argv[first], output = argv[first + 1];
  std::string error;
  tmf::Bytes bytes;
  tmf::Mosaic mosaic;
  if (!readWholeFile(input, &bytes, &error)) return fail(error);
  if (!tmf::decodeAnyLayer(bytes, &mosaic, &error)) return fail(input + ": " + error);
  const RgbImage image = shadedRelief(mosaic, maxSide);

  png_image png;
  // libpng's simplified API expects a cleared structure with version set, above all a null opaque
  // pointer.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first 0 says the samples are already 8-bit; the second, the row stride, means rows packed
  // without padding from the top, as RgbImage stores them. RGB needs no colour map, hence nullptr.
  if (!png_image_write_to_file(&png, output.c_str(), 0, image.pixels.data(), 0, nullptr))
    return fail("cannot write " + output + ": " + png.message);
  std::fprintf(stderr, "tmfpreview: %s (%d x %d cells) -> %s (%d x %d pixels)\n", input.c_str(),
               mosaic.columns, mosaic.rows, output.c_str(), image.width, image.height);
  return 0;
}
