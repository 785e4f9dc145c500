// The form "Form1" with its one button "Begin Simulation!!". A click runs one
// whole simulation (DemoRun) inside the click handler; the button is disabled
// while it runs, and the form handles its own pending events once per frame
// so that it keeps repainting. Closing the form during a run ends the run
// (with its cvShutdown) and then the program.
#pragma once

#include <memory>

class Fl_Button;
class Fl_Widget;
class Fl_Window;

namespace cv01 {

class DemoRun;

class MainForm {
 public:
  explicit MainForm(DemoRun& run);
  ~MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // Shows the form at the window system's default place.
  void Show();

 private:
  static void OnClick(Fl_Widget* widget, void* form);
  static void OnClose(Fl_Widget* widget, void* form);
  void RunFromButton();

  DemoRun& run_;
  std::unique_ptr<Fl_Window> window_;
  Fl_Button* button_ = nullptr;  // owned by window_
};

}  // namespace cv01
