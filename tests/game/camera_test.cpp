// The camera (zoom, reset, drag, screen mapping), the hit test, the purchase click and the drawing
// calls of one frame.
#include <cmath>

#include "game_fixture.h"

namespace orbivane::testing {
namespace {

class CameraTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    galaxy = std::make_shared<map>();
    view = std::make_shared<camera>();
    view->target = galaxy;
    you = std::make_shared<player>();
  }
  // One frame of the view: sample the scripted mouse, update, and return what was drawn.
  DrawList Frame() {
    Cls();
    SampleInput();
    view->update(you);
    return PendingDrawList();
  }
  Ref<map> galaxy;
  Ref<camera> view;
  Ref<player> you;
};

using Camera = CameraTest;

TEST_F(Camera, WheelZoomsOneStepPerFrame) {
  struct Row {
    int notches;  // + away from the user
    double zoom;
  } rows[] = {{1, 1.25}, {-1, 0.8}, {3, 1.25}, {-4, 0.8}, {0, 1.0}};
  for (const Row& row : rows) {
    // Each row starts again from 1, because a step multiplies the zoom. One step in gives 1.25 and
    // one step out 1 / 1.25 = 0.8, and three or four notches in one frame still count as one step.
    view->zoom = 1.0;
    h->Wheel(row.notches);
    Frame();
    EXPECT_DOUBLE_EQ(view->zoom, row.zoom) << row.notches << " notches";
    // No wheel movement is scripted for this second frame, so a step left over from the first
    // would show here.
    Frame();
    EXPECT_DOUBLE_EQ(view->zoom, row.zoom) << "the wheel only acts in the frame it moved";
  }
}

TEST_F(Camera, DiscRadiusNeverFallsBelowSixteen) {
  // The radius is 48 times the zoom, but at least 16. Zoom 0.5 gives 24, while 0.25 would give 12
  // and is raised to 16.
  for (auto [zoom, radius] : {std::pair{1.0, 48.0}, {0.5, 24.0}, {0.25, 16.0}, {0.01, 16.0}}) {
    view->zoom = zoom;
    EXPECT_DOUBLE_EQ(view->radius(), radius) << "zoom " << zoom;
  }
}

TEST_F(Camera, RightDragMovesEveryWorldAndMiddleResetsOnlyTheZoom) {
  AddWorld(*galaxy, 100, 50, world::COLR);
  AddWorld(*galaxy, -300, 200, world::COLB);
  h->SetMouse(200, 200);
  auto before = OfKind(Frame(), DrawKind::Oval);
  ASSERT_EQ(before.size(), 2u);
  // An oval is placed by its top left corner: window centre plus world position minus radius, here
  // 400 + 100 - 48 = 452.
  EXPECT_FLOAT_EQ(before[0].x, 400 + 100 - 48);
  EXPECT_FLOAT_EQ(before[0].y, 300 + 50 - 48);

  // The press gets a frame of its own before the mouse moves, so the drag is measured from (200,
  // 200). The later jump to (500, 500) comes after the release and must move nothing.
  h->SetButton(2, true);
  Frame();
  h->SetMouse(230, 190);
  Frame();
  h->SetButton(2, false);
  h->SetMouse(500, 500);
  auto after = OfKind(Frame(), DrawKind::Oval);
  ASSERT_EQ(after.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(after[i].x - before[i].x, 30) << "world " << i;
    EXPECT_FLOAT_EQ(after[i].y - before[i].y, -10) << "world " << i;
  }

  // The zoom is moved away from 1 first, so that the middle button has something to reset.
  h->Wheel(-1);
  Frame();
  ASSERT_DOUBLE_EQ(view->zoom, 0.8);
  h->SetButton(3, true);
  Frame();
  EXPECT_DOUBLE_EQ(view->zoom, 1.0);
  // Dragging the worlds 30 right and 10 up moves the camera the other way, to -30 and 10, and the
  // reset must keep that position.
  EXPECT_DOUBLE_EQ(view->x, -30);
  EXPECT_DOUBLE_EQ(view->y, 10);
}

TEST_F(Camera, CentreIsTheIntegerHalfOfTheWindow) {
  ASSERT_TRUE(OpenGraphics(801, 601, 0, 60, 0));
  // 801 / 2 is cut to 400 and 601 / 2 to 300. Only the window's half is whole: a camera at 10.5
  // gives 400 - 10.5 = 389.5.
  EXPECT_DOUBLE_EQ(view->originx(), 400);
  EXPECT_DOUBLE_EQ(view->originy(), 300);
  view->x = 10.5;
  EXPECT_DOUBLE_EQ(view->originx(), 389.5);
}

