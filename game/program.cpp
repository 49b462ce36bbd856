// Start-up, the game loop and the frame loop with its heads-up display.
#include "game/program.h"
#include "game/boardplay.h"

#include <memory>
#include <mutex>
#include <utility>

#include "boardlink/names.h"
#include "font/font.h"
#include "game/icon.h"
#include "game/look.h"
#include "game/marks.h"
#include "game/settings.h"
#include "input/mouse.h"
#include "orbivane/version.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "runtime/arith.h"
#include "runtime/random.h"

namespace orbivane {

ProgramState& program() {
  static ProgramState state;
  return state;
}

// Assigns over the same object, so references from program() stay valid. Dropping the last pointer
// to an open record store runs its destructor, which tries to write the waiting wins.
void ResetProgram() { program() = ProgramState{}; }

// ---- start-up ----------------------------------------------------------------------------------
void LoadGameFont() {
  if (program().font) return;
  RegisterEmbeddedFont();
  program().font = loadfont(u"incbin::vemofont.ift");
}

bool StartUp(std::string* why) {
  LoadGameFont();
  // Must come before GraphicsScale() is read below, since the window's size is worked out from it.
  if (program().scale) SetGraphicsScale(program().scale);
  SetWindowTitle(u"Orbivane");
#ifndef __EMSCRIPTEN__
  SetWindowIcon(DrawIcon(64));  // NOTE: a page's icons are its manifest's; a canvas has none
#endif
  std::vector<GraphicsMode> modes = DesktopModes();
  if (modes.empty()) {
    if (why) *why = "the display reports no display modes";
    return false;
  }
  const GraphicsMode& m = modes.back();
  // Window pixels first, then whole logical pixels: a 1920 x 1080 mode gives 1728 x 952, which at
  // scale 3 opens as 576 x 317. The failure message multiplies back, so it names 1728 x 951.
  const int w = m.width - 192, h = m.height - 128, scale = GraphicsScale();
  if (!OpenGraphics(w / scale, h / scale, 0, 60, 0)) {
    if (why) *why = "cannot open a " + std::to_string(w / scale * scale) + " x " + std::to_string(h / scale * scale) + " window";
    return false;
  }
  return true;
}

void OpenRecords(Messages& messages) {
  ProgramState& st = program();
  if (st.userecords && !st.records) st.records = RecordStore::Open(RecordsPath(), messages);
}

void NoteFirstRun() {
  ProgramState& st = program();
  if (st.records && !st.records->off()) {
    const std::optional<std::vector<SeedBest>> bests = st.records->Bests();
    st.firstrun = bests && bests->empty() && st.records->pending() == 0;
  } else {
    st.firstrun = Setting(kWonSetting) != "1";
  }
}

// ---- seeds -------------------------------------------------------------------------------------
int32_t seedfromtext(String& text) {
  if (text.empty()) {
    // NOTE: widened first, so the clock's most negative value has an absolute value too.
    int64_t now = ClockMillis();
    int32_t seed = static_cast<int32_t>((now < 0 ? -now : now) % 100000);
    text = IntToString(seed);
    return seed;
  }
  String digits;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      digits += c;
    } else {
      // Different texts can share a seed: "a1" becomes 97 then 1, read as 971, the same as typing
      // 971.
      digits += IntToString(c);
    }
  }
  return ParseInt(digits);
}

String elapsedtext(int32_t ms) {
  return IntToString(ms / 1000) + u"." + padleft(IntToString((ms / 10) % 100), u"0", 2);
}

