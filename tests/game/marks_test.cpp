// The marks that tell a world's colour by shape: on every world, at every zoom, beside the heads-up
// display's resource lines, switched by --marks and the key M; and nothing of them without.
#include <algorithm>
#include <cmath>

#include "game/marks.h"
#include "game_fixture.h"

namespace orbivane::testing {
namespace {

// A mark as the drawing list shows it: its black fill, one shape, and the box around it.
struct DrawnMark {
  Mark shape = Mark::None;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the fill's bounds
  std::size_t edge = 0, first = 0, last = 0;  // its commands in the list: edge, then fill
  bool edged = false;  // a white edge of the same kind comes right before, enclosing the fill
};

bool Black(const DrawCommand& c) { return c.state.r == 0 && c.state.g == 0 && c.state.b == 0; }
bool White(const DrawCommand& c) { return c.state.r == 255 && c.state.g == 255 && c.state.b == 255; }
bool Shape(const DrawCommand& c) { return c.kind == DrawKind::Rect || c.kind == DrawKind::Oval; }

// Every mark in a frame: runs of black rects or ovals (nothing else draws black shapes; price
// labels are black glyph images). A run of rects each wider than the one above is a triangle.
std::vector<DrawnMark> Marks(const DrawList& list) {
  std::vector<DrawnMark> marks;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!Shape(list[i]) || !Black(list[i])) continue;
    std::size_t j = i;
    while (j + 1 < list.size() && Shape(list[j + 1]) && Black(list[j + 1]) && list[j + 1].kind == list[i].kind) ++j;
    DrawnMark m;
    m.first = i, m.last = j;
    m.x0 = list[i].x, m.y0 = list[i].y, m.x1 = list[i].x + list[i].w, m.y1 = list[i].y + list[i].h;
    bool widening = true;
    for (std::size_t k = i + 1; k <= j; ++k) {
      widening = widening && list[k].w > list[k - 1].w && list[k].y == list[k - 1].y + list[k - 1].h;
      m.x0 = std::min(m.x0, list[k].x), m.y0 = std::min(m.y0, list[k].y);
      m.x1 = std::max(m.x1, list[k].x + list[k].w), m.y1 = std::max(m.y1, list[k].y + list[k].h);
    }
    if (list[i].kind == DrawKind::Oval) m.shape = j == i ? Mark::Circle : Mark::None;
    else m.shape = j == i ? Mark::Square : widening ? Mark::Triangle : Mark::None;
    m.edge = i;
    while (m.edge > 0 && White(list[m.edge - 1]) && list[m.edge - 1].kind == list[i].kind) --m.edge;
    // The edge lies just outside the fill all round.
    float ex0 = INFINITY, ey0 = INFINITY, ex1 = -INFINITY, ey1 = -INFINITY;
    for (std::size_t k = m.edge; k < i; ++k) {
      ex0 = std::min(ex0, list[k].x), ey0 = std::min(ey0, list[k].y);
      ex1 = std::max(ex1, list[k].x + list[k].w), ey1 = std::max(ey1, list[k].y + list[k].h);
    }
    m.edged = m.edge < i && ex0 < m.x0 && ey0 < m.y0 && ex1 > m.x1 && ey1 > m.y1;
    marks.push_back(m);
    i = j;
  }
  return marks;
}