TEST_F(Camera, HoverPrefersTheWorldEarlierInTheList) {
  // The discs have radius 48 and centres at 400 and 460 on the screen, so they overlap. At 430 the
  // cursor is 30 from both. At 448 it is 48 from a and only 12 from b, yet a is chosen, so
  // closeness to the cursor does not decide. At 497 it is 97 from a, and only b is left.
  auto a = AddWorld(*galaxy, 0, 0, world::COLR);
  auto b = AddWorld(*galaxy, 60, 0, world::COLG);
  struct Row {
    int mx;
    Ref<world> over;
    const char* note;
  } rows[] = {{430, a, "both discs: the nearer to the centre wins"},
              {448, a, "edge of a's disc, inclusive"},
              {497, b, "only b"},
              {700, nullptr, "empty space"}};
  for (const Row& row : rows) {
    h->SetMouse(row.mx, 300);
    Frame();
    EXPECT_EQ(view->over, row.over) << row.note;
  }
}

TEST_F(Camera, LeftReleaseBuysTheWorldUnderTheCursor) {
  auto home = AddWorld(*galaxy, 0, 0, world::COLR);
  auto a = AddWorld(*galaxy, 200, 0, world::COLR, 30);
  auto b = AddWorld(*galaxy, -200, 0, world::COLR, 30);
  // Both worlds are linked to an owned one and cost 30 red, and 100 red pays for either, so the
  // click alone decides which is bought.
  Link(home, a), Link(home, b);
  home->owner = you;
  you->resource = {100, 0, 0};

  // On the screen a is at 400 + 200 = 600 and b at 400 - 200 = 200. Pressing on one and releasing
  // on the other shows which of the two moments counts.
  h->SetMouse(600, 300);  // press on a ...
  h->SetButton(1, true);
  Frame();
  EXPECT_EQ(a->owner, nullptr) << "pressing buys nothing";
  h->SetMouse(200, 300);  // ... release on b
  h->SetButton(1, false);
  Frame();
  EXPECT_EQ(b->owner, you);
  EXPECT_EQ(a->owner, nullptr);
  EXPECT_EQ(you->resource[0], 70);

  // This point is 200 above home, far outside its radius of 48, so no world is under the cursor.
  h->SetMouse(400, 100);  // a click on empty space does nothing
  h->SetButton(1, true);
  Frame();
  h->SetButton(1, false);
  Frame();
  EXPECT_EQ(view->over, nullptr);
  EXPECT_EQ(you->resource[0], 70);
}

// Fault: the frame that saw a release used the pointer where the frame's events left it, so a click
// followed at once by a move bought the world moved to (or nothing, on empty space), and a click
// with no hold was not seen at all.
TEST_F(Camera, AQuickClickBuysTheWorldClickedWhereverThePointerGoesNext) {
  struct Row {
    int clicked;   // the world clicked: 1 or 2
    int moveto;    // then at once onto: 0 none (empty space), 1 or 2
    const char* what;
  } rows[] = {{1, 2, "a blue 80, then onto a blue 120"},
              {2, 1, "a blue 120, then onto a blue 80"},
              {1, 0, "then onto empty space"},
              {2, 2, "no move at all"}};
  for (const Row& row : rows) {
    SetUp();
    auto home = AddWorld(*galaxy, 0, 0, world::COLB);
    std::vector<Ref<world>> sale = {home, AddWorld(*galaxy, 200, 0, world::COLB, 80),
                                    AddWorld(*galaxy, -200, 0, world::COLB, 120)};
    Link(home, sale[1]), Link(home, sale[2]);
    home->owner = you;
    you->resource = {0, 0, 500};
    const int px[] = {400, 600, 200};  // the worlds on screen (the window is 800 x 600)
    Frame();
    h->SetMouse(px[row.clicked], 300);
    h->SetButton(1, true);
    h->SetButton(1, false);
    h->SetMouse(row.moveto ? px[row.moveto] : 400, row.moveto ? 300 : 500);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(sale[static_cast<std::size_t>(row.clicked)]->owner, you) << row.what;
    EXPECT_EQ(sale[static_cast<std::size_t>(3 - row.clicked)]->owner, nullptr) << row.what;
    EXPECT_EQ(mouse().mousey, row.moveto ? 300 : 500) << row.what << ": the move is seen after the release";
  }
}

