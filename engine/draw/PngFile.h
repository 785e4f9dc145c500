// Writing an RGB image (8 bits a channel, rows top to bottom) to a PNG file.
// Two implementations, one per build: libpng on Linux (PngFileLibpng.cpp);
// on Windows, where the DLL may need no DLL beside the system's, zlib linked
// statically with the few PNG chunks written here (PngFileZlib.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace corvane::draw {

// Writes the image to `file`, open for writing (the caller closes it). True
// when all of it went to the stream; otherwise false with `problem` set to
// what went wrong.
bool WritePng(std::FILE* file, const std::uint8_t* rgb, int width, int height, std::string& problem);

}  // namespace corvane::draw
