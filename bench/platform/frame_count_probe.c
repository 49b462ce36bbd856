/* A measuring aid, loaded with LD_PRELOAD by bench/widgets/notepad_window.py and never linked into
 * anything: it wraps SDL_GL_SwapWindow and, after every presented frame, writes the number of
 * frames so far to the start of the file named by FRAME_COUNT_FILE (eight bytes, little-endian),
 * so that a script can count a program's frames while it runs without a switch of the program's
 * own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

typedef void (*swap_fn)(void*);

void SDL_GL_SwapWindow(void* window) {
  static swap_fn real;
  static int fd = -2;
  static uint64_t frames;
  if (!real) real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  if (fd == -2) {
    const char* path = getenv("FRAME_COUNT_FILE");
    fd = path ? open(path, O_WRONLY | O_CLOEXEC) : -1;
  }
  ++frames;
  if (fd >= 0 && pwrite(fd, &frames, sizeof frames, 0) != (ssize_t)sizeof frames) {
    close(fd);
    fd = -1;
  }
}
