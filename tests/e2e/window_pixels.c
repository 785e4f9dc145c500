/* Writes the pixels an X11 window shows to standard output as RGB bytes, top
 * row first (XGetImage of the whole window):   window_pixels WINDOW_ID
 * Standard error gets "WIDTHxHEIGHT". */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  const unsigned long bits = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return (unsigned)(value * 255u / bits);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 2;
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image =
      XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height, AllPlanes, ZPixmap);
  if (image == NULL) return 1;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      putchar((int)Channel(pixel, image->red_mask));
      putchar((int)Channel(pixel, image->green_mask));
      putchar((int)Channel(pixel, image->blue_mask));
    }
  }
  fprintf(stderr, "%dx%d\n", attributes.width, attributes.height);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
