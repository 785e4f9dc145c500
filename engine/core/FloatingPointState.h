// The floating-point environment every export runs in, whatever the host's:
// all exceptions masked, rounding to nearest, denormals kept (no
// flush-to-zero, no denormals-are-zero); on 32-bit x86 also the x87 unit's
// 64-bit precision, which the C runtime's maths functions use there. The
// physics library raises invalid operations in its ordinary work, so a host
// that unmasks them (Delphi does by default) would otherwise stop inside
// it, and a host's rounding mode would change the results.
//
// A HostFloatingPoint lives for the length of an export: it sets the engine's
// environment, and gives the host's back, flags included, when it goes.
// Where the host's control bits are the engine's already, it only reads them.
#pragma once

#include <cstdint>

namespace corvane {

class HostFloatingPoint {
 public:
  HostFloatingPoint();
  ~HostFloatingPoint();
  HostFloatingPoint(const HostFloatingPoint&) = delete;
  HostFloatingPoint& operator=(const HostFloatingPoint&) = delete;

 private:
#if defined(__i386__) || defined(__x86_64__)
  std::uint32_t sseControl_ = 0;
#endif
#if defined(__i386__)
  std::uint16_t x87Control_ = 0;
  std::uint16_t x87Status_ = 0;
#endif
};

}  // namespace corvane
