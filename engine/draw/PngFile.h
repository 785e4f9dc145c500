// Writing an RGB image (8 bits a channel, rows top to bottom) to a PNG file.
// Two implementations, one per build: libpng on Linux (PngFileLibpng.cpp);
// on Windows, where the DLL may need no DLL beside the system's, zlib linked
// statically with the few PNG chunks written here (PngFileZlib.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace corvane::draw {

// True when the whole file was written; otherwise false with `problem` set
// to what went wrong (the file may be left incomplete).
bool WritePngFile(const char* path, const std::uint8_t* rgb, int width, int height, std::string& problem);

}  // namespace corvane::draw
