/* drop_boxes: the CV01 demo's loop as a plain C program.
 *
 * A first box falls from 10.25 above the ground; every 55th frame another box
 * with a random rotation and length follows; each frame draws the scene,
 * presents it and advances the world by two steps of 0.02. The run ends after
 * FRAMES frames (0: no limit), when the window is closed or Escape is
 * pressed, or with the 2000th box.
 *
 *   drop_boxes [FRAMES]        (default 330)
 *
 * The engine writes its trace on standard output; this program reports the
 * frames counted on standard error, so `drop_boxes > /dev/null` shows only
 * those. Without a display the engine draws offscreen.
 */
#include <CorvaneEngine.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

enum { kFramesPerBox = 55, kLastBox = 2000 };

/* Uniform in [0, 1): 24 random bits, so the division is exact. */
static float Uniform(void) { return (float)(rand() >> 7) / 16777216.0f; }

/* Pending position, rotation and size, then one box from them. */
static int DropBox(void) {
  cvSetObjPos(0.1f, 0.1f, 10.25f);
  const float ax = Uniform(), ay = Uniform(), az = Uniform();
  cvSetObjRot(ax, ay, az, Uniform() * 360.0f);
  cvSetObjSize(Uniform(), 0.2f, 0.2f);
  return cvCreateObjEx(CV_SHAPE_BOX);
}

/* FRAMES: digits only, 0 to LONG_MAX. */
static int ParseFrames(const char* text, long* frames) {
  if (text[0] < '0' || text[0] > '9') return 0;
  char* end = NULL;
  errno = 0;
  *frames = strtol(text, &end, 10);
  return errno == 0 && *end == '\0';
}

int main(int argc, char** argv) {
  long frames = 330;
  if (argc > 2 || (argc == 2 && !ParseFrames(argv[1], &frames))) {
    fprintf(stderr, "usage: drop_boxes [FRAMES]   (FRAMES >= 0, 0 for no limit)\n");
    return 2;
  }
  srand(1);

  if (!InitCorvaneEngine()) {
    fprintf(stderr, "drop_boxes: the engine could not open its window\n");
    return 1;
  }
  cvInitPhysics();
  cvCreateGround();
  int boxes = DropBox() >= 0 ? 1 : 0;

  long frame = 0;
  while (!cvIsShutdown() && (frames == 0 || frame < frames)) {
    ++frame;
    cvBeginScene();
    cvDrawGround();
    if (frame % kFramesPerBox == 0) {
      if (DropBox() >= 0) ++boxes;
      fflush(stdout);
      fprintf(stderr, "frame %ld: %d boxes\n", frame, boxes);
      if (boxes == kLastBox) cvShutdown();
    }
    cvDrawObjs();
    cvRender();
    cvSimulationStep(0);
    cvSimulationStep(0);
  }
  cvShutdown();
  fflush(stdout);
  fprintf(stderr, "%ld frames, %d boxes\n", frame, boxes);
  return 0;
}
