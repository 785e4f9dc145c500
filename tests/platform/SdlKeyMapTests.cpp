// SDL key events -> key messages and virtual-key codes.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/Platform.h"
#include "platform/SdlKeyMap.h"

namespace corvane::platform {
namespace {

// One row of the table: the key, modifier state and press or release handed to the mapping, and
// what must come back. When message is 0 the row expects an empty result and its virtualKey is not
// compared.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  std::uint16_t modifiers;
  bool pressed;
  std::uint32_t message;  // 0: no message
  std::uintptr_t virtualKey;
};

// Runs each row through KeyMessageFromSdl with auto-repeat off. The modifiers that come with the
// event pick the message: F1 with Ctrl is WM_KEYDOWN, F1 with Ctrl and Alt is WM_SYSKEYDOWN.
// Function keys count up from 112, so F4 is 112 + 3 = 0x73 and F10 is 112 + 9 = 0x79; the run ends
// at F12, and F13 makes no message. SDL's letter codes are lower-case ASCII, so SDLK_a (0x61) must
// come back as 0x41.
TEST(SdlKeyMap, KeysBecomeMessagesWithWindowsKeyCodes) {
  const KeyCase cases[] = {
      {"Escape down", SDLK_ESCAPE, KMOD_NONE, true, WM_KEYDOWN, 27},
      {"Escape up", SDLK_ESCAPE, KMOD_NONE, false, WM_KEYUP, 27},
      {"F1", SDLK_F1, KMOD_NONE, true, WM_KEYDOWN, 112},
      {"F2", SDLK_F2, KMOD_NONE, true, WM_KEYDOWN, 113},
      {"F12", SDLK_F12, KMOD_NONE, true, WM_KEYDOWN, 123},
      {"letter a", SDLK_a, KMOD_NONE, true, WM_KEYDOWN, 0x41},
      {"letter z", SDLK_z, KMOD_NONE, false, WM_KEYUP, 0x5A},
      {"shifted letter", SDLK_q, KMOD_LSHIFT, true, WM_KEYDOWN, 'Q'},
      {"digit 0", SDLK_0, KMOD_NONE, true, WM_KEYDOWN, 0x30},
      {"digit 9", SDLK_9, KMOD_NONE, true, WM_KEYDOWN, 0x39},
      {"left", SDLK_LEFT, KMOD_NONE, true, WM_KEYDOWN, 0x25},
      {"up", SDLK_UP, KMOD_NONE, true, WM_KEYDOWN, 0x26},
      {"right", SDLK_RIGHT, KMOD_NONE, true, WM_KEYDOWN, 0x27},
      {"down", SDLK_DOWN, KMOD_NONE, true, WM_KEYDOWN, 0x28},
      {"space", SDLK_SPACE, KMOD_NONE, true, WM_KEYDOWN, 0x20},
      {"return", SDLK_RETURN, KMOD_NONE, true, WM_KEYDOWN, 0x0D},
      {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, true, WM_KEYDOWN, 0x0D},
      {"tab", SDLK_TAB, KMOD_NONE, true, WM_KEYDOWN, 0x09},
      {"backspace", SDLK_BACKSPACE, KMOD_NONE, true, WM_KEYDOWN, 0x08},
      {"left shift", SDLK_LSHIFT, KMOD_LSHIFT, true, WM_KEYDOWN, 0x10},
      {"right shift", SDLK_RSHIFT, KMOD_RSHIFT, true, WM_KEYDOWN, 0x10},
      {"left ctrl", SDLK_LCTRL, KMOD_LCTRL, true, WM_KEYDOWN, 0x11},
      {"right ctrl up", SDLK_RCTRL, KMOD_NONE, false, WM_KEYUP, 0x11},
      {"ctrl+F1 stays a plain key", SDLK_F1, KMOD_LCTRL, true, WM_KEYDOWN, 112},
      // System keys: anything while Alt is held, Alt itself, and F10.
      {"alt+F4", SDLK_F4, KMOD_LALT, true, WM_SYSKEYDOWN, 0x73},
      {"alt+F4 up", SDLK_F4, KMOD_LALT, false, WM_SYSKEYUP, 0x73},
      {"right alt+Escape", SDLK_ESCAPE, KMOD_RALT, true, WM_SYSKEYDOWN, 27},
      {"alt+F1", SDLK_F1, KMOD_LALT | KMOD_LCTRL, true, WM_SYSKEYDOWN, 112},
      {"alt down", SDLK_LALT, KMOD_LALT, true, WM_SYSKEYDOWN, 0x12},
      {"alt up (modifier already gone)", SDLK_LALT, KMOD_NONE, false, WM_SYSKEYUP, 0x12},
      {"F10", SDLK_F10, KMOD_NONE, true, WM_SYSKEYDOWN, 0x79},
      {"F10 up", SDLK_F10, KMOD_NONE, false, WM_SYSKEYUP, 0x79},
      {"key released after alt", SDLK_x, KMOD_NONE, false, WM_KEYUP, 'X'},
      // Keys without a virtual-key code make no message.
      {"unknown", SDLK_UNKNOWN, KMOD_NONE, true, 0, 0},
      {"volume up", SDLK_VOLUMEUP, KMOD_NONE, true, 0, 0},
      {"F13", SDLK_F13, KMOD_NONE, true, 0, 0},
      {"alt+unmapped", SDLK_MUTE, KMOD_LALT, true, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<KeyMessage> result = KeyMessageFromSdl(c.key, c.modifiers, c.pressed, false);
    if (c.message == 0) {
      EXPECT_FALSE(result.has_value());
      // The code lookup must agree with the empty result: 0 stands for a key without a virtual-key
      // code, whether or not Alt is held.
      EXPECT_EQ(VirtualKeyFromSdl(c.key), 0u);
      continue;
    }
    // Dereferencing an empty optional is undefined, so a missing message ends the whole test here;
    // the trace names the row.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message, c.message);
    EXPECT_EQ(result->virtualKey, c.virtualKey);
  }
}

TEST(SdlKeyMap, AutoRepeatIsAnotherKeyDown) {
  const auto first = KeyMessageFromSdl(SDLK_ESCAPE, KMOD_NONE, true, false);
  // Only the last argument, the auto-repeat flag, differs from the first call.
  const auto repeated = KeyMessageFromSdl(SDLK_ESCAPE, KMOD_NONE, true, true);
  ASSERT_TRUE(first && repeated);
  EXPECT_EQ(repeated->message, WM_KEYDOWN);
  EXPECT_EQ(repeated->virtualKey, VK_ESCAPE);
  // Only the "was down before" bit tells the repeat apart.
  EXPECT_EQ(first->lParam & (std::intptr_t{1} << 30), 0);
  EXPECT_NE(repeated->lParam & (std::intptr_t{1} << 30), 0);
}

// Compares the whole lParam, so a stray bit fails too. The low bits hold a repeat count of 1, bit
// 29 says Alt is held, bit 30 that the key was down before and bit 31 that it is being released. A
// release sets 30 and 31 together, 0x40000000 + 0x80000000 + 1 = 0xC0000001, and Alt adds
// 0x20000000 to give 0xE0000001.
TEST(SdlKeyMap, LParamCarriesRepeatCountAltAndTransition) {
  struct LParamCase {
    const char* name;
    std::uint16_t modifiers;
    bool pressed;
    // Positive where intptr_t has 64 bits, so a result sign-extended from bit 31 would not match.
    std::intptr_t expected;
  };
  const LParamCase cases[] = {
      {"press", KMOD_NONE, true, 0x00000001},
      {"release", KMOD_NONE, false, 0xC0000001},
      {"press with alt", KMOD_LALT, true, 0x20000001},
      {"release with alt", KMOD_RALT, false, 0xE0000001},
  };
  for (const LParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = KeyMessageFromSdl(SDLK_F4, c.modifiers, c.pressed, false);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->lParam, c.expected);
  }
}

}  // namespace
}  // namespace corvane::platform
