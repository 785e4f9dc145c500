/*
 * Picks a message box's button code without showing it; the SDL backend tries AnswerFromVariable
 * first and falls back to AnswerUnshown.
 */
#include "platform/DialogAnswer.h"

#include <cstdio>
#include <cstring>

#include "platform/Platform.h"

namespace corvane::platform {

namespace {

// The mask drops the icon bits: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves 4.
bool IsYesNo(std::uint32_t type) { return (type & MB_BUTTON_MASK) == MB_YESNO; }

void WriteBoxLine(const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

}  // namespace

int AnswerFromVariable(const char* value, const char* caption, const char* text, std::uint32_t type,
                       bool& unknownSaid) {
  // 0 is no button's code (those are 1, 6 and 7), so callers can test it as false.
  if (value == nullptr || value[0] == '\0') return 0;
  if (std::strcmp(value, "yes") != 0 && std::strcmp(value, "no") != 0) {
    if (!unknownSaid) {
      unknownSaid = true;
      std::fprintf(stderr,
                   "%s: \"%s\" is neither yes nor no, so message boxes are shown (without a display: answered No); "
                   "set it to yes or no to answer them all\n",
                   kDialogAnswerVariable, value);
      std::fflush(stderr);
    }
    return 0;
  }
  WriteBoxLine(caption, text);
  if (!IsYesNo(type)) return IDOK;
  // Only exact lower-case "yes" or "no" gets here, so the first letter decides.
  return value[0] == 'y' ? IDYES : IDNO;
}

int AnswerUnshown(const char* caption, const char* text, std::uint32_t type) {
  WriteBoxLine(caption, text);
  return IsYesNo(type) ? IDNO : IDOK;
}

}  // namespace corvane::platform
