// Included ahead of GoogleTest in the Windows test build. MinGW's win32
// thread model has no std::mutex or std::condition_variable, which
// GoogleTest's Notification (used only by its own thread helpers) is built
// on; this one waits on an atomic flag instead.
#pragma once

#include <atomic>
#include <thread>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
      std::this_thread::yield();
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
