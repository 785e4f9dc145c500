// A small X11 tool for the end-to-end test of CV01:
//   WindowProbe ppm <window-id> <file>  writes the window's image as PPM
//   WindowProbe close <window-id>       asks the window to close, as a
//                                       window manager's close button does
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Pixels are stored row by row from the top, so (x, y) is at y * width + x.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned long> rgb;  // 0xRRGGBB per pixel
};

// Position of the mask's lowest set bit: 0x00FF00 gives 8. The test for zero keeps an empty mask
// from looping forever.
int ChannelShift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1UL) == 0) {
    mask >>= 1U;
    ++shift;
  }
  return shift;
}

// Scales a channel of any width to 0..255. With mask 0xF800 the maximum is 31, so a value of 16
// becomes 16 * 255 / 31 = 131. An empty mask gives 0 instead of a division by zero.
unsigned long Channel(unsigned long pixel, unsigned long mask) {
  const unsigned long value = (pixel & mask) >> ChannelShift(mask);
  const unsigned long maximum = mask >> ChannelShift(mask);
  return maximum == 0 ? 0 : value * 255UL / maximum;
}

// The image is filled only once both X requests have succeeded; on false it is unchanged.
bool Grab(Display* display, Window window, Image& image) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return false;
  }
  XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (shot == nullptr) {
    return false;
  }
  image.width = attributes.width;
  image.height = attributes.height;
  image.rgb.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      image.rgb.push_back((Channel(pixel, shot->red_mask) << 16U) | (Channel(pixel, shot->green_mask) << 8U) |
                          Channel(pixel, shot->blue_mask));
    }
  }
  // Frees the pixel data along with the XImage structure.
  XDestroyImage(shot);
  return true;
}

int WritePpm(Display* display, Window window, const char* path) {
  Image image;
  if (!Grab(display, window, image)) {
    std::fprintf(stderr, "WindowProbe: cannot read window 0x%lx\n", window);
    return 1;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    return 1;
  }
  // Binary PPM: a text header with a maximum of 255, then three bytes per pixel without
  // separators.
  std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
  for (unsigned long colour : image.rgb) {
    // The casts keep the low eight bits, so 0x123456 is written as 12 34 56.
    const unsigned char bytes[3] = {static_cast<unsigned char>(colour >> 16U), static_cast<unsigned char>(colour >> 8U),
                                    static_cast<unsigned char>(colour)};
    std::fwrite(bytes, 1, 3, file);
  }
  std::fclose(file);
  return 0;
}

// Sends the window a WM_DELETE_WINDOW message, which its program may act on or ignore. The result
// 0 means that the request was sent, not that the window has closed.
int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes the data a list of longs, matching the use of data.l below.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Flushes the queued event and waits until the server has processed it.
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: WindowProbe ppm|close <window-id> [file]\n");
    return 2;
  }
  const std::string command = argv[1];
  // Base 0 accepts both decimal ids and hexadecimal ones with 0x.
  const Window window = std::strtoul(argv[2], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "WindowProbe: no display\n");
    return 2;
  }
  // Stays 2, as for wrong usage, when the command is unknown or ppm lacks its file name; 1 means
  // that ppm itself failed.
  int status = 2;
  if (command == "ppm" && argc >= 4) {
    status = WritePpm(display, window, argv[3]);
  } else if (command == "close") {
    status = Close(display, window);
  }
  XCloseDisplay(display);
  return status;
}