// ---- one game ----------------------------------------------------------------------------------
namespace {
int OwnedCount(const map& galaxy, const Ref<player>& p) {
  int n = 0;
  for (const auto& w : galaxy.worlds) n += w->owner == p ? 1 : 0;
  return n;
}

// A world's place in the galaxy's list; -1 for none.
int32_t PlaceOf(const map& galaxy, const Ref<world>& w) {
  int32_t i = 0;
  for (const auto& o : galaxy.worlds) {
    if (o == w) return i;
    ++i;
  }
  return -1;
}

// What the camera reads of the mouse state, from a frame's record.
MouseState MouseOf(const ReplayFrame& in) {
  MouseState m;
  m.mousex = in.mousex, m.mousey = in.mousey;
  for (int b = 1; b <= 3; ++b) {
    const auto bit = static_cast<uint8_t>(1 << (b - 1));
    m.mousedown[b] = (in.held & bit) ? 1 : 0;
    m.mousehit[b] = (in.hit & bit) ? 1 : 0;
    m.mouserelease[b] = (in.released & bit) ? 1 : 0;
  }
  m.mousewheel = in.wheel;
  return m;
}

// The frame's input from the platform: the mouse state, the game's keys, the marks, the screen.
void TakeInput(ReplayFrame& in) {
  const MouseState& m = mouse();
  in.mousex = m.mousex, in.mousey = m.mousey;
  in.held = in.hit = in.released = 0;
  for (int b = 1; b <= 3; ++b) {
    const auto bit = static_cast<uint8_t>(1 << (b - 1));
    if (m.mousedown[b]) in.held |= bit;
    if (m.mousehit[b]) in.hit |= bit;
    if (m.mouserelease[b]) in.released |= bit;
  }
  in.wheel = m.mousewheel;
  in.keys = static_cast<uint8_t>((KeyDown(kKeyEscape) ? kReplayKeyEscape : 0) | (KeyDown('M') ? kReplayKeyMarks : 0) |
                                 (KeyDown('S') ? kReplayKeySound : 0));
  in.marks = program().marks;
}

std::string WorldName(int32_t place) { return "world " + std::to_string(int64_t{place} + 1); }

// Where a replay's purchase and the rules' part: what the click bought against what the record says.
std::string PurchaseDrift(int32_t bought, int32_t recorded, const Ref<world>& over, const map& galaxy) {
  if (bought >= 0 && recorded >= 0) return "the click buys " + WorldName(bought) + ", the replay says " + WorldName(recorded);
  if (bought >= 0) return "the click buys " + WorldName(bought) + ", which the replay does not say";
  if (over && PlaceOf(galaxy, over) == recorded) return "the replay buys " + WorldName(recorded) + ", which the rules refuse then";
  return "the replay buys " + WorldName(recorded) + ", but the click is not on it";
}

void TakeOwnership(map& galaxy, const Ref<player>& you) {
  bool taken[3] = {false, false, false};
  for (auto& w : galaxy.worlds) {
    if (w->color < 0 || w->color > 2 || taken[w->color]) continue;
    taken[w->color] = true;
    w->owner = you;
  }
}
}  // namespace

game::game(Ref<map> g, String seed, int32_t value, int32_t start)
    : galaxy(std::move(g)), seedtext(std::move(seed)), seedvalue(value), starttime(start) {
  view = std::make_shared<camera>();
  view->target = galaxy;
  you = std::make_shared<player>();
  TakeOwnership(*galaxy, you);
}

game::game(Ref<map> g) : game(std::move(g), program().seedtext, program().seedvalue, ClockMillis()) {
  ReplayHeader h;
  h.seedtext = ToUtf8(seedtext);
  h.seedvalue = seedvalue;
  h.version = ORBIVANE_VERSION;
  h.screenw = GraphicsWidth(), h.screenh = GraphicsHeight();
  h.scale = GraphicsScale();
  h.starttime = starttime;
  recording = ReplayWriter(h);
}

void game::frame() {
  ReplayFrame in;
  play(in, Mode::Live);
}

std::string game::replayframe(const ReplayFrame& in, bool draw) {
  ReplayFrame copy = in;
  return play(copy, draw ? Mode::Replay : Mode::Check);
}

// NOTE: one road for playing and replaying, so that a replay can only drift where its record
// does: live, each input is read from the platform as the frame reaches it and written into in;
// replayed, it is read from in.
std::string game::play(ReplayFrame& in, Mode mode) {
  const bool live = mode == Mode::Live, draw = mode != Mode::Check;
  events.clear();
  if (draw) Cls();
  if (live) {
    in.start = FrameMillis();
    in.screenw = GraphicsWidth(), in.screenh = GraphicsHeight();
    in.layout = layout_.has_value();
    if (layout_) in.covered = std::move(*layout_);
    layout_.reset();
    in.home = std::exchange(home_, false);
  }
  if (in.layout) {
    view->FitWhole({0, 0, static_cast<float>(in.screenw), static_cast<float>(in.screenh)}, in.covered, in.screenw,
                   in.screenh);
    view->covered = in.covered;
  }
  if (in.home) view->GoHome();
  if (!won && galaxy->allownedby(you)) {
    won = true;
    if (live) {
      result = recordwin();
      // NOTE: for the runs that cannot ask the records whether a game was ever won (NoteFirstRun).
      if (program().messages && Setting(kWonSetting) != "1") KeepSetting(kWonSetting, "1", *program().messages);
    }
    events.push_back(GameEvent::Won);
  }
  if (!won) elapsed = SubWrap(in.start, starttime);
  // NOTE: the first tick runs in the first frame whatever the clock reads; comparing with a last
  // tick of 0 would hold it back for as long as the clock is below 500 or negative.
  const bool due = !won && (!ticked || SubWrap(in.start, lasttick) >= 500);
  if (!live && due != in.ticked) return due ? "no tick where one is due" : "a tick where none is due";
  if (due) {
    const int before = OwnedCount(*galaxy, you);
    galaxy->updategame(you);
    if (live) in.ticked = true, in.aftertick = ClockMillis();
    lasttick = in.aftertick;
    ticked = true;
    if (OwnedCount(*galaxy, you) > before) events.push_back(GameEvent::Joined);
  } else if (live) {
    in.aftertick = in.start;
  }
  if (live) TakeInput(in);
  const MouseState m = MouseOf(in);
  view->marks = in.marks;
  view->steer(m, in.screenw, in.screenh);
  view->hover(m.mousex, m.mousey, in.screenw, in.screenh);
  screenw_ = in.screenw, screenh_ = in.screenh;
  if (draw) view->drawon(you, in.screenw, in.screenh, GraphicsWidth(), GraphicsHeight());
  const int before = OwnedCount(*galaxy, you);
  const Ref<world> over = view->over;
  const int32_t bought = view->click(m, you) ? PlaceOf(*galaxy, over) : -1;
  NoteClick(m, before);
  if (draw) drawhud();
  if (live) {
    in.bought = bought;
    if (!won) recording.Add(in);
  } else if (bought != in.bought) {
    return PurchaseDrift(bought, in.bought, over, *galaxy);
  }
  return {};
}

