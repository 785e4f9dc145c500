// The message boxes the engine shows when a step of the platform fails:
// each step by the name ScriptedPlatform::failing takes, each box with the
// caption, text and type that the user sees. The window, frame-cycle and
// platform-fault tests take what they expect from this one table.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ScriptedPlatform.h"

namespace corvane::testing {

using ShownBoxes = std::vector<ShownBox>;

struct FailingStep {
  std::string step;  // as ScriptedPlatform::failing names it
  ShownBoxes boxes;  // what the failure shows, in order
};

// The steps of opening the window that can fail, in the order the opening
// takes them. From the window on, a failure first tears down what was made
// (quietly, unless a release fails too), then says why. A refused display
// mode asks whether to run in a window instead; these are its boxes when the
// answer is No (Yes goes on in a window after the question alone).
inline const std::vector<FailingStep>& OpeningFailures() {
  using namespace platform;
  static const std::vector<FailingStep> steps = {
      {"RegisterClass", {{"Failed To Register The Window Class.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
      {"ChangeDisplaySettings",
       {{"The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?", "Ostrik GL",
         MB_YESNO | MB_ICONEXCLAMATION},
        {"Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP}}},
      {"CreateWindowEx", {{"Window Creation Error.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
      {"GetDC", {{"Can't Create A GL Device Context.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
      {"ChoosePixelFormat", {{"Can't Find A Suitable PixelFormat.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
      {"SetPixelFormat", {{"Can't Set The PixelFormat.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
      {"CreateGlContext", {{"Can't Create A GL Rendering Context.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
      {"MakeCurrent", {{"Can't Activate The GL Rendering Context.", "ERROR", MB_OK | MB_ICONEXCLAMATION}}},
  };
  return steps;
}

// The releases of the teardown, in the order it tries them: each one
// refused is one box, shown at once.
inline const std::vector<FailingStep>& TeardownFailures() {
  using namespace platform;
  static const std::vector<FailingStep> steps = {
      {"MakeCurrentNone", {{"Release Of DC And RC Failed.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION}}},
      {"DeleteGlContext", {{"Release Rendering Context Failed.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION}}},
      {"ReleaseDC", {{"Release Device Context Failed.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION}}},
      {"DestroyWindow", {{"Could Not Release hWnd.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION}}},
      {"UnregisterClass", {{"Could Not Unregister Class.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION}}},
  };
  return steps;
}

// The boxes a failing `step` shows (from either list).
inline ShownBoxes BoxesOf(const std::string& step) {
  for (const auto* steps : {&OpeningFailures(), &TeardownFailures()}) {
    for (const FailingStep& s : *steps) {
      if (s.step == step) return s.boxes;
    }
  }
  ADD_FAILURE() << "no boxes for the step " << step;
  return {};
}

// The boxes of several failing steps, one after the other in the order given.
inline ShownBoxes BoxesOfSteps(const std::vector<std::string>& steps) {
  ShownBoxes boxes;
  for (const std::string& step : steps) {
    const ShownBoxes more = BoxesOf(step);
    boxes.insert(boxes.end(), more.begin(), more.end());
  }
  return boxes;
}

// The names of the steps of a list, in its order.
inline std::vector<std::string> StepsOf(const std::vector<FailingStep>& steps) {
  std::vector<std::string> names;
  for (const FailingStep& s : steps) names.push_back(s.step);
  return names;
}

// The texts of boxes, in order (as ScriptedPlatform::BoxTexts gives them).
inline std::vector<std::string> TextsOf(const ShownBoxes& boxes) {
  std::vector<std::string> texts;
  for (const ShownBox& box : boxes) texts.push_back(box.text);
  return texts;
}

inline bool operator==(const ShownBox& a, const ShownBox& b) {
  return a.text == b.text && a.caption == b.caption && a.type == b.type;
}
inline bool operator!=(const ShownBox& a, const ShownBox& b) { return !(a == b); }
// As the double writes a box to standard error ("CAPTION: TEXT"), with its type.
inline std::ostream& operator<<(std::ostream& out, const ShownBox& box) {
  return out << box.caption << ": " << box.text << " (type " << box.type << ")";
}

}  // namespace corvane::testing
