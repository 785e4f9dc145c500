/* Whether this processor raises unmasked floating-point exceptions: a real
 * x86 does, qemu's user-mode emulation of i386 (the emulated route of the
 * 32-bit checks) never does, and there a run that must not trap proves
 * nothing about traps. Found out in a child process of the program itself,
 * which divides by zero with that unit's exceptions unmasked.
 *
 *   main: if (CorvaneFpTrapProbe(argc, argv)) return 0;   (first thing)
 *   CorvaneFpTrapsRaised("x87" | "sse"): 1 trapped, 0 not, -1 unknown
 */
#pragma once

#include <windows.h>

#include <stdio.h>
#include <string.h>

#define CORVANE_FP_TRAP_ARGUMENT "--fp-trap-probe"
#define CORVANE_FP_TRAPPED 3

static LONG WINAPI CorvaneFpTrapSeen(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  ExitProcess(code == STATUS_FLOAT_DIVIDE_BY_ZERO || code == STATUS_FLOAT_MULTIPLE_TRAPS ||
                      code == STATUS_FLOAT_MULTIPLE_FAULTS
                  ? CORVANE_FP_TRAPPED
                  : 4);
  return EXCEPTION_EXECUTE_HANDLER;
}

/* The child's part: true when this run is a probe, which has then been made
 * (it returns only when no trap came). */
static int CorvaneFpTrapProbe(int argc, char** argv) {
  if (argc < 3 || strcmp(argv[1], CORVANE_FP_TRAP_ARGUMENT) != 0) return 0;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(CorvaneFpTrapSeen);
  volatile float one = 1.0f, zero = 0.0f, result = 0.0f;
  if (strcmp(argv[2], "sse") == 0) {
    unsigned int mxcsr = 0x1900; /* invalid operation, zero divide, overflow unmasked */
    float value = one;
    const float divisor = zero;
    __asm__ volatile("ldmxcsr %1\n\tdivss %2, %0" : "+x"(value) : "m"(mxcsr), "x"(divisor));
    result = value;
  } else {
    const unsigned short word = 0x1332; /* the same unmasked, for the x87 unit */
    float value = one;
    const float divisor = zero;
    __asm__ volatile("fnclex\n\tfldcw %1\n\tflds %0\n\tfdivs %2\n\tfstps %0\n\tfwait"
                     : "+m"(value)
                     : "m"(word), "m"(divisor));
    result = value;
  }
  (void)result;
  return 1;
}

static int CorvaneFpTrapsRaised(const char* unit) {
  char program[MAX_PATH];
  char line[MAX_PATH + 64];
  if (GetModuleFileNameA(NULL, program, sizeof program) == 0) return -1;
  snprintf(line, sizeof line, "\"%s\" " CORVANE_FP_TRAP_ARGUMENT " %s", program, unit);
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return -1;
  DWORD code = 0;
  const int ended =
      WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code);
  if (!ended) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!ended) return -1;
  return code == CORVANE_FP_TRAPPED ? 1 : code == 0 ? 0 : -1;
}
