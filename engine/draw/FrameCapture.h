// Reading back the frame being drawn: its size, its RGB pixels into a
// caller's buffer, and a PNG file of them. The frame is the back buffer of
// the engine's GL context between cvBeginScene and cvRender, which presents
// exactly these pixels; after cvRender (until the next cvBeginScene) there
// is no frame to read.
#pragma once

#include <cstdint>

namespace corvane::draw {

// Width and height in pixels of the window's frame; 0 without a window.
std::int32_t GetFrameWidth();
std::int32_t GetFrameHeight();
// Copies the frame, RGB 8 bits a channel, rows top to bottom, no padding;
// the bytes written, or 0 when refused.
std::int32_t ReadFrame(std::uint8_t* pixels, std::int32_t capacity);
// Writes the frame to a PNG file; 1, or 0 when refused.
std::int32_t SaveFrame(const char* path);

}  // namespace corvane::draw
