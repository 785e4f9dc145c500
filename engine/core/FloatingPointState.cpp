#include "core/FloatingPointState.h"

namespace corvane {

namespace {

#if defined(__i386__) || defined(__x86_64__)
// MXCSR: the six exception flags (bits 0-5), denormals-are-zero (6), the six
// exception masks (7-12), rounding (13-14), flush-to-zero (15).
constexpr std::uint32_t kSseFlags = 0x003Fu;
constexpr std::uint32_t kSseEngine = 0x1F80u;  // every exception masked, round to nearest

inline std::uint32_t ReadSse() {
  std::uint32_t value;
  __asm__ __volatile__("stmxcsr %0" : "=m"(value));
  return value;
}
inline void WriteSse(std::uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value)); }
#endif

#if defined(__i386__)
// x87 control word: exception masks (bits 0-5), precision (8-9), rounding
// (10-11); status word: exception flags (bits 0-5).
constexpr std::uint16_t kX87Engine = 0x037F;  // every exception masked, 64-bit precision, round to nearest
constexpr std::uint16_t kX87Flags = 0x003F;

inline std::uint16_t ReadX87Control() {
  std::uint16_t value;
  __asm__ __volatile__("fnstcw %0" : "=m"(value));
  return value;
}
inline void WriteX87Control(std::uint16_t value) { __asm__ __volatile__("fldcw %0" : : "m"(value)); }
inline std::uint16_t ReadX87Status() {
  std::uint16_t value;
  __asm__ __volatile__("fnstsw %0" : "=m"(value));
  return value;
}

// Sets the x87 exception flags to exactly `flags`, leaving the rest of the
// environment as it is. Called between exports' own code, where the
// register stack is empty.
void WriteX87Flags(std::uint16_t flags) {
  struct {
    std::uint32_t control, status, tags, ip, cs, dp, ds;
  } environment;
  __asm__ __volatile__("fnstenv %0" : "=m"(environment));
  environment.status = (environment.status & ~std::uint32_t{kX87Flags}) | flags;
  __asm__ __volatile__("fldenv %0" : : "m"(environment));
}
#endif

}  // namespace

HostFloatingPoint::HostFloatingPoint() {
#if defined(__i386__) || defined(__x86_64__)
  sseControl_ = ReadSse();
  if ((sseControl_ & ~kSseFlags) != kSseEngine) WriteSse(kSseEngine | (sseControl_ & kSseFlags));
#endif
#if defined(__i386__)
  x87Control_ = ReadX87Control();
  x87Status_ = ReadX87Status();
  if (x87Control_ != kX87Engine) WriteX87Control(kX87Engine);
#endif
}

HostFloatingPoint::~HostFloatingPoint() {
#if defined(__i386__)
  // Flags first: with the host's masks back, a flag of the engine's work
  // left standing would stop the host's next x87 instruction.
  if ((ReadX87Status() & kX87Flags) != (x87Status_ & kX87Flags)) WriteX87Flags(x87Status_ & kX87Flags);
  if (x87Control_ != kX87Engine) WriteX87Control(x87Control_);
#endif
#if defined(__i386__) || defined(__x86_64__)
  if (ReadSse() != sseControl_) WriteSse(sseControl_);
#endif
}

}  // namespace corvane
