/*
 * Translates one SDL key event into a virtual-key code and then into a complete key message.
 * KeyMessageFromSdl asks VirtualKeyFromSdl for the code first and stops when it is 0; otherwise it
 * picks the message and builds lParam from the modifiers and the two flags. Nothing is remembered
 * between calls, so the caller supplies the Alt state and the repeat flag with each event.
 */
#include "platform/SdlKeyMap.h"

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

#include "platform/Platform.h"

namespace corvane::platform {
namespace {

// Virtual-key codes without a named constant in the contract.
constexpr std::uintptr_t kVkPause = 0x13;
constexpr std::uintptr_t kVkCapital = 0x14;
constexpr std::uintptr_t kVkPrior = 0x21;  // Page Up
constexpr std::uintptr_t kVkNext = 0x22;   // Page Down
constexpr std::uintptr_t kVkEnd = 0x23;
constexpr std::uintptr_t kVkHome = 0x24;
constexpr std::uintptr_t kVkSnapshot = 0x2C;
constexpr std::uintptr_t kVkInsert = 0x2D;
constexpr std::uintptr_t kVkDelete = 0x2E;
constexpr std::uintptr_t kVkNumpad0 = 0x60;
constexpr std::uintptr_t kVkMultiply = 0x6A;
constexpr std::uintptr_t kVkAdd = 0x6B;
constexpr std::uintptr_t kVkSubtract = 0x6D;
constexpr std::uintptr_t kVkDecimal = 0x6E;
constexpr std::uintptr_t kVkDivide = 0x6F;
constexpr std::uintptr_t kVkNumLock = 0x90;
constexpr std::uintptr_t kVkScroll = 0x91;

constexpr std::intptr_t kAltContextBit = std::intptr_t{1} << 29;
constexpr std::intptr_t kPreviousStateBit = std::intptr_t{1} << 30;
// Shifting a std::intptr_t rather than an int keeps this bit positive where the type has 64 bits,
// so the upper half of lParam stays clear.
constexpr std::intptr_t kTransitionBit = std::intptr_t{1} << 31;

}  // namespace

std::uintptr_t VirtualKeyFromSdl(std::int32_t sdlKeycode) {
  // SDL letter keycodes are lowercase ASCII, while virtual keys use the uppercase codes: SDLK_c
  // gives 'A' + 2, which is 'C'.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
    return static_cast<std::uintptr_t>('A' + (sdlKeycode - SDLK_a));
  }
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
    return static_cast<std::uintptr_t>('0' + (sdlKeycode - SDLK_0));
  }
  // Stops at F12 because SDL's codes for F13 and above do not follow on from it; those keys end up
  // as 0.
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) {
    return VK_F1 + static_cast<std::uintptr_t>(sdlKeycode - SDLK_F1);
  }
  // SDL places keypad 0 after keypad 9, so 0 has its own case below. Keypad 5 gives 0x60 + 1 + 4 =
  // 0x65.
  if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9) {
    return kVkNumpad0 + 1 + static_cast<std::uintptr_t>(sdlKeycode - SDLK_KP_1);
  }
  switch (sdlKeycode) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    // Left and right modifiers share one code, so the side is lost here.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return kVkPause;
    case SDLK_CAPSLOCK: return kVkCapital;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return kVkSnapshot;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_KP_0: return kVkNumpad0;
    case SDLK_KP_MULTIPLY: return kVkMultiply;
    case SDLK_KP_PLUS: return kVkAdd;
    case SDLK_KP_MINUS: return kVkSubtract;
    case SDLK_KP_PERIOD: return kVkDecimal;
    case SDLK_KP_DIVIDE: return kVkDivide;
    case SDLK_NUMLOCKCLEAR: return kVkNumLock;
    case SDLK_SCROLLLOCK: return kVkScroll;
    default: return 0;
  }
}

std::optional<KeyMessage> KeyMessageFromSdl(std::int32_t sdlKeycode, std::uint16_t sdlModifiers, bool pressed,
                                            bool repeat) {
  const std::uintptr_t virtualKey = VirtualKeyFromSdl(sdlKeycode);
  if (virtualKey == 0) {
    return std::nullopt;
  }
  const bool altHeld = (sdlModifiers & KMOD_ALT) != 0;
  // Testing the key as well as the modifier keeps Alt's own release a system key even if its
  // modifier bit is already cleared.
  const bool systemKey = altHeld || virtualKey == VK_MENU || virtualKey == VK_F10;

  KeyMessage result;
  result.virtualKey = virtualKey;
  if (pressed) {
    result.message = systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN;
  } else {
    result.message = systemKey ? WM_SYSKEYUP : WM_KEYUP;
  }
  result.lParam = 1;
  // Follows altHeld, not systemKey: F10 alone is a system key without this bit.
  if (altHeld) {
    result.lParam |= kAltContextBit;
  }
  // With no Alt held, a first press gives 1, a repeat 0x40000001 and a release 0xC0000001.
  if (!pressed || repeat) {
    result.lParam |= kPreviousStateBit;
  }
  if (!pressed) {
    result.lParam |= kTransitionBit;
  }
  return result;
}

}  // namespace corvane::platform
