/* Threads against CorvaneEngine.dll, made with CreateThread:
 *   - a thread that opens the window and ends without closing it (the window
 *     dies with it): the next caller, a new thread each round, gets one line
 *     saying so, no SHUTDOWN ERROR box, cvIsShutdown 1, and its own
 *     InitCorvaneEngine opens a new window; the main thread likewise at the
 *     end. Thread numbers and storage of ended threads are reused quickly
 *     here: none of the new threads may be taken for an ended one.
 *   - eight threads calling at once while the main thread owns the engine:
 *     one refusal line per export and calling thread.
 * Standard error (the engine's lines) goes to a file that is read back.
 * Run with CORVANE_DIALOG_ANSWER=no. Exit 0 when all hold; one line per
 * fault otherwise. */
#include <windows.h>

#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CorvaneEngine.h"

static int faults = 0;
static void Check(int ok, const char* what, unsigned long detail) {
  if (!ok) {
    printf("FAIL: %s (%lu)\n", what, detail);
    ++faults;
  }
}

/* ---- Standard error into a file ------------------------------------------------ */
static char errPath[MAX_PATH];
static long errRead = 0;
static char said[65536];

static void CaptureStderr(void) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "cvt", 0, errPath);
  fflush(stderr);
  freopen(errPath, "wb", stderr); /* the lines as written, without CR */
}
/* What the engine has written since the last call. */
static const char* NewLines(void) {
  fflush(stderr);
  FILE* f = fopen(errPath, "rb");
  said[0] = 0;
  if (f == NULL) return said;
  fseek(f, errRead, SEEK_SET);
  size_t n = fread(said, 1, sizeof said - 1, f);
  said[n] = 0;
  errRead += (long)n;
  fclose(f);
  return said;
}
static int CountLines(const char* text) {
  int n = 0;
  for (; *text; ++text) n += *text == '\n';
  return n;
}

/* ---- An owner that ends with its window open ------------------------------------ */
static void Frame(void) {
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
  cvRender();
  cvSimulationStep(0);
}

typedef struct {
  DWORD endedOwner; /* 0 in the first round */
  int sawShutdown;
  int opened;
  int boxes;
  char line[1024];
} Round;

static DWORD WINAPI TakeOver(LPVOID argument) {
  Round* round = (Round*)argument;
  round->sawShutdown = cvIsShutdown();
  snprintf(round->line, sizeof round->line, "%s", NewLines());
  round->opened = InitCorvaneEngine();
  cvInitPhysics();
  Frame();
  /* The start-up question's line, and any SHUTDOWN ERROR box. */
  round->boxes += strstr(NewLines(), "SHUTDOWN ERROR") != NULL;
  return 0; /* the window is left open */
}

static DWORD RunOnThread(LPTHREAD_START_ROUTINE body, void* argument) {
  DWORD id = 0;
  HANDLE thread = CreateThread(NULL, 0, body, argument, 0, &id);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return id;
}

static void EndedOwners(void) {
  DWORD ended = 0;
  char expected[1024];
  for (int i = 0; i < 10; ++i) {
    Round round;
    memset(&round, 0, sizeof round);
    DWORD id = RunOnThread(TakeOver, &round);
    Check(round.opened == 1, "the new thread opens a window", (unsigned long)i);
    Check(round.boxes == 0 && strstr(round.line, "SHUTDOWN ERROR") == NULL, "no SHUTDOWN ERROR box", (unsigned long)i);
    if (i > 0) {
      Check(round.sawShutdown == 1, "the engine is shut down for the next thread", (unsigned long)i);
      snprintf(expected, sizeof expected,
               "cvIsShutdown: thread %lu, which owned the engine, has ended with its window open; the window is "
               "closed and the engine shut down (cvIsShutdown returns 1); the engine belongs to this thread, %lu, "
               "now: InitCorvaneEngine opens a new window\n",
               (unsigned long)ended, (unsigned long)id);
      if (strcmp(round.line, expected) != 0) {
        printf("round %d said:\n%s", i, round.line);
        Check(0, "one line on the ended owner", (unsigned long)i);
      }
    }
    ended = id;
  }
  /* The main thread takes it over the same way. */
  Check(cvSetObjPos(1, 2, 3) == 1, "the main thread's call goes on", 0);
  const char* line = NewLines();
  snprintf(expected, sizeof expected, "cvSetObjPos: thread %lu, which owned the engine, has ended with its window open",
           (unsigned long)ended);
  Check(strncmp(line, expected, strlen(expected)) == 0 && CountLines(line) == 1, "one line for the main thread", 0);
  if (strncmp(line, expected, strlen(expected)) != 0) printf("said:\n%s", line);
  Check(cvIsShutdown() == 1, "shut down", 0);
  Check(InitCorvaneEngine() == 1, "the main thread opens a window", 0);
  Frame();
  Check(cvIsShutdown() == 0, "and draws in it", 0);
}

/* ---- Many threads refused at once ------------------------------------------------- */
enum { kThreads = 8, kRounds = 200 };
static volatile LONG ready = 0;
static DWORD numbers[kThreads];

static DWORD WINAPI Intrude(LPVOID argument) {
  numbers[(INT_PTR)argument] = GetCurrentThreadId();
  InterlockedIncrement(&ready);
  while (ready < kThreads) {
  }
  for (int i = 0; i < kRounds; ++i) {
    cvSetObjPos(1, 2, 3);
    cvCreateObjEx(CV_SHAPE_BOX);
    cvSimulationStep(0);
  }
  return 0;
}

static void RefusalsPerThread(void) {
  NewLines();
  HANDLE threads[kThreads];
  for (INT_PTR t = 0; t < kThreads; ++t) threads[t] = CreateThread(NULL, 0, Intrude, (LPVOID)t, 0, NULL);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (int t = 0; t < kThreads; ++t) CloseHandle(threads[t]);
  const char* written = NewLines();
  Check(CountLines(written) == 3 * kThreads, "one line per export and thread", (unsigned long)CountLines(written));
  static const char* const names[3] = {"cvSetObjPos", "cvCreateObjEx", "cvSimulationStep"};
  char line[256];
  for (int t = 0; t < kThreads; ++t) {
    for (int n = 0; n < 3; ++n) {
      snprintf(line, sizeof line, "%s: refused: called on thread %lu;", names[n], (unsigned long)numbers[t]);
      const char* at = strstr(written, line);
      Check(at != NULL && strstr(at + 1, line) == NULL, "exactly one line", (unsigned long)numbers[t]);
    }
  }
}

int main(void) {
  CaptureStderr();
  EndedOwners();
  RefusalsPerThread();
  cvShutdown();
  fflush(stderr);
  remove(errPath);
  printf("thread_owner: %s\n", faults == 0 ? "passed" : "FAILED");
  return faults == 0 ? 0 : 1;
}
