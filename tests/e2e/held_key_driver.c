/* Runs the engine as a caller does, with a slow frame loop: each frame
 * waits FRAME_MS milliseconds before cvRender (a big pile, a software GL or
 * a slow machine), for the held-key test. It writes on standard output
 * "driver: frame 1" once the first frame is done and, at the end,
 * "driver: shut down after N frames" (or "driver: frames ran out"). The
 * fullscreen question is answered by CORVANE_DIALOG_ANSWER.
 *
 *   held_key_driver FRAME_MS MAX_FRAMES
 */
#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
static void Wait(long ms) { Sleep((DWORD)ms); }
#else
#include <time.h>
static void Wait(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, NULL);
}
#endif

#include "CorvaneEngine.h"

int main(int argc, char** argv) {
  const long frameMs = argc > 1 ? atol(argv[1]) : 250;
  const long maxFrames = argc > 2 ? atol(argv[2]) : 400;
  if (InitCorvaneEngine() != 1) {
    printf("driver: no window\n");
    return 1;
  }
  cvInitPhysics();
  cvCreateGround();
  cvCreateObj(0, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.6f, 0.6f, 0.6f);
  long frame = 0;
  while (!cvIsShutdown() && frame < maxFrames) {
    cvBeginScene();
    cvDrawGround();
    cvDrawObjs();
    Wait(frameMs);
    cvRender();
    cvSimulationStep(0);
    ++frame;
    if (frame == 1) {
      printf("driver: frame 1\n");
      fflush(stdout);
    }
  }
  if (cvIsShutdown()) {
    printf("driver: shut down after %ld frames\n", frame);
  } else {
    printf("driver: frames ran out\n");
  }
  fflush(stdout);
  cvShutdown();
  return 0;
}
