// A long run through the library's exports, as a caller's frame loop makes
// it: a few boxes resting on the ground, and every frame begin, ground,
// objects, present and steps. The resident size is read after a warm-up and
// then every few hundred frames; the run fails when it grew by more than the
// allowed amount, or when the frames drew nothing.
//
//   corvane_memory_run FRAMES WARMUP_FRAMES ALLOWED_GROWTH_KIB [OBJECTS [STEPS_PER_FRAME]]
//
// It prints one line per reading ("frame N rss KIB") and a closing verdict.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CorvaneEngine.h"
#include "ProcessStatus.h"

namespace {

// Pixels of the frame that are lit yellow (red and green high, blue low).
int YellowPixels() {
  std::vector<unsigned char> pixels(640 * 480 * 4);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  int yellow = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] > 120 && pixels[i + 1] > 120 && pixels[i + 2] < 60) ++yellow;
  }
  return yellow;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s FRAMES WARMUP_FRAMES ALLOWED_GROWTH_KIB [OBJECTS [STEPS_PER_FRAME]]\n", argv[0]);
    return 2;
  }
  const long frames = std::atol(argv[1]);
  const long warmup = std::atol(argv[2]);
  const long allowedKib = std::atol(argv[3]);
  const int objects = argc > 4 ? std::atoi(argv[4]) : 6;
  const int steps = argc > 5 ? std::atoi(argv[5]) : 1;
  constexpr long kReadEvery = 500;

  if (InitCorvaneEngine() != 1) {
    std::printf("FAIL: the window did not open\n");
    return 1;
  }
  cvInitPhysics();
  cvCreateGround();
  int side = 1;
  while (side * side < objects) ++side;
  for (int i = 0; i < objects; ++i) {
    const float x = 1.5f * static_cast<float>(i % side - side / 2);
    const float y = 1.5f * static_cast<float>(i / side - side / 2);
    cvCreateObj(CV_SHAPE_BOX, x, y, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
  }

  long warmKib = -1;
  long highestKib = -1;
  long highestAt = 0;
  int yellow = 0;
  for (long frame = 1; frame <= frames && cvIsShutdown() == 0; ++frame) {
    cvBeginScene();
    cvDrawGround();
    cvDrawObjs();
    if (frame == frames) yellow = YellowPixels();
    cvRender();
    for (int s = 0; s < steps; ++s) cvSimulationStep(0);
    if (frame == warmup || (frame > warmup && frame % kReadEvery == 0)) {
      const long kib = corvane::testing::ProcessStatusKib("VmRSS");
      std::printf("frame %ld rss %ld\n", frame, kib);
      if (frame == warmup) warmKib = kib;
      if (kib > highestKib) {
        highestKib = kib;
        highestAt = frame;
      }
    }
  }
  const int shutdown = cvIsShutdown();
  cvShutdown();

  bool ok = true;
  if (shutdown != 0 || warmKib < 0) {
    std::printf("FAIL: the run ended early\n");
    ok = false;
  }
  if (yellow == 0) {
    std::printf("FAIL: the last frame shows no lit object\n");
    ok = false;
  }
  const long growth = highestKib - warmKib;
  std::printf("%s: %ld KiB after %ld frames, at most %ld KiB later (frame %ld): grew %ld KiB, allowed %ld\n",
              ok && growth <= allowedKib ? "ok" : "FAIL", warmKib, warmup, highestKib, highestAt, growth, allowedKib);
  return ok && growth <= allowedKib ? 0 : 1;
}
