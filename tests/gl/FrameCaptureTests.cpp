// Reading the frame back (cvReadFrame, cvSaveFrame) on a real OpenGL: the
// bytes are the pixels the GL drew, top row first, the PNG file holds the
// same, and a call outside a frame or with a buffer too small is refused
// without writing.
#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFrameTest.h"
#include "GlProbe.h"
#include "core/EngineState.h"
#include "window/RenderWindow.h"

namespace corvane::gltest {
namespace {

constexpr int kBytes = HeadlessGl::kWidth * HeadlessGl::kHeight * 3;

class FrameCapture : public EngineFrameTest {
 protected:
  void SetUp() override {
    EngineFrameTest::SetUp();
    Engine().frame.camera.eye = corvane::Vec3{0.0f, 6.0f, 2.0f};  // the start-up camera
    // A frame is read only while a window's context is there.
    Engine().window.renderContext = 1;
  }
  void TearDown() override {
    Engine().window.renderContext = platform::kNone;
    EngineFrameTest::TearDown();
  }
  // The colour buffer as RGB, top row first.
  static std::vector<unsigned char> GlPixelsTopDown() {
    const std::vector<GLubyte> rgba = ReadFrame();
    std::vector<unsigned char> rgb(kBytes);
    for (int y = 0; y < HeadlessGl::kHeight; ++y) {
      for (int x = 0; x < HeadlessGl::kWidth; ++x) {
        const std::size_t from = (static_cast<std::size_t>(HeadlessGl::kHeight - 1 - y) * HeadlessGl::kWidth + x) * 4;
        const std::size_t to = (static_cast<std::size_t>(y) * HeadlessGl::kWidth + x) * 3;
        for (int c = 0; c < 3; ++c) rgb[to + c] = rgba[from + c];
      }
    }
    return rgb;
  }
};

TEST_F(FrameCapture, TheFrameIsThePixelsDrawnTopRowFirst) {
  EXPECT_EQ(cvGetFrameWidth(), HeadlessGl::kWidth);
  EXPECT_EQ(cvGetFrameHeight(), HeadlessGl::kHeight);
  DrawEngineFrame();
  std::vector<unsigned char> frame(kBytes + 16, 0xEE);
  ASSERT_EQ(cvReadFrame(frame.data(), kBytes + 16), kBytes);
  const std::vector<unsigned char> drawn = GlPixelsTopDown();
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), frame.begin()));
  for (int i = kBytes; i < kBytes + 16; ++i) EXPECT_EQ(frame[i], 0xEE) << "written past the frame at " << i;
  // The top row is the dark blue sky, the bottom row the teal ground.
  EXPECT_TRUE(Near(Rgb{frame[0], frame[1], frame[2]}, 0.0, 0.0, 0.3));
  const std::size_t last = kBytes - 3;
  EXPECT_TRUE(Near(Rgb{frame[last], frame[last + 1], frame[last + 2]}, 0.1, 0.3, 0.3));
  // The GL's own pixel-store state is left as it was.
  GLint alignment = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4);
}

