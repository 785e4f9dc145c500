/* The yardstick of the toggle test: what the window system itself keeps
 * for a window with a GL context that was made, used and released
 * correctly. Makes and tears down CYCLES windows with a context each, the
 * way the engine's platform layer does, then opens one more, prints
 * "ready" and waits to be ended. With Mesa, every torn-down window leaves a
 * few X resources of the GL driver behind; the engine may leave no more.
 *
 *   bare_window_cycle CYCLES */
#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>

static SDL_Window* OpenOne(SDL_GLContext* context) {
  SDL_Window* window = SDL_CreateWindow("bare window", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == NULL) return NULL;
  *context = SDL_GL_CreateContext(window);
  SDL_GL_MakeCurrent(window, *context);
  SDL_GL_SwapWindow(window);
  return window;
}

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? atoi(argv[1]) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
  SDL_GLContext context = NULL;
  for (int i = 0; i < cycles; ++i) {
    SDL_Window* window = OpenOne(&context);
    if (window == NULL || context == NULL) return 2;
    SDL_GL_MakeCurrent(NULL, NULL);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
  }
  if (OpenOne(&context) == NULL) return 2;
  printf("ready\n");
  fflush(stdout);
  SDL_Delay(60000);
  return 0;
}
