/* Runs the engine as a caller does and watches the GL state across F1
 * toggles, for the end-to-end toggle test: after each frame's drawing and
 * after each cvRender (which may have re-opened the window with a new GL
 * context) it reads glGetError. Writes on standard error one line for each
 * GL context it meets ("driver: context N") and,
 * at the end, "driver: gl errors E after F frames, shutdown S".
 *
 *   toggle_driver MAX_FRAMES
 */
#include <GL/glx.h>
#include <stdio.h>
#include <stdlib.h>

#include "CorvaneEngine.h"

static long CountGlErrors(void) {
  long errors = 0;
  /* A context-less call returns GL_NO_ERROR; a context has a bounded queue. */
  for (int i = 0; i < 16; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    fprintf(stderr, "driver: gl error 0x%x\n", (unsigned)error);
    ++errors;
  }
  return errors;
}

int main(int argc, char** argv) {
  const long maxFrames = argc > 1 ? atol(argv[1]) : 100000;
  fprintf(stderr, "driver: window %d\n", InitCorvaneEngine());
  cvInitPhysics();
  cvCreateGround();
  for (int i = 0; i < 6; ++i) {
    cvCreateObj(i % 3, (float)(i % 3) - 1.0f, (float)(i / 3), 0.5f + 0.3f * (float)i, 0.0f, 0.0f, 1.0f, 0.2f * (float)i,
                0.6f, 0.6f, 0.6f);
  }

  long frame = 0;
  long errors = 0;
  long contexts = 0;
  while (!cvIsShutdown() && frame < maxFrames) {
    cvBeginScene();
    cvDrawGround();
    cvDrawObjs();
    errors += CountGlErrors();
    cvRender();
    errors += CountGlErrors();
    /* A new context starts from the defaults: the driver marks each one it
     * meets with a pack alignment of 2, which the engine never sets. */
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (glXGetCurrentContext() != NULL && alignment != 2) {
      glPixelStorei(GL_PACK_ALIGNMENT, 2);
      ++contexts;
      fprintf(stderr, "driver: context %ld\n", contexts);
    }
    cvSimulationStep(0);
    cvSimulationStep(0);
    ++frame;
  }
  fprintf(stderr, "driver: gl errors %ld after %ld frames, shutdown %d\n", errors, frame, cvIsShutdown());
  cvShutdown();
  return 0;
}
