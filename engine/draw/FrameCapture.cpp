/*
 * Turns the frame being drawn into RGB bytes, for a caller's buffer or for a PNG file. ReadFrame
 * and SaveFrame share one path: FrameToRead checks that a frame can be read and gives its size,
 * then ReadBackBuffer fetches the pixels and turns them upright. A size of width 0 means the
 * refusal has already been reported, so the callers just return 0. SaveFrame needs the GL context
 * current for the read, then encodes from its own copy of the pixels.
 */
#include "draw/FrameCapture.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "core/Diagnostics.h"
#include "draw/PngFile.h"
#include "platform/FileReplacement.h"
#include "window/FrameCycle.h"
#include "window/RenderWindow.h"

namespace corvane::draw {

namespace {

struct FrameSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Widened before multiplying: 30000 x 30000 x 3 is 2,700,000,000, more than 32 signed bits hold.
  std::int64_t Bytes() const { return std::int64_t{width} * height * 3; }
};

// The frame covers the viewport, which the window keeps at its client size.
FrameSize SizeOfFrame(const window::RenderWindow& renderWindow) {
  FrameSize size;
  // Without a context there is no viewport to ask for, so GL is not called and the size stays 0 x
  // 0.
  if (renderWindow.renderContext == platform::kNone) return size;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  size.width = std::max(viewport[2], 0);
  size.height = std::max(viewport[3], 0);
  return size;
}

// The frame's size when it can be read now; otherwise the refusal line and
// an empty size.
FrameSize FrameToRead(const window::RenderWindow& renderWindow, const window::FrameCycle& frame,
                      const char* exportName) {
  if (renderWindow.renderContext == platform::kNone) {
    Refuse(exportName, "no window is open (call InitCorvaneEngine first); there is no frame to read");
    return {};
  }
  if (!frame.frameOpen) {
    Refuse(exportName,
           "no frame is being drawn; call it after cvBeginScene and the drawing calls, before cvRender presents the "
           "frame");
    return {};
  }
  const FrameSize size = SizeOfFrame(renderWindow);
  // A 640x0 frame is refused too and comes back as 0x0, which is why the callers need to test the
  // width alone.
  if (size.width == 0 || size.height == 0) {
    Refuse(exportName, "the frame has no pixels (%dx%d)", size.width, size.height);
    return {};
  }
  return size;
}

// Reads the back buffer into `pixels` (room for size.Bytes()), rows top to
// bottom. Returns false, after the refusal line, when GL reports an error.
bool ReadBackBuffer(const char* exportName, const FrameSize& size, std::uint8_t* pixels) {
  // Clears errors left by earlier GL calls, so that the check after the read reports this read's
  // own.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The buffer the frame is drawn into: the back buffer of a window, which
  // cvRender presents; the only buffer of a single-buffered surface.
  GLint drawBuffer = GL_BACK;
  GLint readBuffer = GL_BACK;
  GLint packAlignment = 4;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  // Rows must follow each other without padding: at GL's default alignment of 4, a row 5 pixels
  // wide (15 bytes) would take 16 and the read would overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(static_cast<GLenum>(drawBuffer));
  glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  // Checked after the read buffer and alignment are put back, so a failed read leaves them
  // restored as well.
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Refuse(exportName, "OpenGL could not read the frame (error 0x%x)", unsigned(error));
    return false;
  }
  // GL's rows run bottom to top.
  const std::size_t stride = static_cast<std::size_t>(size.width) * 3u;
  // Swaps rows in place from both ends: of 5 rows, 0 and 4 change places, then 1 and 3, and row 2
  // stays.
  for (std::int32_t top = 0, bottom = size.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + top * stride, pixels + (top + 1) * stride, pixels + bottom * stride);
  }
  return true;
}

}  // namespace

std::int32_t GetFrameWidth(const window::RenderWindow& renderWindow) { return SizeOfFrame(renderWindow).width; }
std::int32_t GetFrameHeight(const window::RenderWindow& renderWindow) { return SizeOfFrame(renderWindow).height; }

std::int32_t ReadFrame(const window::RenderWindow& renderWindow, const window::FrameCycle& frame, std::uint8_t* pixels,
                       std::int32_t capacity) {
  const FrameSize size = FrameToRead(renderWindow, frame, "cvReadFrame");
  if (size.width == 0) return 0;
  if (pixels == nullptr) {
    Refuse("cvReadFrame", "the buffer is null; pass room for %lld bytes (width x height x 3)",
           static_cast<long long>(size.Bytes()));
    return 0;
  }
  // Compared in 64 bits. Passing also proves that the size fits the 32-bit return value, since
  // capacity is itself 32-bit.
  if (capacity < size.Bytes()) {
    Refuse("cvReadFrame", "capacity %d bytes is below the %lld bytes of the %dx%d frame; nothing is written", capacity,
           static_cast<long long>(size.Bytes()), size.width, size.height);
    return 0;
  }
  if (!ReadBackBuffer("cvReadFrame", size, pixels)) return 0;
  return static_cast<std::int32_t>(size.Bytes());
}

std::int32_t SaveFrame(const window::RenderWindow& renderWindow, const window::FrameCycle& frame, const char* path) {
  if (path == nullptr || path[0] == '\0') {
    Refuse("cvSaveFrame", "the path is %s; pass the name of the PNG file to write", path == nullptr ? "null" : "empty");
    return 0;
  }
  const FrameSize size = FrameToRead(renderWindow, frame, "cvSaveFrame");
  if (size.width == 0) return 0;
  std::vector<std::uint8_t> pixels;
  try {
    pixels.resize(static_cast<std::size_t>(size.Bytes()));
  } catch (const std::bad_alloc&) {
    Refuse("cvSaveFrame", "no memory for the %dx%d frame", size.width, size.height);
    return 0;
  }
  // Read before the file is opened, so a GL failure leaves the path untouched.
  if (!ReadBackBuffer("cvSaveFrame", size, pixels.data())) return 0;
  std::string problem;
  platform::FileReplacement file;
  // The steps run in this order and stop at the first failure, so Commit is reached only after the
  // whole image was written.
  if (!file.Open(path, problem) || !WritePng(file.Stream(), pixels.data(), size.width, size.height, problem) ||
      !file.Commit(problem)) {
    Refuse("cvSaveFrame", "cannot write \"%s\": %s", ShortenedForLine(path).c_str(), problem.c_str());
    return 0;
  }
  return 1;
}

}  // namespace corvane::draw