// Fault: coming back to the window zoomed the galaxy a step (the wheel position went to 0) and a
// button held when the focus went read as a release, which buys.
TEST_F(Camera, FocusLostAndRegainedMovesNothing) {
  auto home = AddWorld(*galaxy, 0, 0, world::COLR);
  auto a = AddWorld(*galaxy, 200, 0, world::COLR, 30);
  Link(home, a);
  home->owner = you;
  you->resource = {100, 0, 0};
  h->Wheel(2);
  Frame();
  const double zoom = view->zoom;
  h->SetMouse(600, 300);
  h->SetButton(1, true);  // pressed on a, held while the window loses the focus
  Frame();
  for (int i = 0; i < 2; ++i) {
    h->ChangeFocus();
    Frame();
    EXPECT_DOUBLE_EQ(view->zoom, zoom) << "focus change " << i;
    EXPECT_EQ(a->owner, nullptr) << "focus change " << i;
  }
  h->SetButton(1, false);  // the window never saw it held again: no release either
  Frame();
  EXPECT_EQ(a->owner, nullptr);
  EXPECT_EQ(you->resource[0], 100);
}

// Regression: at extreme zooms screen positions overflow the float range; nothing may be
// converted out of range.
TEST_F(Camera, ExtremeZoomsStayDefined) {
  auto w = AddWorld(*galaxy, 0, 0, world::COLR);
  auto far = AddWorld(*galaxy, 500, -300, world::COLG);
  Link(w, far);
  w->owner = you;
  h->SetMouse(410, 290);
  for (double zoom : {1e300, std::numeric_limits<double>::infinity(), 1e-300, 0.0}) {
    view->zoom = zoom;
    DrawList frame = Frame();
    auto ovals = OfKind(frame, DrawKind::Oval);
    // Two discs and the ring around the owned world: all three must be drawn however far off the
    // screen they land.
    ASSERT_EQ(ovals.size(), 3u) << "zoom " << zoom;
    EXPECT_DOUBLE_EQ(view->radius(), std::max(16.0, 48.0 * zoom));
  }
  // Wheel steps take the zoom to infinity and back to 0 without trouble.
  view->zoom = 1.0;
  // Each step multiplies by 1.25, and a double overflows after about 3200 of them, so 3300 are
  // enough to reach infinity.
  for (int i = 0; i < 3300; ++i) {
    h->Wheel(1);
    Frame();
  }
  EXPECT_TRUE(std::isinf(view->zoom));
  // A line keeps its end point in w and h. The first link ends at the far world, whose x of 500 is
  // scaled to infinity, and that must reach the draw list as it is.
  EXPECT_TRUE(std::isinf(OfKind(PendingDrawList(), DrawKind::Line)[0].w));
}

// ---- one frame of drawing ----------------------------------------------------------------------

struct Shape {
  DrawKind kind;
  // For an oval w and h are its size, but for a line they are the x and y of its end point.
  float x, y, w, h;
  int r, g, b;
  float linewidth;
};

std::vector<Shape> Shapes(const DrawList& list) {
  std::vector<Shape> out;
  for (const DrawCommand& c : list) {
    // Text and other draws are left out; the labels are checked apart through TextRuns. What
    // remains keeps its drawing order, on which the comparison relies.
    if (c.kind != DrawKind::Line && c.kind != DrawKind::Oval) continue;
    out.push_back({c.kind, c.x, c.y, c.w, c.h, c.state.r, c.state.g, c.state.b, c.state.linewidth});
    if (c.kind == DrawKind::Line) {
      // This has to be an EXPECT, since an ASSERT cannot be used in a function that returns a
      // value.
      EXPECT_EQ(c.lastpixel, 1);
    }
  }
  return out;
}

using Render = GameTest;

