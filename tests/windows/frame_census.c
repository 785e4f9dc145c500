/* Draws one frame of a settled scene with CorvaneEngine.dll in its own
 * window, reads the back buffer before cvRender presents it and counts its
 * pixels by colour: the clear colour (0, 0, 0.3), the ground (0.1, 0.3, 0.3),
 * the shadows (65 % of the ground) and the yellow objects in any shade of
 * the light. Exit 0 when every class is there in a plausible share and
 * nothing else is. Message boxes are answered from CORVANE_DIALOG_ANSWER. */
#include <CorvaneEngine.h>
#include <GL/gl.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kSettleSteps = 1500 };

static int ColourClass(const unsigned char* p) {
  const int r = p[0], g = p[1], b = p[2];
  if (r < 8 && g < 8 && b >= 60 && b <= 95) return 0;                     /* background */
  if (abs(r - 26) <= 6 && abs(g - 76) <= 8 && abs(b - 76) <= 8) return 1; /* ground */
  if (abs(r - 17) <= 5 && abs(g - 50) <= 6 && abs(b - 50) <= 6) return 2; /* shadow */
  if (r >= 40 && g >= 40 && abs(r - g) <= 12 && b <= 20) return 3;        /* object */
  return 4;
}

int main(int argc, char** argv) {
  /* "fullscreen": answer Yes and expect the 640x480 mode to be set (a Wine
   * virtual desktop sets it; a plain X server refuses it), so that the
   * window is a borderless popup. Otherwise answer No: a framed window. */
  const int fullscreen = argc > 1 && strcmp(argv[1], "fullscreen") == 0;
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", fullscreen ? "yes" : "no");
  if (!InitCorvaneEngine()) {
    printf("FAIL: the engine could not open its window\n");
    return 1;
  }
  HWND window = FindWindowA("OpenGL", "CorvaneEngine beta by Velisar");
  const LONG style = window != NULL ? GetWindowLongA(window, GWL_STYLE) : 0;
  const int popup = (style & WS_POPUP) != 0;
  if (window == NULL || popup != fullscreen) {
    printf("FAIL: the render window is %s, wanted %s\n",
           window == NULL ? "missing"
           : popup        ? "a popup"
                          : "framed",
           fullscreen ? "a popup" : "framed");
    cvShutdown();
    return 1;
  }
  cvInitPhysics();
  cvCreateGround();
  cvCreateObj(CV_SHAPE_BOX, -0.8f, 0.0f, 0.5f, 0, 0, 1, 0.0f, 0.7f, 0.7f, 0.7f);
  cvCreateObj(CV_SHAPE_BOX, 0.8f, 0.0f, 0.5f, 0, 0, 1, -0.2f, 0.7f, 0.7f, 0.7f);
  cvCreateObj(CV_SHAPE_BOX, 0.0f, 0.0f, 2.4f, 0, 0, 1, 0.1f, 1.8f, 0.3f, 0.3f);
  cvCreateObj(CV_SHAPE_SPHERE, 2.0f, 1.0f, 1.0f, 0, 0, 1, 0.0f, 0.9f, 0, 0);
  cvCreateObj(CV_SHAPE_CAPSULE, -1.0f, 2.0f, 1.0f, 1, 0, 0, 1.5708f, 0.35f, 1.0f, 0);
  for (int step = 0; step < kSettleSteps; ++step) cvSimulationStep(0);

  cvSetCameraPos(0.0f, 6.8f, 3.0f);
  cvSetCameraLookAt(0.0f, 0.4f, 0.7f);
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
  glFinish();

  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int width = viewport[2], height = viewport[3];
  unsigned char* rgb = width > 0 && height > 0 ? malloc((size_t)width * (size_t)height * 3u) : NULL;
  if (rgb == NULL) {
    printf("FAIL: no frame to read (%dx%d)\n", width, height);
    return 1;
  }
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  const GLenum error = glGetError();
  cvRender();
  cvShutdown();
  fflush(stdout);
  if (error != GL_NO_ERROR) {
    printf("FAIL: glReadPixels failed (GL error 0x%x)\n", error);
    return 1;
  }

  long counts[5] = {0, 0, 0, 0, 0};
  int topRowBackground = 1;
  int objectMin = 255, objectMax = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = rgb + ((size_t)y * (size_t)width + (size_t)x) * 3u;
      const int c = ColourClass(p);
      counts[c]++;
      if (y == height - 1 && c != 0) topRowBackground = 0; /* GL's last row is the top */
      if (c == 3) {
        if (p[0] < objectMin) objectMin = p[0];
        if (p[0] > objectMax) objectMax = p[0];
      }
    }
  }
  const double total = (double)width * (double)height;
  printf("\nframe %dx%d: background %.3f ground %.3f shadow %.3f object %.3f other %.4f (object shades %d..%d)\n",
         width, height, counts[0] / total, counts[1] / total, counts[2] / total, counts[3] / total, counts[4] / total,
         objectMin, objectMax);
  int faults = 0;
  if (width != 640 || height != 480) {
    printf("FAIL: the frame is not 640x480\n");
    ++faults;
  }
  if (counts[4] / total >= 0.01) {
    printf("FAIL: unexpected colours\n");
    ++faults;
  }
  if (counts[0] / total <= 0.03) {
    printf("FAIL: too little background\n");
    ++faults;
  }
  if (counts[1] / total <= 0.30) {
    printf("FAIL: too little ground\n");
    ++faults;
  }
  if (counts[2] / total <= 0.002) {
    printf("FAIL: too little shadow\n");
    ++faults;
  }
  if (counts[3] / total <= 0.01) {
    printf("FAIL: too little of the objects\n");
    ++faults;
  }
  if (!topRowBackground) {
    printf("FAIL: the top row is not all background\n");
    ++faults;
  }
  if (counts[3] > 0 && objectMax - objectMin < 40) {
    printf("FAIL: the objects are not lit\n");
    ++faults;
  }
  printf("frame_census: %s\n", faults == 0 ? "passed" : "FAILED");
  free(rgb);
  return faults == 0 ? 0 : 1;
}
