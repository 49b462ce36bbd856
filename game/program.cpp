// Start-up, the game loop and the frame loop with its heads-up display.
#include "game/program.h"

#include <memory>
#include <utility>

#include "font/font.h"
#include "game/icon.h"
#include "game/look.h"
#include "game/marks.h"
#include "input/mouse.h"
#include "orbivane/version.h"
#include "platform/graphics.h"
#include "runtime/arith.h"
#include "runtime/random.h"

namespace orbivane {

ProgramState& program() {
  static ProgramState state;
  return state;
}

void ResetProgram() { program() = ProgramState{}; }

// ---- start-up ----------------------------------------------------------------------------------
void LoadGameFont() {
  if (program().font) return;
  RegisterEmbeddedFont();
  program().font = loadfont(u"incbin::vemofont.ift");
}

bool StartUp(std::string* why) {
  LoadGameFont();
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
}  // namespace

game::game(Ref<map> g) : galaxy(std::move(g)) {
  view = std::make_shared<camera>();
  view->target = galaxy;
  you = std::make_shared<player>();
  bool taken[3] = {false, false, false};
  for (auto& w : galaxy->worlds) {
    if (w->color < 0 || w->color > 2 || taken[w->color]) continue;
    taken[w->color] = true;
    w->owner = you;
  }
  starttime = ClockMillis();
}

void game::frame() {
  events.clear();
  Cls();
  const int32_t framestart = ClockMillis();
  if (!won && galaxy->allownedby(you)) {
    won = true;
    recordwin();
    events.push_back(GameEvent::Won);
  }
  if (!won) elapsed = SubWrap(framestart, starttime);
  // NOTE: the first tick runs in the first frame whatever the clock reads; comparing with a last
  // tick of 0 would hold it back for as long as the clock is below 500 or negative.
  if (!won && (!ticked || SubWrap(framestart, lasttick) >= 500)) {
    const int before = OwnedCount(*galaxy, you);
    galaxy->updategame(you);
    lasttick = ClockMillis();
    ticked = true;
    if (OwnedCount(*galaxy, you) > before) events.push_back(GameEvent::Joined);
  }
  view->marks = program().marks;
  const int before = OwnedCount(*galaxy, you);
  view->update(you);
  NoteClick(before);
  drawhud();
}

// NOTE: the purchase is the camera's; what it did shows in the worlds owned before and after.
void game::NoteClick(int ownedbefore) {
  if (OwnedCount(*galaxy, you) > ownedbefore) {
    events.push_back(GameEvent::Bought);
  } else if (mouse().mouserelease[1] && view->over && !view->over->getcost(you).empty()) {
    events.push_back(GameEvent::Refused);
  }
}

void game::recordwin() const {
  const ProgramState& st = program();
  if (st.records) st.records->Record({ToUtf8(st.seedtext), st.seedvalue, elapsed, NowUtcMillis(), ORBIVANE_VERSION});
}

void game::drawhud() const {
  const int h = GraphicsHeight();
  SetColour(kPanelColour);
  for (const Box& b : HudPanels()) DrawPanel(b);
  SetColour(kTextColour);
  drawtext(u"Resources:", 8, 4);
  drawtext(u"Elapsed: " + elapsedtext(elapsed) + u" s", 8, 66);
  drawtext(u"Seed: " + program().seedtext, 8, static_cast<float>(h - 19));
  static const char16_t* const kNames[3] = {u"R", u"G", u"B"};
  for (int i = 0; i < 3; ++i) {
    SetColor(worldcolors[i].r, worldcolors[i].g, worldcolors[i].b);
    drawtext(String(kNames[i]) + u": " + IntToString(you->resource[i]), 8,
             static_cast<float>((i + 1) * 16 + 2));
    if (program().marks) DrawMark(i, HudMarkBox(i));
  }
}

std::vector<Box> HudPanels() {
  return {{0, 0, 180, 92}, {0, static_cast<float>(GraphicsHeight() - 20), 180, 20}};
}

// ---- a new game ---------------------------------------------------------------------------------
Ref<game> StartGame(const String& typed) {
  ProgramState& st = program();
  st.seedtext = LowerCase(typed);
  st.seedvalue = seedfromtext(st.seedtext);
  SeedRandom(st.seedvalue);
  auto galaxy = std::make_shared<map>();
  galaxy->generate(36, 1200.0, 240.0, 2048);
  return std::make_shared<game>(galaxy);
}

}  // namespace orbivane