// The galaxy of the drawing test: w0 (red) and w1 (green) owned, w2 (blue, 50) and w3 (red, 30)
// labelled with a price, w4 (green) far off, unowned and unlabelled. The cursor hovers nothing.
class MarksTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    galaxy = std::make_shared<map>();
    map& m = *galaxy;
    worlds = {AddWorld(m, 0, 0, world::COLR), AddWorld(m, 100, 0, world::COLG),
              AddWorld(m, 0, 100, world::COLB, 50), AddWorld(m, 100, 100, world::COLR, 30),
              AddWorld(m, -200, 0, world::COLG)};
    Link(worlds[0], worlds[1]), Link(worlds[0], worlds[2]), Link(worlds[1], worlds[3]), Link(worlds[2], worlds[3]);
    you = std::make_shared<player>();
    worlds[0]->owner = worlds[1]->owner = you;
    view.target = galaxy;
    h->SetMouse(790, 590);
  }
  const DrawList& Draw(bool marks, double zoom = 1.0) {
    view.marks = marks;
    view.zoom = zoom;
    Cls();
    SampleInput();
    view.update(you);
    return PendingDrawList();
  }
  Ref<map> galaxy;
  std::vector<Ref<world>> worlds;
  Ref<player> you;
  camera view;
};

using WorldMarks = MarksTest;

// Each world carries its colour's shape, in black with a white edge, drawn after its disc and
// before its label: in the middle of the disc, or above the label. At the smallest discs a mark
// above a label leaves the disc rather than touch the label; it never shrinks below 12 pixels.
TEST_F(WorldMarks, EveryWorldCarriesItsColoursShapeClearOfItsLabel) {
  const Mark want[5] = {Mark::Triangle, Mark::Square, Mark::Circle, Mark::Triangle, Mark::Square};
  const bool labelled[5] = {false, false, true, true, false};
  for (double zoom : {1.0, 0.25, 0.05, 4.0, 40.0}) {
    const DrawList& frame = Draw(true, zoom);
    const double r = view.radius();
    const std::vector<DrawnMark> marks = Marks(frame);
    ASSERT_EQ(marks.size(), 5u) << "zoom " << zoom;
    const std::vector<TextRun> runs = TextRuns(frame);
    for (int i = 0; i < 5; ++i) {
      const DrawnMark& m = marks[i];
      const std::string at = "world " + std::to_string(i) + " at zoom " + std::to_string(zoom);
      EXPECT_EQ(m.shape, want[i]) << at;
      EXPECT_TRUE(m.edged) << at;
      const double sx = worlds[i]->x * zoom + view.originx(), sy = worlds[i]->y * zoom + view.originy();
      const double side = std::max(m.x1 - m.x0, m.y1 - m.y0);
      EXPECT_GE(side, 10) << at;  // a square is a little smaller than its box
      EXPECT_LE(side, kMaxMarkSide) << at;
      EXPECT_NEAR((m.x0 + m.x1) / 2, sx, 1) << at;
      // After its disc (the last oval of that size before the mark), before anything else's.
      std::size_t disc = frame.size();
      for (std::size_t k = 0; k < m.first; ++k)
        if (frame[k].kind == DrawKind::Oval && frame[k].w == static_cast<float>(2 * r) &&
            frame[k].x == static_cast<float>(sx - r))
          disc = k;
      ASSERT_LT(disc, m.first) << at;
      // Its label ("50" or "30", 12 pixels wide in the test font): 12 outline runs around
      // (sx - 7, sy - 9) and the price there, all below the mark.
      int label_runs = 0;
      for (const TextRun& run : runs) {
        const double dy = run.y - (sy - 9);
        if (std::abs(run.x - (sx - 7)) > 1.01 || dy < -1.01 || dy > 2.01) continue;
        ++label_runs;
        EXPECT_GT(run.y - 1, m.y1) << at << ": the label's outline reaches the mark";
      }
      EXPECT_EQ(label_runs, labelled[i] ? 13 : 0) << at;
      if (!labelled[i]) {
        // In the middle of the disc, wholly inside it.
        EXPECT_NEAR((m.y0 + m.y1) / 2, sy, 1) << at;
        const double corner = std::hypot(std::max(sx - m.x0, m.x1 - sx), std::max(sy - m.y0, m.y1 - sy));
        EXPECT_LT(corner, r) << at;
      }
    }
  }
}

