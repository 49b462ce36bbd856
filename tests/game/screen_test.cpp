// The screen interface: how the App moves between screens, what each screen's frame is given, and
// the screens the game is made of seen through it.
#include <string>
#include <vector>

#include "game/gamescreen.h"
#include "game/look.h"
#include "game/screen.h"
#include "game_fixture.h"
#include "platform/keycodes.h"

namespace orbivane::testing {
namespace {

using Screens = GameTest;

// A screen that notes what it saw and answers what it is told to.
class Probe : public Screen {
 public:
  explicit Probe(std::string name) : name_(std::move(name)) {}
  std::string_view Name() const override { return name_; }

  Ref<Screen> next;                 // answered by the next frame, once
  std::vector<std::string> seen;    // "layout WxH", "frame", "click", "wheel", "space"
  Button button{{10, 10, 50, 20}, u"go"};

 protected:
  void Layout() override { seen.push_back("layout " + std::to_string(GraphicsWidth()) + "x" + std::to_string(GraphicsHeight())); }
  Ref<Screen> Frame() override {
    seen.push_back("frame");
    DrawButton(button);
    if (mouse().mouserelease[1]) seen.push_back("click");
    if (mouse().mousewheel) seen.push_back("wheel");
    if (Pressed(kKeySpace)) seen.push_back("space");
    if (!Clicked(button) && !Pressed(kKeyEnter)) return nullptr;
    return std::exchange(next, nullptr);
  }

 private:
  std::string name_;
};

TEST_F(Screens, AHandOverShowsTheNextScreensFrameOnTheSameInputLessItsPresses) {
  auto a = std::make_shared<Probe>("a"), b = std::make_shared<Probe>("b");
  a->next = b;
  App app(a);
  auto step = [&] { return StepFrame([&] { return app.Step(); }); };
  ASSERT_TRUE(step());
  EXPECT_EQ(app.screen(), a);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"layout 800x600", "frame"})) << "laid out before its first frame";

  // A click on a's button, the wheel and Space in the same frames: a moves on at the release, and
  // b's first frame, shown in its place, sees none of it.
  h->SetMouse(20, 15);
  h->SetButton(1, true);
  ASSERT_TRUE(step());
  h->SetButton(1, false);
  h->Wheel(1);
  h->SetKey(kKeySpace, true);
  ASSERT_TRUE(step());
  EXPECT_EQ(app.screen(), b);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"layout 800x600", "frame", "frame", "frame", "click", "wheel", "space"}));
  EXPECT_EQ(b->seen, (std::vector<std::string>{"layout 800x600", "frame"}));
  ASSERT_FALSE(h->lastframe.empty());
  EXPECT_EQ(h->lastframe[0].kind, DrawKind::Clear) << "each screen's frame starts cleared";

  // The screen changes size: b is laid out again before its next frame, once.
  WindowChanged(400, 900);
  ASSERT_TRUE(step());
  ASSERT_TRUE(step());
  EXPECT_EQ(b->seen, (std::vector<std::string>{"layout 800x600", "frame", "layout 400x900", "frame", "frame"}));
}

TEST_F(Screens, ShownFromOutsideAtTheNextFrameAndAChainEndsAfterAFewHandOvers) {
  auto a = std::make_shared<Probe>("a");
  App app(a);
  ASSERT_TRUE(StepFrame([&] { return app.Step(); }));
  auto b = std::make_shared<Probe>("b");
  app.Show(b);
  EXPECT_EQ(app.screen(), a) << "not before the next frame";
  ASSERT_TRUE(StepFrame([&] { return app.Step(); }));
  EXPECT_EQ(app.screen(), b);
  EXPECT_EQ(a->seen.size(), 2u);

  // Screens that answer each other forever: one frame still ends.
  auto c = std::make_shared<Probe>("c"), d = std::make_shared<Probe>("d");
  h->SetKey(kKeyEnter, true);  // every probe moves on with Enter held
  App loop(c);
  c->next = d;
  d->next = c;
  ASSERT_TRUE(StepFrame([&] {
    c->next = d;
    d->next = c;
    return loop.Step();
  }));
  EXPECT_LE(c->seen.size() + d->seen.size(), 8u);
}

TEST_F(Screens, TheGameAndThePromptThroughTheInterface) {
  struct Row {
    Ref<Screen> screen;
    std::string_view name;
    bool text;
    bool game;
  } rows[] = {
      {PromptScreen(), "prompt", true, false},
      {PlayScreen(u"atlas2"), "game", false, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.screen->Name(), row.name);
    EXPECT_EQ(row.screen->WantsTextInput(), row.text) << row.name;
    EXPECT_EQ(row.screen->Shown() != nullptr, row.game) << row.name;
  }
  App app;
  h->SetKey(kKeyEnter, true);
  ASSERT_TRUE(StepFrame([&] { return app.Step(); }));
  EXPECT_EQ(app.screen()->Name(), "game") << "Enter held at the prompt: a game, shown in the same frame";
  EXPECT_EQ(app.current(), app.screen()->Shown());
  h->SetKey(kKeyEnter, false);
  h->SetKey(kKeyEscape, true);
  ASSERT_TRUE(StepFrame([&] { return app.Step(); }));
  EXPECT_EQ(app.screen()->Name(), "prompt");
  EXPECT_EQ(app.current(), nullptr);
}

}  // namespace
}  // namespace orbivane::testing
