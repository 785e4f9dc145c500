// CV01's form on Win32: "Form1", a client area of 312 x 206 pixels at the
// system's default place, and the one button "Begin Simulation!!" at
// (96, 120), 97 x 33, all at 96 DPI and scaled to the monitor's DPI (the
// manifest declares the program per-monitor DPI aware, so the system does
// not stretch it; a move to a monitor of another DPI lays it out anew). A click runs one whole simulation inside the button's
// handler, on the one thread: while it runs, the form's messages reach it
// only through the engine's message pump (cvRender), one per frame.
#pragma once

#include <windows.h>

#include "DemoRun.h"

namespace cv01 {

class Win32MainForm {
 public:
  explicit Win32MainForm(DemoRun& run);
  ~Win32MainForm();
  Win32MainForm(const Win32MainForm&) = delete;
  Win32MainForm& operator=(const Win32MainForm&) = delete;

  // Creates and shows the form; false when the window cannot be made.
  bool Show(HINSTANCE instance, int showCommand);
  // The form's message loop; returns the exit code when the form is closed.
  int RunMessageLoop();

 private:
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void RunFromButton();
  // A length of the 96-DPI layout at the form's DPI.
  int Scaled(int pixels) const;
  // The button's place and font at the form's DPI.
  void PlaceButton();

  int dpi_ = 96;
  HFONT font_ = nullptr;  // the button's font when the DPI is not 96

  DemoRun& run_;
  HWND form_ = nullptr;
  HWND button_ = nullptr;
  // The form was closed while a run was going on: the program ends when the
  // run has.
  bool closedDuringRun_ = false;
};

}  // namespace cv01
