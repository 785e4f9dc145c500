/* CV01.exe and the console it is started from, and its message when the DLL
 * is missing. A console program of its own, run from the folder that holds
 * CV01.exe and CorvaneEngine.dll: it makes a console, starts CV01.exe in ways
 * a user would, and reads back what reached the console and the files.
 *
 *   usage        --help started from the console, no redirection: the usage
 *                text is on the console
 *   redirected   --help with standard output in a file: the text is in the
 *                file and not on the console
 *   progress     --press 1 from the console: progress lines (no --progress
 *                needed) and the engine's trace are on the console
 *   no_terminal  --press 1 with standard error in a file: no progress lines
 *                there; with --progress there are
 *   missing_dll  CV01.exe alone in a folder, --press 1: exit status 1 and one
 *                line that names the folders looked in and what to do
 *
 * Prints one PASS/FAIL line per case (into the file named by its argument,
 * if any); exit 0 when all passed. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static char console_text[1 << 20];
static char folder[MAX_PATH];

/* The whole screen buffer of this process's console, as one string. */
static const char* ReadConsoleText(void) {
  HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD cells, read = 0;
  COORD origin = {0, 0};
  console_text[0] = '\0';
  if (out == INVALID_HANDLE_VALUE) return console_text;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    cells = (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y;
    if (cells >= sizeof console_text) cells = sizeof console_text - 1;
    ReadConsoleOutputCharacterA(out, console_text, cells, origin, &read);
    console_text[read] = '\0';
  }
  CloseHandle(out);
  return console_text;
}

static void ClearConsole(void) {
  HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD written;
  COORD origin = {0, 0};
  if (out == INVALID_HANDLE_VALUE) return;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    FillConsoleOutputCharacterA(out, ' ', (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y, origin, &written);
    SetConsoleCursorPosition(out, origin);
  }
  CloseHandle(out);
}

/* A file that a child can inherit as a standard handle. */
static HANDLE OpenForChild(const char* path) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, NULL);
}

static const char* ReadFileText(const char* path, char* text, DWORD size) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  DWORD read = 0;
  text[0] = '\0';
  if (file == INVALID_HANDLE_VALUE) return text;
  ReadFile(file, text, size - 1, &read, NULL);
  text[read] = '\0';
  CloseHandle(file);
  return text;
}

/* Starts `command` with the given standard handles (NULL: none, as a windowed
 * program gets when started from a console without redirection). */
