/* Draws a fixed scene and reads its frame back through the engine:
 *
 *   frame_capture_driver RAW PNG
 *
 * writes the frame of cvReadFrame (RGB, top row first) to RAW and the PNG of
 * cvSaveFrame to PNG, presents that frame with cvRender, then says "shown"
 * on standard error and waits for a line on standard input before it shuts
 * the engine down, so that a test can read the window's pixels meanwhile.
 * With a display the frame is the window's; without one, the offscreen one. */
#include <CorvaneEngine.h>

#include <stdio.h>
#include <stdlib.h>

static void DrawScene(void) {
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: frame_capture_driver RAW PNG\n");
    return 2;
  }
  if (!InitCorvaneEngine()) return 1;
  cvInitPhysics();
  cvCreateGround();
  cvSetCameraPos(0.0f, 7.0f, 3.0f);
  cvSetCameraLookAt(0.0f, 0.0f, 0.8f);
  cvCreateObj(CV_SHAPE_BOX, -1.5f, 0.0f, 0.5f, 0, 0, 1, 0.4f, 1.0f, 1.0f, 1.0f);
  cvCreateObj(CV_SHAPE_SPHERE, 0.5f, 0.5f, 0.6f, 0, 0, 1, 0, 1.2f, 0, 0);
  cvCreateObj(CV_SHAPE_CAPSULE, 2.0f, -0.5f, 1.5f, 1, 0, 0, 1.2f, 0.6f, 1.0f, 0);
  for (int i = 0; i < 50; ++i) cvSimulationStep(0);
  /* The same frame a few times, so that the window has shown one before. */
  for (int i = 0; i < 3; ++i) {
    DrawScene();
    cvRender();
  }
  DrawScene();
  const int width = cvGetFrameWidth(), height = cvGetFrameHeight();
  const int bytes = width * height * 3;
  unsigned char* pixels = malloc((size_t)bytes);
  if (pixels == NULL || cvReadFrame(pixels, bytes) != bytes || !cvSaveFrame(argv[2])) return 1;
  cvRender();
  FILE* raw = fopen(argv[1], "wb");
  if (raw == NULL || fwrite(pixels, 1, (size_t)bytes, raw) != (size_t)bytes || fclose(raw) != 0) return 1;
  free(pixels);
  fprintf(stderr, "shown %dx%d\n", width, height);
  fflush(stderr);
  char line[16];
  if (fgets(line, sizeof line, stdin) == NULL) { /* the test is gone: end all the same */
  }
  cvShutdown();
  return 0;
}
