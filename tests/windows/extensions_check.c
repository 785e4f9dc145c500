/* The extensions of CorvaneEngine.dll from a Windows program, in the engine's
 * own window: a sphere dropped in the air falls as the world's integrator
 * says, a pushed box moves as F/m says, every object is read at once, the
 * frame being drawn is read back and saved as a PNG, a refusal is kept with
 * its line, and bad buffers are refused without a write. Exit 0 when all
 * hold; one line per fault otherwise. Message boxes are answered No. */
#include <CorvaneEngine.h>
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

/* Runs one scene in a fixed order: two bodies are created and stepped 60 times, their state is
   queried, and only then is a frame drawn, read and saved between cvBeginScene and cvRender. Once
   the window is open, every check goes through Expect, which adds to this count, and the exit code
   is taken from it at the end. */
static int faults = 0;

/* A failed check does not stop the run, so one run can report several faults. */
static void Expect(int holds, const char* what) {
  if (!holds) {
    printf("FAIL: %s\n", what);
    ++faults;
  }
}

int main(void) {
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", "no");
  if (!InitCorvaneEngine()) {
    printf("FAIL: the engine could not open its window\n");
    return 1;
  }
  cvInitPhysics();
  Expect(cvGetObjCount() == 0, "an empty table counts 0");
  const int sphere = cvCreateObj(CV_SHAPE_SPHERE, 0.0f, 0.0f, 50.0f, 0, 0, 1, 0, 1.0f, 0, 0);
  cvSetDensity(0.5f);
  /* Density 0.5 times the volume 2 * 2 * 2 gives the mass 4, so a force of 6 accelerates the box
     by 1.5. */
  const int box = cvCreateObj(CV_SHAPE_BOX, 10.0f, 0.0f, 50.0f, 0, 0, 1, 0, 2.0f, 2.0f, 2.0f); /* mass 4 */
  Expect(cvGetObjCount() == 2 && cvGetObjShape(sphere) == CV_SHAPE_SPHERE && cvGetObjShape(box) == CV_SHAPE_BOX &&
             cvGetObjShape(2) == CV_NO_OBJECT,
         "count and shapes");
  const int steps = 60;
  for (int n = 0; n < steps; ++n) {
    /* The force is added again before each step; the expected path is that of a constant 6, not of
       a growing sum. */
    cvAddForce(box, 6.0f, 0.0f, 0.0f);
    cvSimulationStep(0);
  }
  float pose[7], velocity[6];
  const double g = 1.5, dt = 0.02;
  /* Speed is updated before position, so step k falls k * g * dt * dt: 1.5 * 0.0004 * 1830 =
     1.098, height 48.902. Moving first would give 1770 in place of 1830, a difference of 0.036
     that the tolerance catches. */
  Expect(cvGetObjPose(sphere, pose) == 1 && fabs(pose[2] - (50.0 - g * dt * dt * steps * (steps + 1) / 2)) < 1e-3,
         "the sphere's height follows the fall");
  Expect(cvGetObjVelocity(sphere, velocity) == 1 && fabs(velocity[2] + g * dt * steps) < 1e-4,
         "the sphere's speed follows the fall");
  Expect(cvGetObjPose(box, pose) == 1 && fabs(pose[0] - (10.0 + 1.5 * dt * dt * steps * (steps + 1) / 2)) < 1e-3,
         "the pushed box moves as F/m says");
  CvObjRecord records[3];
  memset(records, 0x5A, sizeof records);
  /* pose still holds the box from the query above, and no step lies between, so exact equality is
     right. The third record must keep its 0x5A fill. */
  Expect(cvGetAllPoses(records, 3) == 2 && records[1].slot == box && records[1].position[0] == pose[0] &&
             records[0].shape == CV_SHAPE_SPHERE && records[2].slot == 0x5A5A5A5A,
         "every object at once, nothing written past");
  Expect(cvGetAllPoses(records, 1) == -1 && cvGetAllPoses(NULL, 5) == -1, "too small or null record buffers refused");
  Expect(cvGetObjPose(7, pose) == 0 && cvGetObjPose(0, NULL) == 0, "an empty slot or a null buffer refused");

  char line[200];
  /* Only the difference counts, since earlier checks may have been refused too. */
  const int refusals = cvGetRefusalCount();
  Expect(cvGetObjShape(-3) == CV_REFUSED_QUERY && cvGetRefusalCount() == refusals + 1, "a refusal is counted");
  cvGetLastRefusal(line, sizeof line);
  Expect(strcmp(line, "cvGetObjShape: refused: index -3 is outside 0..9999") == 0, "the refusal's line is kept");

  const int width = cvGetFrameWidth(), height = cvGetFrameHeight();
  Expect(width == 640 && height == 480, "the frame is 640x480");
  /* One byte more than the 921600 of the frame, as a guard against overruns. */
  static unsigned char pixels[640 * 480 * 3 + 1];
  cvSetCameraPos(0.0f, 20.0f, 55.0f);
  cvSetCameraLookAt(5.0f, 0.0f, 47.0f);
  Expect(cvSetCameraUp(0.0f, 0.0f, 1.0f) == 1 && cvSetCameraUp(0.0f, 0.0f, 0.0f) == 0, "the up vector");
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
  pixels[sizeof pixels - 1] = 0xEE;
  Expect(cvReadFrame(pixels, (int)sizeof pixels - 2) == 0, "a buffer one byte short refused");
  Expect(cvReadFrame(pixels, (int)sizeof pixels) == 640 * 480 * 3 && pixels[sizeof pixels - 1] == 0xEE,
         "the frame read, nothing written past");
  int yellow = 0;
  for (int i = 0; i < 640 * 480 * 3; i += 3) yellow += pixels[i] > 100 && pixels[i + 1] > 100 && pixels[i + 2] < 30;
  Expect(yellow > 50 && pixels[2] > 60 && pixels[0] < 8, "the frame shows the sky and the yellow objects");
  Expect(cvSaveFrame("extensions_check.png") == 1, "the frame saved");
  Expect(cvSaveFrame("extensions_check.png") == 1, "the frame saved again over the file");
  Expect(cvSaveFrame(".") == 0 && cvSaveFrame("NUL") == 0, "a folder and a device refused, not written");
  cvRender();
  Expect(cvReadFrame(pixels, (int)sizeof pixels) == 0, "no frame to read after cvRender");
  cvShutdown();

  /* Binary mode matters: text mode would alter the CR LF and stop at the 0x1A in the signature. */
  FILE* png = fopen("extensions_check.png", "rb");
  unsigned char head[24] = {0};
  const size_t got = png != NULL ? fread(head, 1, sizeof head, png) : 0;
  if (png != NULL) fclose(png);
  remove("extensions_check.png");
  /* Width and height are big-endian at bytes 16 and 20: 0x0280 is 640, 0x01E0 is 480. */
  Expect(got == sizeof head && memcmp(head, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) == 0 && head[18] == 0x02 &&
             head[19] == 0x80 && head[22] == 0x01 && head[23] == 0xE0,
         "the PNG file starts with its signature and a 640x480 header");
  printf("extensions_check: %s\n", faults == 0 ? "passed" : "FAILED");
  return faults == 0 ? 0 : 1;
}
