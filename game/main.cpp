// orbivane: the game's entry point. Answers the command line, installs the window backend, starts
// up, opens the records, the settings and the sound, and plays games until the window is closed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "game/app.h"
#include "game/boardplay.h"
#include "game/cli.h"
#include "game/feedback.h"
#include "game/program.h"
#include "game/replayscreen.h"
#include "game/settings.h"

#ifdef ORBIVANE_HAVE_WINDOW
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_backend.h"
#endif

int main(int argc, char** argv) {
  using namespace orbivane;
  const int status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (status != kKeepRunning) return status;
  std::string why;
#ifdef ORBIVANE_HAVE_WINDOW
  auto backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "orbivane: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));
  // --replay: the game's window (the replay drawn to fit it), no records, Escape ends the program.
  const Ref<ReplayScreen> watch = program().watch ? WatchReplay(*program().watch, nullptr, &why) : nullptr;
  if (!StartUp(&why)) {
    std::fprintf(stderr, "orbivane: %s\n", why.c_str());
    return 1;
  }
  if (watch) {
    OpenSettings(std::cerr);
    SetAudioBackend(MakeSdlAudio());
    StartSound(std::cerr);
    App app(watch);
    RunFrames([&app, &watch] { return app.Step() && !watch->stopped(); });
    SetAudioBackend(nullptr);
    SetBackend(nullptr);
    return 0;
  }
  OpenRecords(std::cerr);
  OpenSettings(std::cerr);
  program().messages = &std::cerr;
  NoteFirstRun();
  OpenBoard(std::cerr);
  SetAudioBackend(MakeSdlAudio());
  StartSound(std::cerr);
  // A lost display ends the process at once (quick_exit): the wins still waiting get a moment.
  std::at_quick_exit([] {
    if (program().records) program().records->Flush(500);
  });
  App app;
  RunFrames([&app] { return app.Step(); });
  program().records.reset();  // the wins still waiting are written, then the file is closed
  program().board.reset();    // a request still in flight is ended
  SetAudioBackend(nullptr);   // the sound device closes, then the window, before main returns
  SetBackend(nullptr);
  return 0;
#else
  std::fprintf(stderr, "orbivane: built without a window backend\n");
  return 1;
#endif
}
