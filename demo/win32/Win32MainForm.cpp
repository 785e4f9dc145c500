/*
 * Puts up a window with one button and runs a simulation inside that button's click handler. Show
 * creates both windows and must succeed before RunMessageLoop; FormProc then finds the object
 * belonging to the window and passes its messages to Handle. RunFromButton does not return until
 * the run ends, so Handle can be entered again meanwhile, and a close in that time is carried by
 * closedDuringRun_. Sizes are kept for 96 DPI and converted through dpi_, which Show and
 * WM_DPICHANGED set before the button is placed.
 */
#include "Win32MainForm.h"

#include "FormLayout.h"

namespace cv01 {
namespace {

constexpr const char* kFormClass = "CV01Form1";
constexpr int kButtonId = 1;
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW;
constexpr int kLayoutDpi = 96;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

}  // namespace

Win32MainForm::Win32MainForm(DemoRun& run) : run_(run) {}

Win32MainForm::~Win32MainForm() {
  // font_ holds only a font made by PlaceButton, not the stock font, so it is this object's to
  // delete.
  if (font_ != nullptr) {
    DeleteObject(font_);
  }
}

// MulDiv rounds to the nearest integer: at 144 DPI a width of 97 gives 145.5 and becomes 146.
int Win32MainForm::Scaled(int pixels) const { return MulDiv(pixels, dpi_, kLayoutDpi); }

void Win32MainForm::PlaceButton() {
  MoveWindow(button_, Scaled(kButtonLeft), Scaled(kButtonTop), Scaled(kButtonWidth), Scaled(kButtonHeight), TRUE);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HFONT previous = font_;
  font_ = nullptr;
  if (dpi_ != kLayoutDpi) {
    LOGFONTA description{};
    GetObjectA(font, sizeof description, &description);
    // A negative lfHeight asks for a character height; scaling keeps the sign and so the meaning.
    description.lfHeight = Scaled(description.lfHeight);
    font_ = CreateFontIndirectA(&description);
    // If no font can be made, the button gets the unscaled stock font and font_ stays null.
    if (font_ != nullptr) {
      font = font_;
    }
  }
  SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // The old font is deleted only after the button has the new one, since the button goes on using
  // the handle it was given.
  if (previous != nullptr) {
    DeleteObject(previous);
  }
}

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

  // The DPI of the primary monitor, where the form opens.
  HDC screen = GetDC(nullptr);
  dpi_ = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : kLayoutDpi;
  if (screen != nullptr) {
    ReleaseDC(nullptr, screen);
  }
  if (dpi_ <= 0) {
    dpi_ = kLayoutDpi;
  }
  RECT outer{0, 0, Scaled(kFormWidth), Scaled(kFormHeight)};
  // Grows the client area by the frame and caption; left and top turn negative, so the window size
  // is taken from differences.
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
  form_ = CreateWindowExA(0, kFormClass, kFormCaption, kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, this);
  if (form_ == nullptr) {
    return false;
  }
  button_ = CreateWindowExA(0, "BUTTON", kButtonCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            Scaled(kButtonLeft), Scaled(kButtonTop), Scaled(kButtonWidth), Scaled(kButtonHeight), form_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
  if (button_ == nullptr) {
    return false;
  }
  PlaceButton();
  ShowWindow(form_, showCommand);
  UpdateWindow(form_);
  SetFocus(button_);
  return true;
}

int Win32MainForm::RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Handles keyboard use of the button, such as Tab and Space; a message handled here must not
    // be dispatched again.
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
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the object.
  if (form == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // CreateWindowExA has not returned yet while the creation messages come in, and Handle already
  // needs the window for DefWindowProcA.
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
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the system suggests the form's
      // new outer rectangle; the button follows.
      dpi_ = LOWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(form_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      PlaceButton();
      return 0;
    }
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
  // A close during this call destroys the form and button, so both are checked again afterwards.
  run_.RunSimulation();
  // Posts the quit that WM_DESTROY held back; RunMessageLoop receives it once this handler
  // returns.
  if (closedDuringRun_) {
    PostQuitMessage(0);
    return;
  }
  if (IsWindow(button_) != FALSE) {
    EnableWindow(button_, TRUE);
    // Disabling the button took the keyboard focus from it, so it is given back for the next
    // press.
    SetFocus(button_);
  }
}

}  // namespace cv01
