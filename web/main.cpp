// The browser build's entry: the game on the web backend, and the page's hooks. The hooks are
// C functions the page (and the browser tests) call: the current galaxy as JSON, and the page's
// own frame measurements. A shared board serving the page (at its own origin) gives the seed
// prompt today's three fastest and takes the page's wins, under the name ?name=NAME gives (kept in
// the settings). A link ?seed=TEXT starts the first game on that seed, as --seed
// does on the desktop (?daily: today's galaxy, as --daily), and every game started puts its own
// link in the address bar, in a history entry of its own: Back leaves a game for the prompt.
// ?mute=1 starts without sound, as --mute does.
#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>

#include "backends/web/web_audio.h"
#include "backends/web/web_backend.h"
#include "game/app.h"
#include "game/boardplay.h"
#include "game/feedback.h"
#include "game/program.h"
#include "game/settings.h"
#include "game/seedprompt.h"
#include "game/worlds_json.h"
#include "platform/graphics.h"

namespace {

orbivane::App* app = nullptr;  // the screens; lives as long as the page
orbivane::WebBackend* web = nullptr;
std::string json;
const orbivane::game* linked = nullptr;  // the game whose link the address bar shows

// The page's history, one entry per game above the prompt's: a game started from the prompt
// pushes an entry with its link (?seed=TEXT), a game started from a game (play again) takes the
// place of the one before, and a game left any other way than by Back goes back to the prompt's
// entry. So Back from a game lands on the prompt, and Back from the prompt leaves the site.
EM_JS(void, orbivane_enter_game, (const char* seed), {
  var url = new URL(location.href);
  url.searchParams.set('seed', UTF8ToString(seed));
  url.searchParams.delete('daily');
  if (history.state && history.state.orbivane === 'game') {
    history.replaceState({ orbivane: 'game' }, "", url.href);
  } else {
    history.pushState({ orbivane: 'game' }, "", url.href);
  }
});
EM_JS(void, orbivane_leave_game, (), {
  if (history.state && history.state.orbivane === 'game') history.back();
});
// Back (or any move to an entry that is not a game's) while a game is up: the prompt.
EM_JS(void, orbivane_listen_history, (), {
  addEventListener('popstate', function(e) {
    if (!(e.state && e.state.orbivane === 'game')) _orbivane_back_to_prompt();
  });
});
// The prompt's entry without the link it was opened with: a reload there shows the prompt. A game's
// entry reloaded stays the game's (the game started again takes it over).
EM_JS(void, orbivane_forget_link, (), {
  if (history.state && history.state.orbivane === 'game') return;
  var url = new URL(location.href);
  url.searchParams.delete('seed');
  url.searchParams.delete('daily');
  history.replaceState(null, "", url.href);
});
// The page's own address without its query and fragment.
EM_JS(int, orbivane_page_base_length, (), { return lengthBytesUTF8(location.origin + location.pathname); });
EM_JS(void, orbivane_page_base, (char* out, int size), { stringToUTF8(location.origin + location.pathname, out, size); });

// The page's link to a seed's galaxy: its address with ?seed=TEXT, the text percent-encoded.
std::string SeedPageLink(const std::string& seed) {
  std::string link(static_cast<std::size_t>(orbivane_page_base_length()) + 1, '\0');
  orbivane_page_base(link.data(), static_cast<int>(link.size()));
  link.resize(link.size() - 1);
  link += "?seed=";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : seed) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      link += static_cast<char>(c);
    } else {
      link += '%';
      link += kHex[c >> 4];
      link += kHex[c & 15];
    }
  }
  return link;
}

