/* Calls CorvaneEngine.dll as the hosts of other languages do, every export
 * bound by its ordinal, through one whole run (window, scene of every
 * shape, frames, steps, shutdown):
 *
 *   stack  (32-bit only) each call made with the stack pointer misaligned
 *          by 0, 4, 8 and 12 bytes from 16 at the call, as VB6, MSVC and
 *          Delphi callers may leave it (Windows promises only 4); each
 *          export must return with exactly 4 bytes per argument popped and
 *          the caller's registers kept
 *   x87    the same run with the x87 control word of a VB6 host (0x027F:
 *          53-bit precision, all exceptions masked) and of a Delphi host
 *          (0x1332: invalid operation, zero divide and overflow unmasked);
 *          no call may trap, and each must hand the control word back as
 *          it was (where the processor raises no unmasked floating-point
 *          exception, as under qemu's i386 emulation, the run says that it
 *          proves the hand-back only)
 *
 * Usage: host_callers [stack|x87]... (both when none given). Exit 0 when
 * every call held; one line per fault otherwise. Message boxes are answered
 * No (CORVANE_DIALOG_ANSWER). */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "FpTraps.h"

enum { kFrames = 40, kStepsPerFrame = 2 };

static HMODULE engine;
static int faults;
static int calls;

/* ---- Calling one export by ordinal ---------------------------------------------- */

#if defined(__i386__)
/* CallPadded(function, arguments, count, pad, popped): pushes the count
 * 32-bit arguments (arguments[0] last, as stdcall wants) below a stack
 * pointer first aligned to 16 and then lowered by pad bytes, calls the
 * stdcall function and returns its result; *popped receives how many bytes
 * the function removed. ebx, esi, edi and ebp are the caller's: a callee
 * that does not keep ebx shows up as a wrong count. */
int32_t CallPadded(FARPROC function, const uint32_t* arguments, int32_t count, int32_t pad, int32_t* popped);
__asm__(
    ".text\n"
    ".globl _CallPadded\n"
    "_CallPadded:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 8(%ebp), %eax\n"  /* function */
    "  movl 12(%ebp), %esi\n" /* arguments */
    "  movl 16(%ebp), %ecx\n" /* count */
    "  movl 20(%ebp), %edx\n" /* pad */
    "  andl $-16, %esp\n"
    "  subl %edx, %esp\n"
    "  leal 0(,%ecx,4), %edx\n"
    "  subl %edx, %esp\n"
    "  movl %esp, %edi\n"
    "  cld\n"
    "  rep movsl\n"
    "  movl %esp, %ebx\n"
    "  call *%eax\n"
    "  movl %esp, %ecx\n"
    "  subl %ebx, %ecx\n"
    "  movl 24(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");
#endif

/* The misalignment of the stack at every call (0: aligned to 16). */
static int misalignment;
/* The x87 control word of the host, or -1 for the system's own. */
static int hostControlWord = -1;

static unsigned short ControlWord(void) {
  unsigned short word = 0;
#if defined(__i386__) || defined(__x86_64__)
  __asm__ volatile("fnstcw %0" : "=m"(word));
#endif
  return word;
}

static void SetControlWord(unsigned short word) {
#if defined(__i386__) || defined(__x86_64__)
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word));
#endif
}

typedef union {
  uint32_t bits;
  float real;
  int32_t integer;
} Value;

static Value F(float real) {
  Value value;
  value.bits = 0;
  value.real = real;
  return value;
}

static Value I(int32_t integer) {
  Value value;
  value.integer = integer;
  return value;
}

/* Calls the export at `ordinal` with `count` arguments and returns its
 * result, checking the stack and the control word around the call. */
