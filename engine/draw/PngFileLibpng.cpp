/*
 * Streams the image through libpng row by row, without building the file in memory. A libpng error
 * does not return through the calls: OnPngError stores the message and jumps back to the setjmp in
 * WritePng, which frees the structs and returns false.
 */
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "draw/PngFile.h"

namespace corvane::draw {

namespace {

// libpng reports through these; the message is kept for the caller's line.
void OnPngError(png_structp png, png_const_charp message) {
  auto* problem = static_cast<std::string*>(png_get_error_ptr(png));
  *problem = message;
  // libpng requires that its error handler never return.
  png_longjmp(png, 1);
}
// Left empty so that libpng's default handler does not print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(std::FILE* file, const std::uint8_t* rgb, int width, int height, std::string& problem) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, &OnPngError, &OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    problem = "libpng could not start (out of memory)";
    // Accepts null pointers, so it serves whichever of the two creations failed.
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Nothing with a destructor lives between here and the jump back.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * 3u;
  for (int row = 0; row < height; ++row) {
    png_write_row(png, rgb + static_cast<std::size_t>(row) * stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The last bytes may still sit in the stream's buffer, so a full disk may show only at this
  // flush.
  if (std::fflush(file) != 0 || std::ferror(file)) {
    problem = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace corvane::draw