// ?seed=TEXT: the first game's seed, as if typed at the prompt (a seed the prompt could not take
// leaves the prompt up); ?daily: today's galaxy. Either way the prompt's entry forgets the link.
void TakeSeedLink() {
  using namespace orbivane;
  if (PageParameter("daily")) {
    program().firstseed = TodaysSeed();
    orbivane_forget_link();
    return;
  }
  const std::optional<std::string> seed = PageParameter("seed");
  if (!seed) return;
  const String text = FromUtf8(*seed);
  if (std::string why = SeedRefusal(text); !why.empty()) {
    std::fprintf(stderr, "orbivane: ?seed=: %s\n", why.c_str());
    return;
  }
  program().firstseed = text;
  orbivane_forget_link();
}

// One frame of the game, then what the page shows around it: the history entry of a game just
// started or left, and the phone's keyboard while the screen up reads typed text.
bool Step() {
  const bool going = app->Step();
  const orbivane::game* now = app->current().get();
  if (now != linked) {
    if (now) {
      orbivane_enter_game(orbivane::ToUtf8(now->seedtext).c_str());
    } else {
      orbivane_leave_game();
    }
  }
  linked = now;
  web->WantText(going && app->screen() && app->screen()->WantsTextInput());
  return going;
}

}  // namespace

extern "C" {

// The page's Back button: a game up goes to the prompt at the next frame.
EMSCRIPTEN_KEEPALIVE void orbivane_back_to_prompt() {
  if (app && app->current()) app->Show(orbivane::PromptScreen());
}

// The worlds of the galaxy being played ("" at the seed prompt); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* orbivane_worlds_json() {
  json = app && app->current() ? orbivane::WorldsJson(*app->current()->galaxy) : std::string();
  return json.c_str();
}

// The game being played ("" at the seed prompt), for the tests: the view, the worlds the player
// owns (by their place in orbivane_worlds_json), the logical screen and its scale, the resources,
// whether it is won, whether the sound is muted, the world under the pointer (-1: none) and the
// elapsed ms the display shows.
EMSCRIPTEN_KEEPALIVE const char* orbivane_state_json() {
  const orbivane::game* g = app ? app->current().get() : nullptr;
  json.clear();
  if (!g) return json.c_str();
  char view[160];
  std::snprintf(view, sizeof view, "{\"zoom\":%.17g,\"x\":%.17g,\"y\":%.17g,\"owned\":[", g->view->zoom, g->view->x,
                g->view->y);
  json = view;
  int i = 0, over = -1;
  bool first = true;
  for (const auto& w : g->galaxy->worlds) {
    if (w->owner == g->you) json += (first ? "" : ",") + std::to_string(i), first = false;
    if (w == g->view->over) over = i;
    ++i;
  }
  json += "],\"screen\":[" + std::to_string(orbivane::GraphicsWidth()) + "," +
          std::to_string(orbivane::GraphicsHeight()) + "," + std::to_string(orbivane::GraphicsScale()) + "]";
  json += ",\"resources\":[" + std::to_string(g->you->resource[0]) + "," + std::to_string(g->you->resource[1]) +
          "," + std::to_string(g->you->resource[2]) + "],\"won\":" + (g->won ? "true" : "false") +
          ",\"muted\":" + (orbivane::program().muted ? "true" : "false") + ",\"over\":" + std::to_string(over) +
          ",\"elapsed\":" + std::to_string(g->elapsed) + "}";
  return json.c_str();
}

// For the tests: the replay of the best win that has one, in the page's records, of the seed played
// last, in hexadecimal ("" when there is none).
EMSCRIPTEN_KEEPALIVE const char* orbivane_test_best_replay() {
  json.clear();
  const auto& records = orbivane::program().records;
  const std::optional<std::string> replay =
      records ? records->BestReplay(orbivane::ToUtf8(orbivane::program().seedtext)) : std::nullopt;
  static const char kDigits[] = "0123456789abcdef";
  for (unsigned char c : replay.value_or("")) json += {kDigits[c >> 4], kDigits[c & 15]};
  return json.c_str();
}