static int32_t Call(int ordinal, const char* name, const char* types, const Value* values) {
  const int count = (int)strlen(types);
  FARPROC function = GetProcAddress(engine, MAKEINTRESOURCEA(ordinal));
  if (function == NULL) {
    printf("FAIL: no export at ordinal %d (%s)\n", ordinal, name);
    ++faults;
    return 0;
  }
  uint32_t arguments[11];
  for (int i = 0; i < count; ++i) arguments[i] = values[i].bits;
  ++calls;
  /* The word as the processor keeps it (it may set reserved bits: 0x1332
   * reads back as 0x1372). */
  unsigned short hostWord = 0;
  if (hostControlWord >= 0) {
    SetControlWord((unsigned short)hostControlWord);
    hostWord = ControlWord();
  }
  int32_t result;
#if defined(__i386__)
  int32_t popped = -1;
  const int32_t pad = (int32_t)((unsigned)(-(misalignment + 4 * count)) & 15u);
  result = CallPadded(function, arguments, count, pad, &popped);
  if (popped != 4 * count) {
    printf("FAIL: %s (ordinal %d) popped %d bytes, wants %d (stack misaligned by %d)\n", name, ordinal, popped,
           4 * count, misalignment);
    ++faults;
  }
#else
  /* x86-64 passes floats and integers in different registers: call through
   * the function's real type, by its argument types. */
  const Value* v = values;
  if (strcmp(types, "") == 0) {
    result = ((int32_t(*)(void))(void (*)(void))function)();
  } else if (strcmp(types, "f") == 0) {
    result = ((int32_t(*)(float))(void (*)(void))function)(v[0].real);
  } else if (strcmp(types, "i") == 0) {
    result = ((int32_t(*)(int32_t))(void (*)(void))function)(v[0].integer);
  } else if (strcmp(types, "fff") == 0) {
    result = ((int32_t(*)(float, float, float))(void (*)(void))function)(v[0].real, v[1].real, v[2].real);
  } else if (strcmp(types, "ffff") == 0) {
    result =
        ((int32_t(*)(float, float, float, float))(void (*)(void))function)(v[0].real, v[1].real, v[2].real, v[3].real);
  } else if (strcmp(types, "ifff") == 0) {
    result = ((int32_t(*)(int32_t, float, float, float))(void (*)(void))function)(v[0].integer, v[1].real, v[2].real,
                                                                                  v[3].real);
  } else if (strcmp(types, "iiiiiii") == 0) {
    result = ((int32_t(*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))(void (*)(void))function)(
        v[0].integer, v[1].integer, v[2].integer, v[3].integer, v[4].integer, v[5].integer, v[6].integer);
  } else if (strcmp(types, "iffffffffff") == 0) {
    result = ((int32_t(*)(int32_t, float, float, float, float, float, float, float, float, float, float))(
        void (*)(void))function)(v[0].integer, v[1].real, v[2].real, v[3].real, v[4].real, v[5].real, v[6].real,
                                 v[7].real, v[8].real, v[9].real, v[10].real);
  } else {
    printf("FAIL: no call of the argument types '%s' (%s)\n", types, name);
    ++faults;
    result = 0;
  }
  (void)arguments;
#endif
  if (hostControlWord >= 0) {
    const unsigned short after = ControlWord();
    if (after != hostWord) {
      printf("FAIL: %s (ordinal %d) left the x87 control word at %#06x, the host's is %#06x\n", name, ordinal, after,
             hostWord);
      ++faults;
    }
  }
  return result;
}

static void Expect(int32_t got, int32_t want, const char* what) {
  if (got != want) {
    printf("FAIL: %s returned %d, wants %d (stack misaligned by %d, control word %#06x)\n", what, got, want,
           misalignment, hostControlWord < 0 ? ControlWord() : hostControlWord);
    ++faults;
  }
}

/* ---- One whole run ---------------------------------------------------------------- */