static HANDLE Start(const char* command, HANDLE output, HANDLE error, const char* directory) {
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  char line[2 * MAX_PATH];
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = NULL;
  startup.hStdOutput = output;
  startup.hStdError = error;
  snprintf(line, sizeof line, "%s", command);
  if (!CreateProcessA(NULL, line, NULL, NULL, TRUE, 0, NULL, directory, &startup, &process)) {
    printf("cannot start %s (error %lu)\n", command, (unsigned long)GetLastError());
    return NULL;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

static DWORD Finish(HANDLE process, DWORD milliseconds) {
  DWORD code = 259;
  if (process == NULL) return 1000;
  if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) TerminateProcess(process, 999);
  WaitForSingleObject(process, 10000);
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

/* Waits until `text` is on the console (up to `seconds`). */
static int ConsoleShows(const char* text, int seconds) {
  int tenth;
  for (tenth = 0; tenth < seconds * 10; ++tenth) {
    if (strstr(ReadConsoleText(), text) != NULL) return 1;
    Sleep(100);
  }
  return 0;
}

/* Waits until `text` is in the file at `path` (up to `seconds`). */
static int FileShows(const char* path, const char* text, int seconds) {
  static char content[1 << 16];
  int tenth;
  for (tenth = 0; tenth < seconds * 10; ++tenth) {
    if (strstr(ReadFileText(path, content, sizeof content), text) != NULL) return 1;
    Sleep(100);
  }
  return 0;
}

static int failed = 0;

static void Result(const char* name, int passed, const char* detail) {
  printf("%s %s%s%s\n", passed ? "PASS" : "FAIL", name, passed ? "" : ": ", passed ? "" : detail);
  if (!passed) {
    ++failed;
    printf("--- console:\n%.2000s\n---\n", ReadConsoleText());
  }
}

int main(int argc, char** argv) {
  static char text[1 << 16];
  char out_path[MAX_PATH], err_path[MAX_PATH], alone[MAX_PATH], copy[MAX_PATH], command[3 * MAX_PATH];
  HANDLE file, errfile, process;
  DWORD code;

  /* Under Wine a child started without standard handles gets the unix ones
   * of the Wine process: the check closes them, so the results go to a file. */
  if (argc > 1 && freopen(argv[1], "w", stdout) == NULL) return 2;
  setvbuf(stdout, NULL, _IONBF, 0);
  GetCurrentDirectoryA(sizeof folder, folder);
  GetTempPathA(sizeof alone, alone);
  snprintf(out_path, sizeof out_path, "%scv01_console_out.txt", alone);
  snprintf(err_path, sizeof err_path, "%scv01_console_err.txt", alone);
  SetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", "no");

  /* A console of this program's own, whatever it was started with. */
  FreeConsole();
  if (!AllocConsole()) {
    printf("FAIL: no console can be made (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }

  ClearConsole();
  process = Start("CV01.exe --help", NULL, NULL, NULL);
  code = Finish(process, 30000);
  Result("usage", code == 0 && ConsoleShows("usage: CV01", 5), "the usage text is not on the console");

  ClearConsole();
  file = OpenForChild(out_path);
  process = Start("CV01.exe --help", file, NULL, NULL);
  code = Finish(process, 30000);
  CloseHandle(file);
  Result("redirected",
         code == 0 && strstr(ReadFileText(out_path, text, sizeof text), "usage: CV01") != NULL &&
             strstr(ReadConsoleText(), "usage: CV01") == NULL,
         "the usage text is not in the file alone");

  ClearConsole();
  process = Start("CV01.exe --press 1", NULL, NULL, NULL);
  {
    const int progress = ConsoleShows("CV01: box ", 60);
    const int trace = ConsoleShows("init engine...ok", 5);
    Finish(process, 0);
    Result("progress", progress && trace,
           progress ? "the engine's trace is not on the console" : "no progress line on the console");
  }

  ClearConsole();
  file = OpenForChild(out_path);
  errfile = OpenForChild(err_path);
  process = Start("CV01.exe --press 1", file, errfile, NULL);
  FileShows(out_path, "fps ", 60);
  Sleep(2000);
  Finish(process, 0);
  CloseHandle(file);
  CloseHandle(errfile);
  {
    const int quiet = strstr(ReadFileText(err_path, text, sizeof text), "CV01: box ") == NULL;
    const int ran = strstr(ReadFileText(out_path, text, sizeof text), "init engine...ok") != NULL;
    file = OpenForChild(out_path);
    errfile = OpenForChild(err_path);
    process = Start("CV01.exe --press 1 --progress", file, errfile, NULL);
    FileShows(err_path, "CV01: box ", 60);
    Finish(process, 0);
    CloseHandle(file);
    CloseHandle(errfile);
    Result("no_terminal", quiet && ran && strstr(ReadFileText(err_path, text, sizeof text), "CV01: box ") != NULL,
           !ran    ? "the run did not start"
           : quiet ? "no progress with --progress"
                   : "progress lines in a file");
  }

  /* CV01.exe alone in a folder of its own. */
  {
    char expected[4 * MAX_PATH];
    snprintf(alone + strlen(alone), sizeof alone - strlen(alone), "cv01_alone_%lu",
             (unsigned long)GetCurrentProcessId());
    CreateDirectoryA(alone, NULL);
    snprintf(copy, sizeof copy, "%s\\CV01.exe", alone);
    CopyFileA("CV01.exe", copy, FALSE);
    errfile = OpenForChild(err_path);
    snprintf(command, sizeof command, "\"%s\" --press 1", copy);
    process = Start(command, errfile, errfile, alone);
    code = Finish(process, 30000);
    CloseHandle(errfile);
    ReadFileText(err_path, text, sizeof text);
    snprintf(expected, sizeof expected,
             "CV01: cannot call InitCorvaneEngine from CorvaneEngine.dll: the library cannot be loaded (");
    if (code != 1 || strstr(text, expected) == NULL) {
      Result("missing_dll", 0, text);
    } else {
      char looked[4 * MAX_PATH], remedy[4 * MAX_PATH];
      snprintf(looked, sizeof looked, "; looked in %s (the program's folder), ", alone);
      snprintf(remedy, sizeof remedy, "; put CorvaneEngine.dll in %s, beside CV01.exe; the run ends", alone);
      Result("missing_dll",
             strstr(text, looked) != NULL && strstr(text, remedy) != NULL &&
                 strstr(text, " and the folders in PATH") != NULL,
             text);
    }
    DeleteFileA(copy);
    RemoveDirectoryA(alone);
  }

  DeleteFileA(out_path);
  DeleteFileA(err_path);
  FreeConsole();
  printf("cv01_console: %s\n", failed == 0 ? "passed" : "FAILED");
  return failed == 0 ? 0 : 1;
}
