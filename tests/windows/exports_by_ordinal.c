/* Loads CorvaneEngine.dll and checks that each of its 24 exports is found by
 * ordinal at the same address as by name, and that ordinal 25 is absent.
 * Exit 0 when all hold; one line per fault otherwise. */
#include <windows.h>

#include <stdio.h>

static const char* const kNames[24] = {
    "InitCorvaneEngine", "cvSetObjPosx",     "cvShutdown",    "cvRender",       "cvBeginScene",   "cvCreateBox",
    "cvCreateObj",       "cvSimulationStep", "cvInitPhysics", "cvDrawObjs",     "cvSetCameraPos", "cvSetCameraLookAt",
    "cvIncCameraPos",    "cvDrawGround",     "cvAddForce",    "cvDSetColor",    "cvIsShutdown",   "cvSetObjPos",
    "cvSetObjRot",       "cvSetObjSize",     "cvCreateObjEx", "cvCreateGround", "cvSetDensity",   "cvAddForcex"};

int main(void) {
  HMODULE engine = LoadLibraryA("CorvaneEngine.dll");
  if (engine == NULL) {
    printf("FAIL: CorvaneEngine.dll cannot be loaded (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  int faults = 0;
  for (int ordinal = 1; ordinal <= 24; ++ordinal) {
    FARPROC byOrdinal = GetProcAddress(engine, MAKEINTRESOURCEA(ordinal));
    FARPROC byName = GetProcAddress(engine, kNames[ordinal - 1]);
    if (byOrdinal == NULL || byName == NULL || byOrdinal != byName) {
      printf("FAIL: ordinal %d is not %s\n", ordinal, kNames[ordinal - 1]);
      ++faults;
    }
  }
  if (GetProcAddress(engine, MAKEINTRESOURCEA(25)) != NULL) {
    printf("FAIL: an export at ordinal 25\n");
    ++faults;
  }
  printf("exports_by_ordinal: %s\n", faults == 0 ? "24 exports at their ordinals" : "FAILED");
  return faults == 0 ? 0 : 1;
}