// For the tests: today's fastest as the seed prompt shows them, one line each, as a JSON array.
EMSCRIPTEN_KEEPALIVE const char* orbivane_today_json() {
  json = "[";
  for (const orbivane::String& line : orbivane::TodayLines()) {
    if (json.size() > 1) json += ",";
    json += "\"";
    for (char c : orbivane::ToUtf8(line)) json += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    json += "\"";
  }
  json += "]";
  return json.c_str();
}

// The screen up ("prompt", "game", "howtoplay"), the buttons it shows ([{"label", "x", "y", "w",
// "h"}, ...] in the game's pixels) and the drawing scale, for the tests; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* orbivane_screen_json() {
  json = "{\"screen\":\"";
  if (app && app->screen()) json += std::string(app->screen()->Name());
  json += "\",\"buttons\":[";
  if (app && app->screen()) {
    bool first = true;
    for (const orbivane::Button& b : app->screen()->Buttons()) {
      char box[96];
      std::snprintf(box, sizeof box, "\"x\":%g,\"y\":%g,\"w\":%g,\"h\":%g}", b.box.x, b.box.y, b.box.w, b.box.h);
      json += std::string(first ? "" : ",") + "{\"label\":\"" + orbivane::ToUtf8(b.label) + "\"," + box;
      first = false;
    }
  }
  json += "],\"scale\":" + std::to_string(orbivane::GraphicsScale()) + "}";
  return json.c_str();
}

// For the tests: every world the player's, so the next frame sees the win.
EMSCRIPTEN_KEEPALIVE void orbivane_test_win() {
  if (!app || !app->current()) return;
  for (auto& w : app->current()->galaxy->worlds) w->owner = app->current()->you;
}

// For the tests: n more of each resource for the player of the game being played.
EMSCRIPTEN_KEEPALIVE void orbivane_test_give(int n) {
  if (app && app->current())
    for (auto& r : app->current()->you->resource) r += n;
}

// The page has loaded SQLite's engine (on the player's first touch): the records open now.
EMSCRIPTEN_KEEPALIVE void orbivane_records_ready() { orbivane::OpenRecords(orbivane::ConsoleMessages()); }

// 1 while the records are open and on, for the tests.
EMSCRIPTEN_KEEPALIVE int orbivane_records_on() {
  const auto& records = orbivane::program().records;
  return records && !records->off() ? 1 : 0;
}

// Frames shown, ms from the page's start to the first frame, ms the frame steps ran in all.
EMSCRIPTEN_KEEPALIVE double orbivane_frames() { return web ? double(web->stats.frames) : 0; }
EMSCRIPTEN_KEEPALIVE double orbivane_first_frame_ms() { return web ? web->stats.firstframems : -1; }
EMSCRIPTEN_KEEPALIVE double orbivane_busy_ms() { return web ? web->stats.busyms : 0; }

}  // extern "C"

int main() {
  using namespace orbivane;
  auto backend = MakeWebBackend();
  web = backend.get();
  SetBackend(std::move(backend));
  std::string why;
  if (!StartUp(&why)) {
    std::fprintf(stderr, "orbivane: %s\n", why.c_str());
    return 1;
  }
  TakeSeedLink();
  orbivane_listen_history();
  program().seedlink = SeedPageLink;
  program().marks = PageParameter("marks") == "1";  // ?marks=1: marks that tell the colours by shape
  program().muted = PageParameter("mute") == "1";    // ?mute=1: starts without sound or buzz
  OpenSettings(ConsoleMessages());
  // ?name=NAME: the player's name on a shared board, kept for the next visits.
  if (const std::optional<std::string> name = PageParameter("name"); name && !name->empty())
    KeepSetting(kBoardNameSetting, *name, ConsoleMessages());
  OpenBoard(ConsoleMessages());  // a shared board at the page's own origin, if one answers
  program().messages = &ConsoleMessages();
  NoteFirstRun();
  SetAudioBackend(MakeWebAudio());
  StartSound(ConsoleMessages());
  app = new App;
  RunFrames(Step);  // the page runs the frames from here on
  return 0;
}
