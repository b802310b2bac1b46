// PNG files of 8-bit RGB pixels, through stb_image_write (Debian's
// libstb-dev: one header, so the mingw-w64 build takes the same code) with
// zlib doing the deflate: stb's own took 0.6 to 1.2 s for a 2048 x 1681
// preview.
#ifndef CONVERTER_PNG_WRITER_H_
#define CONVERTER_PNG_WRITER_H_

#include <cstddef>
#include <cstdio>

// PNG stores each row with a filter byte before it, and stb makes that copy of
// the whole image before it deflates it. The copy is made in the memory of
// the image itself, which needs this room before the pixels: one row, and one
// byte a row.
size_t pngFilterRoom(int width, int height);

// Writes the width x height pixels (rows from the top, 3 bytes a pixel, no
// padding) that start pngFilterRoom() bytes into `memory` to `file` as one
// PNG image; the memory is overwritten. False when memory runs out or a write
// fails; the file then holds a part of the image at most.
bool writeRgbPng(std::FILE* file, unsigned char* memory, int width, int height);

#endif  // CONVERTER_PNG_WRITER_H_
