// Message boxes answered without being shown: for unattended runs
// (CORVANE_DIALOG_ANSWER=yes|no) and where no box can be shown. Such a box is
// written to standard error as one "CAPTION: TEXT" line. Shared by the
// backends; each reads the variable in its own system's way.
#pragma once

#include <cstdint>

namespace corvane::platform {

constexpr const char* kDialogAnswerVariable = "CORVANE_DIALOG_ANSWER";

// The answer that the variable's value (null when it is not set) gives a box
// of `type`: IDYES or IDNO for "yes" or "no" (IDOK for a box without Yes and
// No), after the box's line is written; 0 when the value answers nothing.
// Any other value that is not empty is named in one line on standard error,
// once: `unknownSaid` (one flag per backend) remembers it.
int AnswerFromVariable(const char* value, const char* caption, const char* text, std::uint32_t type, bool& unknownSaid);

// A box that cannot be shown: its line is written, and it is answered No (or
// OK for a box without Yes and No).
int AnswerUnshown(const char* caption, const char* text, std::uint32_t type);

}  // namespace corvane::platform
