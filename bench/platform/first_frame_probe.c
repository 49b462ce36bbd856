/* A measuring aid, loaded with LD_PRELOAD by startup.py and never linked into anything: it wraps
 * SDL_GL_SwapWindow, and at the first presented frame writes the CLOCK_MONOTONIC time in
 * nanoseconds to the file named by FIRST_FRAME_FILE and ends the process with status 0. So the
 * program under test needs no switch of its own, and the peak memory is measured up to the same
 * point in both programs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*swap_fn)(void*);

void SDL_GL_SwapWindow(void* window) {
  swap_fn real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const char* path = getenv("FIRST_FRAME_FILE");
  FILE* f = path ? fopen(path, "w") : NULL;
  if (f) {
    fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    fclose(f);
  }
  _exit(0);
}