TEST_F(FrameCapture, ThePngFileHoldsTheSamePixels) {
  DrawEngineFrame();
  std::vector<unsigned char> frame(kBytes);
  ASSERT_EQ(cvReadFrame(frame.data(), kBytes), kBytes);
  const std::string path = ::testing::TempDir() + "corvane_frame_capture.png";
  ASSERT_EQ(cvSaveFrame(path.c_str()), 1);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  EXPECT_EQ(image.width, unsigned(HeadlessGl::kWidth));
  EXPECT_EQ(image.height, unsigned(HeadlessGl::kHeight));
  EXPECT_EQ(image.format, unsigned(PNG_FORMAT_RGB));
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> decoded(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
  EXPECT_TRUE(decoded == frame);
  std::remove(path.c_str());
}

struct FrameRefusal {
  const char* what;
  bool afterRender;  // made after cvRender has presented the frame
  std::function<int()> call;
  const char* line;  // how the line on standard error starts
};

TEST_F(FrameCapture, OutsideAFrameOrWithoutRoomNothingIsWritten) {
  static std::vector<unsigned char> buffer(kBytes, 0x77);
  const std::string unwritable = ::testing::TempDir() + "no-such-folder/frame.png";
  const std::vector<FrameRefusal> cases = {
      {"null", false, [] { return cvReadFrame(nullptr, kBytes); }, "cvReadFrame: refused: the buffer is null"},
      {"one byte short", false, [] { return cvReadFrame(buffer.data(), kBytes - 1); },
       "cvReadFrame: refused: capacity 921599 bytes is below the 921600 bytes of the 640x480 frame"},
      {"negative", false, [] { return cvReadFrame(buffer.data(), -1); }, "cvReadFrame: refused: capacity -1 bytes"},
      {"a folder that is not there", false, [&] { return cvSaveFrame(unwritable.c_str()); },
       "cvSaveFrame: refused: cannot write \""},
      {"read after cvRender", true, [] { return cvReadFrame(buffer.data(), kBytes); },
       "cvReadFrame: refused: no frame is being drawn"},
      {"save after cvRender", true, [] { return cvSaveFrame("frame.png"); },
       "cvSaveFrame: refused: no frame is being drawn"},
  };
  DrawEngineFrame();
  bool rendered = false;
  for (const FrameRefusal& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.afterRender && !rendered) {
      ::testing::internal::CaptureStdout();
      cvRender();
      ::testing::internal::GetCapturedStdout();
      rendered = true;
    }
    int result = -5;
    const std::string err = StderrOf([&] { result = c.call(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  for (unsigned char byte : buffer) ASSERT_EQ(byte, 0x77);
  // The next frame can be read again.
  DrawEngineFrame();
  EXPECT_EQ(cvReadFrame(buffer.data(), kBytes), kBytes);
}

// A camera level with the ground, looking along -y: with the default up
// (0, -1, 0) no view at all; with z as up the ground fills the lower half,
// with x as up one side.
TEST_F(FrameCapture, TheUpVectorTurnsTheView) {
  cvSetCameraPos(0.0f, 10.0f, 1.0f);
  cvSetCameraLookAt(0.0f, 0.0f, 1.0f);
  const auto frameWithUp = [](float x, float y, float z) {
    EXPECT_EQ(cvSetCameraUp(x, y, z), 1);
    DrawEngineFrame();
    std::vector<unsigned char> frame(kBytes);
    EXPECT_EQ(cvReadFrame(frame.data(), kBytes), kBytes);
    ::testing::internal::CaptureStdout();
    cvRender();
    ::testing::internal::GetCapturedStdout();
    return frame;
  };
  const auto isGround = [](const std::vector<unsigned char>& f, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * HeadlessGl::kWidth + x) * 3;
    return Near(Rgb{f[i], f[i + 1], f[i + 2]}, 0.1, 0.3, 0.3);
  };
  const int w = HeadlessGl::kWidth, h = HeadlessGl::kHeight;
  const std::vector<unsigned char> zUp = frameWithUp(0, 0, 1);
  EXPECT_FALSE(isGround(zUp, w / 2, 2));
  EXPECT_TRUE(isGround(zUp, w / 2, h - 3));
  const std::vector<unsigned char> xUp = frameWithUp(1, 0, 0);
  EXPECT_FALSE(isGround(xUp, w / 2, 2));
  EXPECT_FALSE(isGround(xUp, w / 2, h - 3));
  EXPECT_NE(isGround(xUp, 2, h / 2), isGround(xUp, w - 3, h / 2)) << "the ground on one side only";
  const std::vector<unsigned char> zDown = frameWithUp(0, 0, -1);
  EXPECT_TRUE(isGround(zDown, w / 2, 2)) << "upside down";
  EXPECT_FALSE(isGround(zDown, w / 2, h - 3));
}

}  // namespace
}  // namespace corvane::gltest
