/* What a C program compiled the MSVC way takes from MSVC's C runtime, for
 * the quick-start test on a machine without MSVC's libraries: the entry
 * point, which calls main and ends the process with its result, and
 * _fltused, which the compiler references when a program uses floats. */
int main(void);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

int _fltused = 0;

void __cdecl mainCRTStartup(void) { ExitProcess((unsigned int)main()); }
