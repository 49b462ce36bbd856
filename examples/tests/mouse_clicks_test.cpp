// mouse-clicks on the headless backend, a frame at a time on its virtual clock (30 ms a frame): a
// click selects a tile, two presses within 320 ms fill it while two further apart only select, a
// third quick press empties the row, and the wheel picks the paint a tile is drawn in.
#include <gtest/gtest.h>

#include "backends/headless/headless.h"
#include "font/font.h"
#include "input/mouse.h"
#include "mouse_clicks_app.h"
#include "platform/graphics.h"

using namespace orbivane;

namespace {

constexpr int kTile = MouseClicks::kTile, kTop = MouseClicks::kTop;

class MouseClicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMouse();
    h = &InstallHeadless();
    RegisterEmbeddedFont();
    loadfont(u"incbin::vemofont.ift");
    ASSERT_TRUE(OpenGraphics(MouseClicks::kWidth, MouseClicks::kHeight));
  }
  void TearDown() override { SetBackend(nullptr); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(StepFrame([this] { return app.Frame(); }));
  }
  // Presses the left button over a tile for one frame and lets go for the next: 60 ms.
  void Click(int column, int row) {
    h->SetMouse(column * kTile + kTile / 2, kTop + row * kTile + kTile / 2);
    h->SetButton(1, true);
    Frames(1);
    h->SetButton(1, false);
    Frames(1);
  }

  HeadlessBackend* h = nullptr;
  MouseClicks app;
};

TEST_F(MouseClicksTest, AClickSelectsAndADoubleClickFills) {
  Click(2, 1);
  EXPECT_EQ(std::make_pair(app.selected_column(), app.selected_row()), std::make_pair(2, 1));
  EXPECT_EQ(app.fill(2, 1), -1) << "one click fills nothing";
  Frames(12);     // 360 ms on: the next press opens a new double-click window
  Click(3, 1);
  Frames(1);      // the second press 90 ms after the first
  Click(3, 1);
  EXPECT_EQ(app.fill(3, 1), 0);
  EXPECT_EQ(app.fill(2, 1), -1);
  Frames(12);
  Click(4, 2);
  Frames(10);     // 360 ms between the presses: two clicks, not a double click
  Click(4, 2);
  EXPECT_EQ(app.fill(4, 2), -1);
  EXPECT_EQ(std::make_pair(app.selected_column(), app.selected_row()), std::make_pair(4, 2));
}

TEST_F(MouseClicksTest, ATripleClickEmptiesTheRow) {
  for (int column : {0, 5}) {
    Click(column, 3);
    Click(column, 3);
    Frames(12);
  }
  ASSERT_EQ(app.fill(0, 3), 0);
  ASSERT_EQ(app.fill(5, 3), 0);
  Click(7, 3);
  Click(7, 3);  // a double click: filled
  Click(7, 3);  // within 320 ms of it: a triple click
  for (int column = 0; column < MouseClicks::kColumns; ++column) EXPECT_EQ(app.fill(column, 3), -1) << column;
}

TEST_F(MouseClicksTest, TheWheelPicksThePaintATileIsDrawnIn) {
  h->Wheel(-1);  // one notch towards the user
  Frames(1);
  EXPECT_EQ(app.paint(), 1);
  Click(1, 0);
  Click(1, 0);
  ASSERT_EQ(app.fill(1, 0), 1);
  Frames(1);
  int found = 0;
  for (const DrawCommand& c : h->lastframe)
    if (c.kind == DrawKind::Rect && c.x == kTile + 2 && c.y == kTop + 2) {
      ++found;
      EXPECT_EQ(std::make_tuple(c.state.r, c.state.g, c.state.b), std::make_tuple(90, 140, 220)) << "blue";
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
