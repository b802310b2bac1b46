// Whole files as bytes, for the stand-in tools and the preview.
#ifndef STANDINS_BYTE_FILE_H_
#define STANDINS_BYTE_FILE_H_

#include <string>
#include <vector>

// Fail with a reason ("cannot open X", "cannot write X") in `error`.
bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error);
bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes,
                    std::string* error);
// The size of a regular file, or -1 when there is none to read.
long long fileSize(const std::string& path);

#endif  // STANDINS_BYTE_FILE_H_
