// CV01's form, the same on every system: its caption, its client area and its
// one button, in pixels.
#pragma once

namespace cv01 {

constexpr const char* kFormCaption = "Form1";
constexpr const char* kButtonCaption = "Begin Simulation!!";
constexpr int kFormWidth = 312;
constexpr int kFormHeight = 206;
constexpr int kButtonLeft = 96;
constexpr int kButtonTop = 120;
constexpr int kButtonWidth = 97;
constexpr int kButtonHeight = 33;

}  // namespace cv01
