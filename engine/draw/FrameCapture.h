// Reading back the frame being drawn: its size, its RGB pixels into a
// caller's buffer, and a PNG file of them. The frame is the back buffer of
// the engine's GL context between cvBeginScene and cvRender, which presents
// exactly these pixels; after cvRender (until the next cvBeginScene) there
// is no frame to read.
#pragma once

#include <cstdint>

namespace corvane::window {
struct RenderWindow;
struct FrameCycle;
}  // namespace corvane::window

namespace corvane::draw {

// Width and height in pixels of the window's frame; 0 without a window.
std::int32_t GetFrameWidth(const window::RenderWindow& renderWindow);
std::int32_t GetFrameHeight(const window::RenderWindow& renderWindow);
// Copies the frame, RGB 8 bits a channel, rows top to bottom, no padding;
// the bytes written, or 0 when refused.
std::int32_t ReadFrame(const window::RenderWindow& renderWindow, const window::FrameCycle& frame, std::uint8_t* pixels,
                       std::int32_t capacity);
// Writes the frame to a PNG file; 1, or 0 when refused.
std::int32_t SaveFrame(const window::RenderWindow& renderWindow, const window::FrameCycle& frame, const char* path);

}  // namespace corvane::draw
