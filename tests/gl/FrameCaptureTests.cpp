// Reading the frame back (cvReadFrame, cvSaveFrame) on a real OpenGL: the
// bytes are the pixels the GL drew, top row first, the PNG file holds the
// same, and a call outside a frame or with a buffer too small is refused
// without writing.
#include <GL/gl.h>
#include <png.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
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
      StdoutOf([] { cvRender(); });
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

// What cvSaveFrame may write over: a new name or a regular file, which it
// replaces whole (the file takes the name in one step, with the replaced
// file's permissions); anything else is refused without writing through it
// or waiting on it. Nothing is left beside the file either way.
class SavedFrames : public FrameCapture {
 protected:
  std::string In(const std::string& name) const { return folder_.Path() + "/" + name; }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder_.Path().c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Contents(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      char chunk[4096];
      std::size_t got = 0;
      while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
      std::fclose(file);
    }
    return text;
  }
  static void Put(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  static bool IsWholePng(const std::string& data) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    static const std::string kEnd("IEND\xae\x42\x60\x82", 8);
    return data.size() > 16 && data.compare(0, 8, kSignature) == 0 &&
           data.compare(data.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
  }

 private:
  // A fresh folder for each test, removed with what is left in it.
  const corvane::testing::TempDir folder_;
};

struct SaveTarget {
  const char* what;
  std::function<void(const std::string& path)> make;  // what is at the name before
  std::vector<std::string> after;                     // the folder's names after the call
  const char* reason;                                 // the refusal's reason, or null: written
};

TEST_F(SavedFrames, OnlyANewNameOrARegularFileIsWrittenAndItIsReplacedWhole) {
  const std::string kText = "a text file\n";
  const std::vector<SaveTarget> cases = {
      {"a new name", [](const std::string&) {}, {"frame.png"}, nullptr},
      {"an existing file", [&](const std::string& path) { Put(path, kText); }, {"frame.png"}, nullptr},
      {"a link to a text file",
       [&](const std::string& path) {
         Put(In("text.txt"), kText);
         ASSERT_EQ(symlink("text.txt", path.c_str()), 0);
       },
       {"frame.png", "text.txt"},
       "it is a symbolic link, not a regular file"},
      {"a link to nothing",
       [](const std::string& path) { ASSERT_EQ(symlink("nowhere.png", path.c_str()), 0); },
       {"frame.png"},
       "it is a symbolic link, not a regular file"},
      {"a FIFO (no reader)",
       [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       {"frame.png"},
       "it is a FIFO, not a regular file"},
      {"a folder",
       [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); },
       {"frame.png"},
       "it is a folder, not a regular file"},
  };
  for (const SaveTarget& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = In("frame.png");
    c.make(path);
    if (::testing::Test::HasFatalFailure()) return;
    struct stat before = {};
    const bool existed = lstat(path.c_str(), &before) == 0;
    // A regular file's permissions go on with its name.
    if (existed && S_ISREG(before.st_mode)) {
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    DrawEngineFrame();
    int result = -5;
    const std::string err = StderrOf([&] { result = cvSaveFrame(path.c_str()); });
    EXPECT_EQ(Listing(), c.after) << "nothing left beside the file";
    struct stat after = {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    if (c.reason == nullptr) {
      EXPECT_EQ(result, 1) << err;
      EXPECT_EQ(err, "");
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_TRUE(IsWholePng(Contents(path)));
      if (existed) {
        EXPECT_EQ(after.st_mode & 0777, 0640u);
      }
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(err, "cvSaveFrame: refused: cannot write \"" + path + "\": " + c.reason + "\n");
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "left as it was";
      if (std::string(c.what) == "a link to a text file") {
        EXPECT_EQ(Contents(In("text.txt")), kText);
      }
    }
    for (const std::string& name : Listing()) {
      const std::string full = In(name);
      if (rmdir(full.c_str()) != 0) std::remove(full.c_str());
    }
  }
}

// A device, and a path longer than the system takes: refused, each with
// its reason; the long path is quoted shortened, the reason whole.
TEST_F(SavedFrames, ADeviceOrAPathTooLongIsRefusedWithItsReason) {
  const std::string tooLong = In(std::string(5000, 'n') + ".png");
  struct Case {
    std::string path;
    const char* reason;
  };
  const std::vector<Case> cases = {{"/dev/null", "it is a device, not a regular file"},
                                   {tooLong, "File name too long"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    DrawEngineFrame();
    int result = -5;
    const std::string err = StderrOf([&] { result = cvSaveFrame(c.path.c_str()); });
    EXPECT_EQ(result, 0);
    const std::string ending = std::string("\": ") + c.reason + "\n";
    if (err.size() <= ending.size()) {
      ADD_FAILURE() << "no line: " << err;
      continue;
    }
    EXPECT_EQ(err.compare(err.size() - ending.size(), ending.size(), ending), 0) << err;
    EXPECT_LT(err.size(), 300u) << err;
    EXPECT_EQ(err.rfind("cvSaveFrame: refused: cannot write \"" + c.path.substr(0, 40), 0), 0u) << err;
    char kept[640] = "";
    cvGetLastRefusal(kept, sizeof kept);
    EXPECT_EQ(std::string(kept) + "\n", err);
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{});
}

// A reader of the file while frames are saved over it always finds a whole
// PNG file, the old one or the new.
TEST_F(SavedFrames, AReaderNeverSeesAFileBeingWritten) {
  const std::string path = In("frame.png");
  DrawEngineFrame();
  ASSERT_EQ(cvSaveFrame(path.c_str()), 1);
  std::atomic<bool> saving{true};
  std::atomic<int> reads{0};
  std::atomic<int> partial{0};
  std::thread reader([&] {
    while (saving.load()) {
      if (!IsWholePng(Contents(path))) partial.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  for (int i = 0; i < 40; ++i) EXPECT_EQ(cvSaveFrame(path.c_str()), 1);
  saving.store(false);
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(partial.load(), 0) << "of " << reads.load() << " reads";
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
    StdoutOf([] { cvRender(); });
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
