/* Linked into every program of the sanitizer build: shared libraries that a
 * program loads at run time (SDL loads EGL and GL, EGL loads the Mesa
 * driver) stay loaded until the program ends. A library unloaded before the
 * leak check leaves its allocations without a name, so the check could not
 * tell a leak inside Mesa from one in the engine; loaded, every leak names
 * its library and third-party ones can be suppressed by name (lsan.supp). */
int dlclose(void* handle);

int dlclose(void* handle) {
  (void)handle;
  return 0;
}