// Without marks the frame is exactly what it was: the marks only add their own commands.
TEST_F(WorldMarks, MarksOnlyAddTheirOwnCommands) {
  const DrawList plain = Draw(false);
  EXPECT_TRUE(Marks(plain).empty());
  const DrawList marked = Draw(true);
  DrawList rest;
  const std::vector<DrawnMark> marks = Marks(marked);
  for (std::size_t k = 0, next = 0; k < marked.size(); ++k) {
    if (next < marks.size() && k == marks[next].edge) {
      k = marks[next++].last;  // the edge and the fill
      continue;
    }
    rest.push_back(marked[k]);
  }
  ASSERT_EQ(rest.size(), plain.size());
  for (std::size_t k = 1; k < rest.size(); ++k) {  // after the Clear, which keeps the state it found
    EXPECT_TRUE(rest[k].kind == plain[k].kind && rest[k].x == plain[k].x && rest[k].y == plain[k].y &&
                rest[k].w == plain[k].w && rest[k].h == plain[k].h && rest[k].state.r == plain[k].state.r &&
                rest[k].state.g == plain[k].state.g && rest[k].state.b == plain[k].state.b)
        << "command " << k;
  }
}

// The heads-up display: each resource line ends with its colour's mark, inside the panel, right of
// the text and within the line; only when marks are on.
TEST_F(WorldMarks, ResourceLinesCarryTheSameMarks) {
  for (bool on : {false, true}) {
    program().marks = on;
    game g(galaxy);
    Frame(g);
    const DrawList& frame = h->lastframe;
    std::size_t panel = 0;
    for (std::size_t k = 0; k < frame.size(); ++k)
      if (frame[k].kind == DrawKind::Rect && frame[k].state.b == 60 && !panel) panel = k;
    ASSERT_GT(panel, 0u);
    std::vector<DrawnMark> hud;
    for (const DrawnMark& m : Marks(frame))
      if (m.first > panel) hud.push_back(m);
    if (!on) {
      EXPECT_TRUE(hud.empty());
      continue;
    }
    ASSERT_EQ(hud.size(), 3u);
    const Mark want[3] = {Mark::Triangle, Mark::Square, Mark::Circle};
    std::vector<TextRun> runs = TextRuns(frame);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(hud[i].shape, want[i]) << "line " << i;
      EXPECT_TRUE(hud[i].edged) << "line " << i;
      const float line = (i + 1) * 16 + 2;
      EXPECT_GE(hud[i].y0, line) << "line " << i;
      EXPECT_LE(hud[i].y1, line + 16) << "line " << i;
      EXPECT_LE(hud[i].x1 + 2, 180) << "line " << i;
      for (const TextRun& r : runs) {
        if (r.y != line) continue;
        EXPECT_LT(r.x + r.text.size() * kGlyphAdvance, hud[i].x0) << "line " << i;
      }
    }
  }
}

// The key M during a game switches the marks, once a press however long it is held; M at the seed
// prompt (typed into a seed) does not.
TEST_F(WorldMarks, TheKeyMSwitchesThemDuringAGame) {
  App app;
  auto step = [&](bool m) {
    h->SetKey('M', m);
    StepFrame([&] { return app.Step(); });
  };
  step(true);  // at the prompt
  step(false);
  EXPECT_FALSE(program().marks);
  ASSERT_EQ(app.current(), nullptr);
  h->SetKey(13, true);
  step(false);
  h->SetKey(13, false);
  ASSERT_NE(app.current(), nullptr);
  struct Row {
    bool m, marks;
  } rows[] = {{false, false}, {true, true}, {true, true}, {true, true}, {false, true}, {true, false},
              {false, false}, {true, true}};
  for (const Row& row : rows) {
    step(row.m);
    EXPECT_EQ(program().marks, row.marks);
    const std::size_t worlds_and_lines = static_cast<std::size_t>(app.current()->galaxy->worlds.Count()) + 3;
    EXPECT_EQ(Marks(h->lastframe).size(), row.marks ? worlds_and_lines : 0u);
  }
}

}  // namespace
}  // namespace orbivane::testing