void game::LayOut(std::vector<Box> covered) { layout_ = std::move(covered); }

void game::GoHome() { home_ = true; }

void game::redraw() const {
  Cls();
  view->drawon(you, screenw_, screenh_, GraphicsWidth(), GraphicsHeight());
  drawhud();
}

// NOTE: the purchase is the camera's; what it did shows in the worlds owned before and after.
void game::NoteClick(const MouseState& m, int ownedbefore) {
  if (OwnedCount(*galaxy, you) > ownedbefore) {
    events.push_back(GameEvent::Bought);
  } else if (m.mouserelease[1] && view->over && !view->over->getcost(you).empty()) {
    events.push_back(GameEvent::Refused);
  }
}

std::string game::replay() const { return recording.Finish(won, won ? elapsed : 0); }

WinResult game::recordwin() const {
  const ProgramState& st = program();
  WinResult r;
  r.ms = elapsed;
  const std::string bytes = replay();
  SubmitWin(bytes);
  if (!st.records || st.records->off()) return r;
  const std::string seed = ToUtf8(seedtext);
  // NOTE: the best before this win is read first; the win itself may wait for the file.
  const std::optional<SeedBest> before = st.records->Best(seed);
  st.records->Record({seed, seedvalue, elapsed, NowUtcMillis(), ORBIVANE_VERSION}, bytes);
  r.recorded = true;
  if (before) r.bestbefore = before->ms;
  r.wins = (before ? before->wins : 0) + 1;
  return r;
}

void game::drawhud() const {
  const int h = GraphicsHeight();
  SetColour(kPanelColour);
  for (const Box& b : HudPanels()) DrawPanel(b);
  SetColour(kTextColour);
  drawtext(u"Resources:", 8, 4);
  drawtext(u"Elapsed: " + elapsedtext(elapsed) + u" s", 8, 66);
  drawtext(u"Seed: " + seedtext, 8, static_cast<float>(h - 19));
  static const char16_t* const kNames[3] = {u"R", u"G", u"B"};
  for (int i = 0; i < 3; ++i) {
    SetColor(worldcolors[i].r, worldcolors[i].g, worldcolors[i].b);
    drawtext(String(kNames[i]) + u": " + IntToString(you->resource[i]), 8,
             static_cast<float>((i + 1) * 16 + 2));
    if (view->marks) DrawMark(i, HudMarkBox(i));
  }
}

String TodaysSeed() { return FromUtf8(board::DailySeed(NowUtcMillis())); }

std::vector<Box> HudPanels() {
  return {{0, 0, 180, 92}, {0, static_cast<float>(GraphicsHeight() - 20), 180, 20}};
}

// ---- a new game ---------------------------------------------------------------------------------
Ref<map> GenerateGalaxy(int32_t seedvalue) {
  static std::mutex turns;
  std::lock_guard<std::mutex> lock(turns);
  SeedRandom(seedvalue);
  auto galaxy = std::make_shared<map>();
  galaxy->generate(36, 1200.0, 240.0, 2048);
  return galaxy;
}

Ref<game> StartGame(const String& typed) {
  ProgramState& st = program();
  st.seedtext = LowerCase(typed);
  st.seedvalue = seedfromtext(st.seedtext);
  return std::make_shared<game>(GenerateGalaxy(st.seedvalue));
}

}  // namespace orbivane
