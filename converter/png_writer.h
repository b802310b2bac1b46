// PNG files of 8-bit RGB pixels, through stb_image_write (Debian's
// libstb-dev: one header, so the mingw-w64 build takes the same code) with
// zlib doing the deflate: stb's own took 0.6 to 1.2 s for a 2048 x 1681
// preview.
#ifndef CONVERTER_PNG_WRITER_H_
#define CONVERTER_PNG_WRITER_H_

#include <cstdio>

// Writes `pixels` (rows from the top, 3 bytes a pixel, no padding) to `file`
// as one PNG image. False when memory runs out or a write fails; the file then
// holds a part of the image at most.
bool writeRgbPng(std::FILE* file, const unsigned char* pixels, int width, int height);

#endif  // CONVERTER_PNG_WRITER_H_
