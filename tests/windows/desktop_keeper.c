/* Keeps the Wine prefix's desktop up for a whole test pass: it opens one
 * hidden window (which starts the desktop process) and waits until the
 * pass stops Wine. Without it, the first window of each program waits for
 * a new desktop (about 10 s) and every closed window for the desktop to
 * settle (about 2 s). */
#include <windows.h>

int main(void) {
  HWND window = CreateWindowExA(0, "STATIC", "corvane desktop keeper", WS_OVERLAPPED, 0, 0, 1, 1, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
  if (window == NULL) return 1;
  for (;;) {
    MSG message;
    if (GetMessageA(&message, NULL, 0, 0) <= 0) return 0;
    DispatchMessageA(&message);
  }
}
