/* scene_picture: draws a fixed scene with the engine, headless, and writes
 * the frame as a PNG.
 *
 *   corvane_scene_picture OUTPUT.png
 *
 * Boxes, spheres and capsules fall onto the ground and are stepped until they
 * rest; then frames are drawn and, before cvRender presents the last one, the
 * back buffer is read with glReadPixels in the engine's own GL context.
 *
 *   corvane_scene_picture [--warm-up N] OUTPUT.png
 *
 * The engine places the light in the view of the previous frame, so the first
 * frame after the camera has moved is lit from where the camera stood before.
 * The picture is therefore taken after one warm-up frame (N, default 1): the
 * steady state that every later frame of the window shows. The program
 * always draws offscreen: it drops DISPLAY and WAYLAND_DISPLAY and answers the
 * fullscreen question No, so the picture does not depend on the desktop.
 */
#include <CorvaneEngine.h>
#include <GL/gl.h>
#include <png.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Simulated time before the picture: 30 s in steps of 0.02. */
enum { kSettleSteps = 1500 };

typedef struct {
  int shape;
  float x, y, z;
  float ax, ay, az, angle;
  float sx, sy, sz;
} Spawn;

/* A pile in the middle, a few loose shapes around it. */
static const Spawn kScene[] = {
    /* three boxes as a base, two on them, a long one across the top */
    {CV_SHAPE_BOX, -0.8f, 0.0f, 0.5f, 0, 0, 1, 0.0f, 0.7f, 0.7f, 0.7f},
    {CV_SHAPE_BOX, 0.0f, 0.0f, 0.5f, 0, 0, 1, 0.2f, 0.7f, 0.7f, 0.7f},
    {CV_SHAPE_BOX, 0.8f, 0.0f, 0.5f, 0, 0, 1, -0.2f, 0.7f, 0.7f, 0.7f},
    {CV_SHAPE_BOX, -0.4f, 0.05f, 1.4f, 0, 0, 1, 0.4f, 0.7f, 0.7f, 0.7f},
    {CV_SHAPE_BOX, 0.4f, -0.05f, 1.4f, 0, 0, 1, -0.3f, 0.7f, 0.7f, 0.7f},
    {CV_SHAPE_BOX, 0.0f, 0.0f, 2.4f, 0, 0, 1, 0.1f, 1.8f, 0.3f, 0.3f},
    /* a tilted slab and a thin plank beside the pile */
    {CV_SHAPE_BOX, -2.3f, 1.4f, 0.6f, 1, 0, 0, 0.5f, 1.0f, 0.8f, 0.25f},
    {CV_SHAPE_BOX, 1.6f, 1.6f, 0.4f, 0, 0, 1, 0.9f, 1.4f, 0.15f, 0.15f},
    /* spheres */
    {CV_SHAPE_SPHERE, 0.0f, 0.1f, 3.4f, 0, 0, 1, 0.0f, 0.6f, 0, 0},
    {CV_SHAPE_SPHERE, 2.0f, 1.0f, 1.0f, 0, 0, 1, 0.0f, 0.9f, 0, 0},
    {CV_SHAPE_SPHERE, -2.0f, -0.4f, 1.0f, 0, 0, 1, 0.0f, 0.5f, 0, 0},
    {CV_SHAPE_SPHERE, 0.9f, 2.4f, 0.6f, 0, 0, 1, 0.0f, 0.35f, 0, 0},
    /* capsules, lying and leaning */
    {CV_SHAPE_CAPSULE, 2.2f, -1.0f, 1.0f, 0, 1, 0, 1.5708f, 0.4f, 1.2f, 0},
    {CV_SHAPE_CAPSULE, -1.0f, 2.0f, 1.0f, 1, 0, 0, 1.5708f, 0.35f, 1.0f, 0},
    {CV_SHAPE_CAPSULE, -0.6f, 1.1f, 2.0f, 1, 1, 0, 1.2f, 0.3f, 0.9f, 0},
};

/* Where the camera stands and what it looks at. */
static const float kEye[3] = {0.0f, 6.8f, 3.0f};
static const float kLookAt[3] = {0.0f, 0.4f, 0.7f};

static int WritePng(const char* path, const unsigned char* rgb, int width, int height) {
  FILE* file = fopen(path, "wb");
  if (file == NULL) {
    perror(path);
    return 0;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (png == NULL || info == NULL || setjmp(png_jmpbuf(png))) {
    fprintf(stderr, "scene_picture: libpng could not write %s\n", path);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  /* GL's rows run bottom-up, PNG's top-down. */
  for (int row = height - 1; row >= 0; --row) {
    png_write_row(png, rgb + (size_t)row * (size_t)width * 3u);
  }
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return fclose(file) == 0;
}

/* One frame: light, clear, camera; the ground; the objects. */
static void DrawFrame(void) {
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
}

int main(int argc, char** argv) {
  int warmUpFrames = 1;
  const char* output = NULL;
  if (argc == 4 && strcmp(argv[1], "--warm-up") == 0) {
    char* end = NULL;
    const long frames = strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || frames < 0 || frames > 100) {
      fprintf(stderr, "corvane_scene_picture: --warm-up takes a number of frames, 0 to 100\n");
      return 2;
    }
    warmUpFrames = (int)frames;
    output = argv[3];
  } else if (argc == 2) {
    output = argv[1];
  } else {
    fprintf(stderr, "usage: corvane_scene_picture [--warm-up N] OUTPUT.png\n");
    return 2;
  }
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("CORVANE_DIALOG_ANSWER", "no", 1);

  if (!InitCorvaneEngine()) {
    fprintf(stderr, "scene_picture: the engine could not open its window\n");
    return 1;
  }
  cvInitPhysics();
  cvCreateGround();
  for (size_t i = 0; i < sizeof kScene / sizeof kScene[0]; ++i) {
    const Spawn* s = &kScene[i];
    if (cvCreateObj(s->shape, s->x, s->y, s->z, s->ax, s->ay, s->az, s->angle, s->sx, s->sy, s->sz) < 0) {
      fprintf(stderr, "scene_picture: spawn %zu refused\n", i);
      return 1;
    }
  }
  for (int step = 0; step < kSettleSteps; ++step) cvSimulationStep(0);

  cvSetCameraPos(kEye[0], kEye[1], kEye[2]);
  cvSetCameraLookAt(kLookAt[0], kLookAt[1], kLookAt[2]);
  /* Warm-up frames, presented as in the window; nothing moves in between. */
  for (int frame = 0; frame < warmUpFrames; ++frame) {
    DrawFrame();
    cvRender();
  }
  DrawFrame();
  glFinish();

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int width = viewport[2], height = viewport[3];
  unsigned char* rgb = width > 0 && height > 0 ? malloc((size_t)width * (size_t)height * 3u) : NULL;
  if (rgb == NULL) {
    fprintf(stderr, "scene_picture: no frame to read (%dx%d)\n", width, height);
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
    fprintf(stderr, "scene_picture: glReadPixels failed (GL error 0x%x)\n", error);
    free(rgb);
    return 1;
  }

  const int written = WritePng(output, rgb, width, height);
  free(rgb);
  if (!written) return 1;
  fprintf(stderr, "scene_picture: wrote %s (%dx%d)\n", output, width, height);
  return 0;
}
