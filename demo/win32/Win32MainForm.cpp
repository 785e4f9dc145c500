#include "Win32MainForm.h"

#include "FormLayout.h"

namespace cv01 {
namespace {

constexpr const char* kFormClass = "CV01Form1";
constexpr int kButtonId = 1;
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW;

}  // namespace

Win32MainForm::Win32MainForm(DemoRun& run) : run_(run) {}

bool Win32MainForm::Show(HINSTANCE instance, int showCommand) {
  WNDCLASSA formClass{};
  formClass.lpfnWndProc = &FormProc;
  formClass.hInstance = instance;
  formClass.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));      // IDI_APPLICATION
  formClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  formClass.lpszClassName = kFormClass;
  if (RegisterClassA(&formClass) == 0) {
    return false;
  }

  RECT outer{0, 0, kFormWidth, kFormHeight};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
  form_ = CreateWindowExA(0, kFormClass, kFormCaption, kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, this);
  if (form_ == nullptr) {
    return false;
  }
  button_ = CreateWindowExA(0, "BUTTON", kButtonCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight, form_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
  if (button_ == nullptr) {
    return false;
  }
  SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ShowWindow(form_, showCommand);
  UpdateWindow(form_);
  SetFocus(button_);
  return true;
}

int Win32MainForm::RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageA(form_, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK Win32MainForm::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* form = reinterpret_cast<Win32MainForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (form->form_ == nullptr) {
    form->form_ = window;
  }
  return form->Handle(message, wParam, lParam);
}

LRESULT Win32MainForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
        RunFromButton();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (run_.Running()) {
        // The engine's pump would take the quit message; end the run first.
        closedDuringRun_ = true;
        run_.RequestEnd();
      } else {
        PostQuitMessage(0);
      }
      return 0;
    default: break;
  }
  return DefWindowProcA(form_, message, wParam, lParam);
}

void Win32MainForm::RunFromButton() {
  if (run_.Running()) {
    return;  // the button is disabled during a run; a click cannot start another
  }
  const bool formAlive = IsWindow(form_) != FALSE;
  if (formAlive) {
    EnableWindow(button_, FALSE);
  }
  run_.RunSimulation();
  if (closedDuringRun_) {
    PostQuitMessage(0);
    return;
  }
  if (IsWindow(button_) != FALSE) {
    EnableWindow(button_, TRUE);
    SetFocus(button_);
  }
}

}  // namespace cv01
