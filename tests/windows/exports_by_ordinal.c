/* Loads CorvaneEngine.dll and checks that each of its exports (the 24, then
 * the extensions from ordinal 25 on) is found by ordinal at the same address
 * as by name, and that the ordinal after the last is absent. Exit 0 when all
 * hold; one line per fault otherwise. */
#include <windows.h>

#include <stdio.h>

#include "interface/ExportTable.h"

enum { kExports = CORVANE_EXPORT_COUNT };
/* The names by ordinal, from the interface's table. */
#define CORVANE_NAME_AT_ORDINAL(ordinal, name, gate, refused, parameters, arguments, makers) [(ordinal)-1] = #name,
static const char* const kNames[kExports] = {CORVANE_EXPORTS(CORVANE_NAME_AT_ORDINAL)};

int main(void) {
  HMODULE engine = LoadLibraryA("CorvaneEngine.dll");
  if (engine == NULL) {
    printf("FAIL: CorvaneEngine.dll cannot be loaded (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  int faults = 0;
  for (int ordinal = 1; ordinal <= kExports; ++ordinal) {
    FARPROC byOrdinal = GetProcAddress(engine, MAKEINTRESOURCEA(ordinal));
    FARPROC byName = GetProcAddress(engine, kNames[ordinal - 1]);
    if (byOrdinal == NULL || byName == NULL || byOrdinal != byName) {
      printf("FAIL: ordinal %d is not %s\n", ordinal, kNames[ordinal - 1]);
      ++faults;
    }
  }
  if (GetProcAddress(engine, MAKEINTRESOURCEA(kExports + 1)) != NULL) {
    printf("FAIL: an export at ordinal %d\n", kExports + 1);
    ++faults;
  }
  printf("exports_by_ordinal: %s\n", faults == 0 ? "the 24 and the extensions at their ordinals" : "FAILED");
  return faults == 0 ? 0 : 1;
}
