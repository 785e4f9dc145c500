/* Drives the engine as a caller would, for the end-to-end tests: opens the
 * window, spawns a scene, runs frames until the engine shuts down. After
 * drawing each frame it reads the back buffer and reports on standard error
 * how many pixels are lit yellow (for each of the first ten frames, then for
 * every tenth), so a test can see that objects draw.
 *
 *   engine_driver SCENE MAX_FRAMES [again]
 *   SCENE: boxes | spheres | mixed
 *   again: once the run has ended, a second run (InitCorvaneEngine and
 *   frames) in the same process.
 *
 * With DRIVER_TIMES=1 in the environment it also says when things happen,
 * in microseconds of the system's monotonic clock (CLOCK_MONOTONIC, the
 * clock of Python's time.monotonic): "driver: opening at T" right before
 * each InitCorvaneEngine, "driver: opened at T" after it, and "driver:
 * context changed in a render from T0 to T1" for each cvRender after which
 * another GL context (or none) is current, as after an F1 toggle.
 */
#include <GL/gl.h>
#include <GL/glx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "CorvaneEngine.h"

static int CountYellow(void) {
  static unsigned char pixels[640 * 480 * 4];
  int yellow = 0;
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  for (int i = 0; i < 640 * 480; ++i) {
    const unsigned char* p = pixels + 4 * i;
    if (p[0] > 120 && p[1] > 120 && p[2] < 60) ++yellow;
  }
  return yellow;
}

static long long Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static int times = 0;

static int OpenEngine(void) {
  if (times) fprintf(stderr, "driver: opening at %lld\n", Now());
  const int opened = InitCorvaneEngine();
  if (times) fprintf(stderr, "driver: opened at %lld\n", Now());
  return opened;
}

static void Render(void) {
  const GLXContext before = times ? glXGetCurrentContext() : NULL;
  const long long start = times ? Now() : 0;
  cvRender();
  if (times && glXGetCurrentContext() != before) {
    fprintf(stderr, "driver: context changed in a render from %lld to %lld\n", start, Now());
  }
}

int main(int argc, char** argv) {
  const char* timesVariable = getenv("DRIVER_TIMES");
  times = timesVariable != NULL && strcmp(timesVariable, "1") == 0;
  const char* scene = argc > 1 ? argv[1] : "boxes";
  const long maxFrames = argc > 2 ? atol(argv[2]) : 100000;

  const int runs = argc > 3 && strcmp(argv[3], "again") == 0 ? 2 : 1;
  int opened = OpenEngine();
  fprintf(stderr, "driver: window %d\n", opened);
  cvInitPhysics();
  cvCreateGround();
  for (int i = 0; i < 9; ++i) {
    const float x = (float)(i % 3) - 1.0f;
    const float y = (float)(i / 3) - 1.0f;
    int shape = CV_SHAPE_BOX;
    if (strcmp(scene, "spheres") == 0) shape = CV_SHAPE_SPHERE;
    if (strcmp(scene, "mixed") == 0) shape = i % 3;
    cvCreateObj(shape, x, y, 0.5f + 0.1f * (float)i, 0.0f, 0.0f, 1.0f, 0.3f * (float)i, 0.6f, 0.6f, 0.6f);
  }
  fflush(stdout);

  for (int run = 1; run <= runs; ++run) {
    if (run > 1) {
      opened = OpenEngine();
      fprintf(stderr, "driver: run %d window %d\n", run, opened);
    }
    long frame = 0;
    while (!cvIsShutdown() && frame < maxFrames) {
      cvBeginScene();
      cvDrawGround();
      cvDrawObjs();
      const int yellow = CountYellow();
      if (frame < 10 || frame % 10 == 0) fprintf(stderr, "driver: frame %ld yellow %d\n", frame, yellow);
      Render();
      cvSimulationStep(0);
      cvSimulationStep(0);
      ++frame;
    }
    fprintf(stderr, "driver: ended after %ld frames, shutdown %d\n", frame, cvIsShutdown());
    cvShutdown();
  }
  return 0;
}