static void WholeRun(void) {
  Value none[1] = {{0}};
  Expect(Call(1, "InitCorvaneEngine", "", none), 1, "InitCorvaneEngine");
  Expect(Call(9, "cvInitPhysics", "", none), 1, "cvInitPhysics");
  Expect(Call(22, "cvCreateGround", "", none), 1, "cvCreateGround");
  const Value density[1] = {F(0.5f)};
  Expect(Call(23, "cvSetDensity", "f", density), 1, "cvSetDensity");
  const Value camera[3] = {F(0.0f), F(12.0f), F(6.0f)};
  Expect(Call(11, "cvSetCameraPos", "fff", camera), 1, "cvSetCameraPos");
  const Value lookAt[3] = {F(0.0f), F(0.0f), F(1.0f)};
  Expect(Call(12, "cvSetCameraLookAt", "fff", lookAt), 1, "cvSetCameraLookAt");
  const Value color[3] = {F(1.0f), F(1.0f), F(0.0f)};
  Call(16, "cvDSetColor", "fff", color);
  const Value posx[1] = {F(1.5f)};
  Expect(Call(2, "cvSetObjPosx", "f", posx), 1, "cvSetObjPosx");
  const Value sevenIgnored[7] = {I(1), I(2), I(3), I(4), I(5), I(6), I(7)};
  Expect(Call(6, "cvCreateBox", "iiiiiii", sevenIgnored), 1, "cvCreateBox");

  /* A pile of every shape: 30 through the pending values, 30 in one call. */
  for (int i = 0; i < 30; ++i) {
    const Value pos[3] = {F(0.1f * (float)(i % 3)), F(0.1f), F(2.0f + 1.1f * (float)i)};
    Expect(Call(18, "cvSetObjPos", "fff", pos), 1, "cvSetObjPos");
    const Value rot[4] = {F(0.0f), F(0.3f), F(1.0f), F(0.2f * (float)i)};
    Expect(Call(19, "cvSetObjRot", "ffff", rot), 1, "cvSetObjRot");
    const Value size[3] = {F(1.0f), F(0.5f), F(0.4f)};
    Expect(Call(20, "cvSetObjSize", "fff", size), 1, "cvSetObjSize");
    const Value shape[1] = {I(i % 3)};
    Expect(Call(21, "cvCreateObjEx", "i", shape), i, "cvCreateObjEx");
  }
  for (int i = 0; i < 30; ++i) {
    const Value all[11] = {I(i % 3), F(1.0f), F(-0.5f), F(3.0f + 1.2f * (float)i), F(1.0f), F(0.0f), F(0.0f), F(0.7f),
                           F(0.6f),  F(0.9f), F(0.5f)};
    Expect(Call(7, "cvCreateObj", "iffffffffff", all), 30 + i, "cvCreateObj");
  }
  const Value push[4] = {I(3), F(0.0f), F(2.0f), F(0.0f)};
  Expect(Call(15, "cvAddForce", "ifff", push), 1, "cvAddForce");
  const Value pushx[4] = {I(77), F(1.0f), F(0.0f), F(0.0f)};
  Expect(Call(24, "cvAddForcex", "ifff", pushx), 1, "cvAddForcex");

  const Value rate[3] = {F(0.01f), F(0.0f), F(0.0f)};
  const Value go[1] = {I(0)};
  for (int frame = 0; frame < kFrames; ++frame) {
    Expect(Call(17, "cvIsShutdown", "", none), 0, "cvIsShutdown");
    Expect(Call(5, "cvBeginScene", "", none), 1, "cvBeginScene");
    Call(14, "cvDrawGround", "", none);
    Expect(Call(10, "cvDrawObjs", "", none), 1, "cvDrawObjs");
    Call(4, "cvRender", "", none);
    Expect(Call(13, "cvIncCameraPos", "fff", rate), 1, "cvIncCameraPos");
    for (int step = 0; step < kStepsPerFrame; ++step)
      Expect(Call(8, "cvSimulationStep", "i", go), 1, "cvSimulationStep");
  }
  Call(3, "cvShutdown", "", none);
  Expect(Call(17, "cvIsShutdown", "", none), 1, "cvIsShutdown after cvShutdown");
}

int main(int argc, char** argv) {
  if (CorvaneFpTrapProbe(argc, argv)) return 0;
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", "no");
  engine = LoadLibraryA("CorvaneEngine.dll");
  if (engine == NULL) {
    printf("FAIL: CorvaneEngine.dll cannot be loaded (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  int stack = argc < 2, x87 = argc < 2;
  for (int i = 1; i < argc; ++i) {
    stack |= strcmp(argv[i], "stack") == 0;
    x87 |= strcmp(argv[i], "x87") == 0;
  }
  int runs = 0;
#if defined(__i386__)
  if (stack) {
    for (misalignment = 0; misalignment < 16; misalignment += 4) {
      WholeRun();
      ++runs;
    }
    misalignment = 0;
  }
#else
  if (stack) printf("host_callers: the stack runs are for 32-bit x86 only\n");
#endif
  if (x87) {
    const unsigned short hosts[2] = {0x027F, 0x1332}; /* VB6, Delphi */
    const unsigned short own = ControlWord();
    for (int i = 0; i < 2; ++i) {
      hostControlWord = hosts[i];
      WholeRun();
      ++runs;
    }
    hostControlWord = -1;
    SetControlWord(own);
    const int traps = CorvaneFpTrapsRaised("x87");
    if (traps != 1) {
      printf(
          "host_callers: %s: the x87 runs show the control word handed back after every call, not that no call "
          "traps\n",
          traps == 0 ? "this processor raises no unmasked x87 exception (an emulator)"
                     : "whether this processor raises unmasked x87 exceptions is unknown");
    }
  }
  printf("host_callers: %d runs, %d calls: %s\n", runs, calls, faults == 0 ? "passed" : "FAILED");
  return faults == 0 && runs > 0 ? 0 : 1;
}
