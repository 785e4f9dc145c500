// Turns an SDL key event into the key message of the platform contract:
// which of WM_KEYDOWN / WM_KEYUP / WM_SYSKEYDOWN / WM_SYSKEYUP, the
// virtual-key code and the key-message lParam. Pure functions with plain
// integer arguments (SDL keycodes and SDL_Keymod bits), so that the table can
// be checked without a video driver.
#pragma once

#include <cstdint>
#include <optional>

namespace corvane::platform {

struct KeyMessage {
  std::uint32_t message = 0;
  std::uintptr_t virtualKey = 0;
  std::intptr_t lParam = 0;
};

// The virtual-key code of an SDL keycode, or 0 when the key has none.
std::uintptr_t VirtualKeyFromSdl(std::int32_t sdlKeycode);

// The message for a key going down (pressed, possibly an auto-repeat) or up.
// A key while Alt is held, the Alt keys themselves and F10 are system keys.
// lParam: repeat count 1 in bits 0..15, bit 29 with Alt held, bit 30 when the
// key was already down (repeat, release), bit 31 on release.
// Nothing for keys without a virtual-key code.
std::optional<KeyMessage> KeyMessageFromSdl(std::int32_t sdlKeycode, std::uint16_t sdlModifiers, bool pressed,
                                            bool repeat);

}  // namespace corvane::platform
