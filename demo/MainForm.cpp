#include "MainForm.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include "DemoRun.h"
#include "FormLayout.h"

namespace cv01 {
namespace {

// The caption's largest type size, shrunk until the caption fits the button.
constexpr int kLargestLabelSize = 14;
constexpr int kSmallestLabelSize = 8;
constexpr int kLabelMargin = 8;

void FitLabel(Fl_Widget& widget) {
  int size = kLargestLabelSize;
  for (; size > kSmallestLabelSize; --size) {
    fl_font(widget.labelfont(), size);
    int width = 0;
    int height = 0;
    fl_measure(widget.label(), width, height, 0);
    if (width + kLabelMargin <= widget.w()) {
      break;
    }
  }
  widget.labelsize(size);
}

}  // namespace

MainForm::MainForm(DemoRun& run)
    : run_(run), window_(std::make_unique<Fl_Window>(kFormWidth, kFormHeight, kFormCaption)) {
  button_ = new Fl_Button(kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight, kButtonCaption);
  FitLabel(*button_);
  button_->callback(OnClick, this);
  window_->end();
  window_->callback(OnClose, this);
  run_.SetFrameHook([] { Fl::check(); });
  // A press that could not use the engine says why, on the form as well as
  // on standard error; the run then ends as it does without the box.
  run_.SetFailureReport([](const EngineCallError& error) {
    DemoRun::ReportToStandardError(error);
    fl_message_title("CV01");
    fl_alert("The simulation cannot run:\n%s", error.what());
  });
}

MainForm::~MainForm() {
  run_.SetFrameHook(nullptr);
  run_.SetFailureReport(DemoRun::ReportToStandardError);
}

void MainForm::Show() { window_->show(); }

void MainForm::OnClick(Fl_Widget*, void* form) { static_cast<MainForm*>(form)->RunFromButton(); }

void MainForm::RunFromButton() {
  if (run_.Running()) {
    return;  // the button is disabled during a run; a click cannot start another
  }
  button_->deactivate();
  window_->redraw();
  Fl::check();  // show the disabled button before the engine takes over
  if (!window_->shown()) {
    return;  // the form was closed in the meantime
  }
  run_.RunSimulation();
  button_->activate();
  window_->redraw();
}

void MainForm::OnClose(Fl_Widget*, void* form) {
  // Escape does not close the form; only the window manager's close does.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
    return;
  }
  auto* self = static_cast<MainForm*>(form);
  // Closing the form ends the program; a run going on ends first, at the top
  // of its next frame, and its click handler then returns to an empty event
  // loop.
  if (self->run_.Running()) {
    self->run_.RequestEnd();
  }
  self->window_->hide();
}

}  // namespace cv01
