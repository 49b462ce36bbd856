// The yardstick for start-up time and memory: the least an SDL2 + OpenGL program does to show a
// frame. It opens a window of the size the game picks (the last display mode less 192 x 128) with
// the same kind of context (OpenGL 3.3 core, no vertical sync), clears it, presents one frame and
// ends.
// With --draw it also draws one triangle through a trivial shader: on a software driver the first
// draw compiles the whole pipeline, a cost every program that draws anything pays once.
// With --loop it goes on clearing and presenting a frame every 30 ms (the pace of RunFrames) until
// it is closed or killed: what a window that draws nothing costs (bench/widgets/notepad_window.py).
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

void DrawOneTriangle() {
  const char* vs = "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
  const char* fs = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  GLuint program = glCreateProgram();
  for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    glAttachShader(program, s);
  }
  glLinkProgram(program);
  const float points[6] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
  GLuint vao, vbo;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof points, points, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace

int main(int argc, char** argv) {
  const bool draw = argc > 1 && std::strcmp(argv[1], "--draw") == 0;
  const bool loop = argc > 1 && std::strcmp(argv[1], "--loop") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  int w = 640, h = 480;
  const int n = SDL_GetNumDisplayModes(0);
  SDL_DisplayMode m;
  if (n > 0 && SDL_GetDisplayMode(0, n - 1, &m) == 0 && m.w > 192 && m.h > 128) w = m.w - 192, h = m.h - 128;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (draw) DrawOneTriangle();
  SDL_GL_SwapWindow(window);
  for (bool open = loop; open;) {
    const Uint64 start = SDL_GetTicks64();
    while (SDL_PollEvent(&e)) open = open && e.type != SDL_QUIT;
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    const Uint64 spent = SDL_GetTicks64() - start;
    if (spent < 30) SDL_Delay(Uint32(30 - spent));
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