TEST_F(Render, OneFrameOfASmallGalaxy) {
  // w0 and w1 owned; the cursor on w1. w3 (red, 30) borders w1, w2 (blue, 50) borders w0; w4 has no
  // links and no label.
  auto galaxy = std::make_shared<map>();
  map& m = *galaxy;
  auto you = std::make_shared<player>();
  auto w0 = AddWorld(m, 0, 0, world::COLR);
  auto w1 = AddWorld(m, 100, 0, world::COLG);
  auto w2 = AddWorld(m, 0, 100, world::COLB, 50);
  auto w3 = AddWorld(m, 100, 100, world::COLR, 30);
  AddWorld(m, -200, 0, world::COLG);
  Link(w0, w1), Link(w0, w2), Link(w1, w3), Link(w2, w3);
  w0->owner = w1->owner = you;
  h->SetMouse(500, 300);
  SampleInput();

  camera view;
  view.target = galaxy;
  for (int32_t red : {29, 30}) {
    you->resource = {red, 0, 0};
    Cls();
    view.update(you);
    const DrawList& frame = PendingDrawList();
    ASSERT_EQ(view.over, w1);

    const int W = 255, G = 220;
    std::vector<Shape> expected = {
        // links, from each end
        {DrawKind::Line, 400, 300, 500, 300, W, W, W, 3},  // w0-w1: owned, touches the hovered w1
        {DrawKind::Line, 400, 300, 400, 400, G, G, G, 1},  // w0-w2
        {DrawKind::Line, 500, 300, 400, 300, W, W, W, 3},  // w1-w0
        {DrawKind::Line, 500, 300, 500, 400, G, G, G, 3},  // w1-w3: drawn from the hovered world
        {DrawKind::Line, 400, 400, 400, 300, G, G, G, 1},  // w2-w0
        {DrawKind::Line, 400, 400, 500, 400, G, G, G, 1},  // w2-w3
        {DrawKind::Line, 500, 400, 500, 300, G, G, G, 1},  // w3-w1
        {DrawKind::Line, 500, 400, 400, 400, G, G, G, 1},  // w3-w2
        // worlds: owner ring r + 5, then the disc, highlighted +72 (hovered) or +48 (its neighbour)
        {DrawKind::Oval, 347, 247, 106, 106, W, W, W, 1},
        {DrawKind::Oval, 352, 252, 96, 96, 255, 68, 78, 1},
        {DrawKind::Oval, 447, 247, 106, 106, W, W, W, 1},
        {DrawKind::Oval, 452, 252, 96, 96, 72, 255, 112, 1},
        {DrawKind::Oval, 352, 352, 96, 96, 0, 95, 235, 1},
        {DrawKind::Oval, 452, 352, 96, 96, 255, 68, 78, 1},
        {DrawKind::Oval, 152, 252, 96, 96, 0, 185, 40, 1},
    };
    std::vector<Shape> got = Shapes(frame);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const Shape &e = expected[i], &g = got[i];
      EXPECT_TRUE(e.kind == g.kind && e.x == g.x && e.y == g.y && e.w == g.w && e.h == g.h &&
                  e.r == g.r && e.g == g.g && e.b == g.b && e.linewidth == g.linewidth)
          << "shape " << i << ": got " << g.x << "," << g.y << "," << g.w << "," << g.h << " rgb "
          << g.r << "," << g.g << "," << g.b << " width " << g.linewidth;
    }

    // Labels: 12 black outline draws, then the price; "50" at (400 - 6 - 1, 400 - 9).
    std::vector<TextRun> runs = TextRuns(frame);
    ASSERT_EQ(runs.size(), 26u);
    const int i0[] = {-1, 0, 1}, j0[] = {-1, 0, 1, 2};
    for (int l = 0; l < 2; ++l) {
      const String text = l == 0 ? u"50" : u"30";
      const float lx = (l == 0 ? 400 : 500) - 7, ly = 391;
      for (int k = 0; k < 12; ++k) {
        const TextRun& r = runs[l * 13 + k];
        EXPECT_EQ(r.text, text);
        EXPECT_EQ(r.x, lx + i0[k / 4]) << "outline " << k;
        EXPECT_EQ(r.y, ly + j0[k % 4]) << "outline " << k;
        EXPECT_EQ(r.r + r.g + r.b, 0) << "outline " << k;
      }
      const TextRun& p = runs[l * 13 + 12];
      EXPECT_EQ(p.text, text);
      EXPECT_EQ(p.x, lx);
      EXPECT_EQ(p.y, ly);
      const int grey = (l == 0 || red < 30) ? 120 : 255;
      EXPECT_EQ(p.r, grey) << "label " << l << " with " << red << " red";
    }
  }
}

}  // namespace
}  // namespace orbivane::testing
