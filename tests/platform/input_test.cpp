// The frame's input: where a frame's share of the waiting events ends, what a frame then reads, and
// a sample kept and put back.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"

namespace orbivane {
namespace {

using E = InputEvent;

// The held state after each frame, as one line per frame: "keys buttons mouse wheel chars".
struct Seen {
  // z is the running wheel position, not one frame's step: steps 1, 1, -1 read as 1, 2, 1.
  int key8, key13, left, right, x, y, z;
  std::size_t chars;
  bool operator==(const Seen&) const = default;
};

// Queues all the events before taking the first frame, so the queue alone decides where they are
// split. One InputState runs through all the frames, which is why held keys and the wheel position
// carry over from one to the next.
std::vector<Seen> Frames(const std::vector<E>& events, int frames) {
  InputQueue q;
  InputState in;
  for (const E& e : events) q.Push(e);
  std::vector<Seen> out;
  for (int i = 0; i < frames; ++i) {
    q.TakeFrame(in);
    out.push_back({in.keys[8], in.keys[13], in.buttons[1], in.buttons[2], in.mousex, in.mousey, in.mousez,
                   in.chars.size()});
  }
  // The caller asks for exactly as many frames as it expects. A split into more frames leaves
  // events here; a split into fewer shows up as a frame that differs.
  EXPECT_TRUE(q.empty()) << "events left after " << frames << " frames";
  return out;
}

// A frame stops before an event that would change again a key or button it has already changed,
// before a second wheel step, and before a move that follows a button change. In the row with
// button 2, the press is read at 10, 10 and the two later moves become one, read at 30, 10 in the
// second frame.
TEST(InputQueue, EveryChangeIsHeldForAFrameAndOrderIsKept) {
  struct Row {
    const char* what;
    std::vector<E> events;
    std::vector<Seen> frames;
  } rows[] = {
      {"a quick click: down in one frame, up in the next",
       {{E::Move, 5, 6}, {E::Button, 1, 1}, {E::Button, 1, 0}},
       {{0, 0, 1, 0, 5, 6, 0, 0}, {0, 0, 0, 0, 5, 6, 0, 0}}},
      {"a key tapped between two frames",
       {{E::Key, 13, 1}, {E::Key, 13, 0}},
       {{0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"a key up, then down again: both seen",
       {{E::Key, 13, 1}, {E::Key, 13, 0}, {E::Key, 13, 1}},
       {{0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}}},
      {"wheel events one a frame",
       {{E::Wheel, 1}, {E::Wheel, 1}, {E::Wheel, -1}},
       {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 0, 1, 0}}},
      {"a press is seen where it happened, the moves after it in the next frame",
       {{E::Move, 10, 10}, {E::Button, 2, 1}, {E::Move, 20, 10}, {E::Move, 30, 10}},
       {{0, 0, 0, 1, 10, 10, 0, 0}, {0, 0, 0, 1, 30, 10, 0, 0}}},
      {"a release too: a click and a move on within one frame",
       {{E::Move, 10, 10}, {E::Button, 1, 1}, {E::Button, 1, 0}, {E::Move, 90, 40}},
       {{0, 0, 1, 0, 10, 10, 0, 0}, {0, 0, 0, 0, 10, 10, 0, 0}, {0, 0, 0, 0, 90, 40, 0, 0}}},
      {"moves and different keys share a frame",
       {{E::Move, 1, 1}, {E::Key, 13, 1}, {E::Button, 2, 1}, {E::Char, 'a'}},
       {{0, 1, 0, 1, 1, 1, 0, 1}}},
      {"a key already down (the system's repeat) changes nothing and hides nothing",
       {{E::Key, 8, 1}, {E::Key, 8, 1}, {E::Key, 13, 1}},
       {{1, 1, 0, 0, 0, 0, 0, 0}}},
      {"codes out of range are passed over",
       {{E::Key, 0, 1}, {E::Key, 300, 1}, {E::Button, 4, 1}, {E::Button, -1, 1}, {E::Key, 13, 1}},
       {{0, 1, 0, 0, 0, 0, 0, 0}}},
  };
  for (const Row& row : rows) EXPECT_EQ(Frames(row.events, static_cast<int>(row.frames.size())), row.frames) << row.what;
}

TEST(InputQueue, TransitionsCarryThePointerAndTheModifiersOfTheirMoment) {
  InputQueue q;
  InputState in;
  for (E e : {E{E::Move, 3, 4}, E{E::Key, kKeyLeftCtrl, 1}, E{E::Key, 'S', 1}, E{E::Button, 1, 1},
              E{E::Key, kKeyRightShift, 1}, E{E::Key, kKeyLeftCtrl, 0}, E{E::Move, 9, 9}})
    q.Push(e);
  using T = InputTransition;
  q.TakeFrame(in);
  // The fifth value is the modifier mask just after the change: left Ctrl going down already
  // carries 4, right Shift on top of it makes 6, and Ctrl going up below leaves 2.
  EXPECT_EQ(in.transitions, (std::vector<T>{{T::Key, kKeyLeftCtrl, true, false, 4, 3, 4},
                                            {T::Key, 'S', true, false, 4, 3, 4},
                                            {T::Button, 1, true, false, 4, 3, 4},
                                            {T::Key, kKeyRightShift, true, false, 6, 3, 4}}));
  EXPECT_EQ(in.keys[16], 1) << "the generic Shift follows its sides";
  EXPECT_EQ(in.keys[17], 1);
  q.TakeFrame(in);
  EXPECT_EQ(in.transitions, (std::vector<T>{{T::Key, kKeyLeftCtrl, false, false, 2, 3, 4}}))
      << "Ctrl going up again waits a frame, the pointer where it was";
  EXPECT_EQ(in.keys[17], 0);
  // Only a button change makes a later move wait; a key change, as here, lets it into the same
  // frame.
  EXPECT_EQ(in.mousex, 9) << "the move after it joins it";
  q.TakeFrame(in);
  EXPECT_TRUE(in.transitions.empty()) << "a frame lists only its own changes";
}

TEST(InputQueue, AnEditingKeyWaitsForTheCharactersTypedBeforeItWhileTheyAreRead) {
  // "ab", then Backspace: a field takes one character a frame, so the key goes down only once
  // both are taken, and then acts on the b. The same for Enter.
  for (int key : {kKeyBackspace, kKeyEnter}) {
    InputQueue q;
    InputState in;
    for (E e : {E{E::Char, 'a'}, E{E::Char, 'b'}, E{E::Key, key, 1}, E{E::Key, key, 0}}) q.Push(e);
    q.CharactersRead();  // the field read characters in the frame before
    std::vector<int> held;
    // Frame 0 brings in both characters and the field takes a; frame 1 still finds b waiting and
    // takes it; frame 2 finds none, so the key goes down; frame 3 lets it up.
    for (int frame = 0; frame < 4; ++frame) {
      q.TakeFrame(in);
      held.push_back(in.keys[static_cast<std::size_t>(key)]);
      if (!in.chars.empty()) in.chars.pop_front();  // the field takes one
      q.CharactersRead();
    }
    EXPECT_EQ(held, (std::vector<int>{0, 0, 1, 0})) << "key " << key;
  }
  // A screen that reads no characters (the game) holds no key back, and nothing behind it.
  InputQueue q;
  InputState in;
  // CharactersRead is not called on this queue, so the unread a does not delay the key or the
  // button.
  for (E e : {E{E::Char, 'a'}, E{E::Key, kKeyLeft, 1}, E{E::Button, 1, 1}}) q.Push(e);
  q.TakeFrame(in);
  EXPECT_EQ(in.keys[kKeyLeft], 1);
  EXPECT_EQ(in.buttons[1], 1);
}

TEST(InputQueue, FocusLetsGoOfEverythingAsNoReleaseAndKeepsTheWheel) {
  InputQueue q;
  InputState in;
  for (E e : {E{E::Move, 7, 8}, E{E::Wheel, 4}, E{E::Key, 'A', 1}, E{E::Button, 2, 1}, E{E::Char, 'x'}}) q.Push(e);
  q.TakeFrame(in);
  q.Push({E::Focus});
  q.Push({E::Button, 2, 1});  // a click into the window on coming back is a click
  q.TakeFrame(in);
  using T = InputTransition;
  // The fourth value marks a change made by losing the focus, so a reader can tell it from a real
  // release, which has false there.
  EXPECT_EQ(in.transitions, (std::vector<T>{{T::Key, 'A', false, true, 0, 7, 8}, {T::Button, 2, false, true, 0, 7, 8}}));
  EXPECT_EQ(in.keys['A'], 0);
  EXPECT_EQ(in.buttons[2], 0);
  EXPECT_TRUE(in.chars.empty());
  EXPECT_EQ(in.mousez, 4) << "the wheel position stays";
  EXPECT_EQ(in.mousex, 7);
  q.TakeFrame(in);
  EXPECT_EQ(in.buttons[2], 1) << "the press after it, a frame later";
  // Focus lost in the frame of a press: the press is seen first.
  q.Push({E::Key, 'B', 1});
  // Focus would undo the press of B, so it waits for the next frame just as a release would.
  q.Push({E::Focus});
  q.TakeFrame(in);
  EXPECT_EQ(in.keys['B'], 1);
  q.TakeFrame(in);
  EXPECT_EQ(in.keys['B'], 0);
}

TEST(InputQueue, MovesMergeAndABurstPastTheBoundIsTakenWhole) {
  InputQueue q;
  for (int i = 0; i < 100; ++i) q.Push({E::Move, i, -i});
  EXPECT_EQ(q.size(), 1u);
  // One change of Space a frame would need 2 x taps + 1 frames to work through this. Past the
  // bound the queue gives up that spacing and applies everything in one frame, still listing each
  // change in transitions.
  const int taps = static_cast<int>(InputQueue::kMaxEvents);  // 2 x kMaxEvents events
  for (int i = 0; i < taps; ++i) {
    q.Push({E::Key, kKeySpace, 1});
    q.Push({E::Key, kKeySpace, 0});
  }
  // An odd press at the end leaves Space down, so the final state differs from that of an
  // untouched key.
  q.Push({E::Key, kKeySpace, 1});
  InputState in;
  q.TakeFrame(in);
  EXPECT_TRUE(q.empty()) << "nothing left behind, nothing dropped";
  EXPECT_EQ(in.transitions.size(), static_cast<std::size_t>(2 * taps + 1));
  EXPECT_EQ(in.keys[kKeySpace], 1) << "the last change stands";
  EXPECT_EQ(in.mousex, 99);
}

TEST(InputState, GenericModifiersFollowTheirLeftAndRightKeys) {
  struct Case {
    int generic, left;
  } cases[] = {{16, 160}, {17, 162}, {18, 164}};
  for (const Case& c : cases) {
    InputState in;
    // The right key's code is the left one's plus 1, such as 160 and 161 for generic code 16.
    for (int side : {c.left, c.left + 1}) {
      in.Apply({E::Key, side, 1});
      EXPECT_EQ(in.keys[std::size_t(c.generic)], 1) << c.generic << " with " << side << " down";
      for (int other = 16; other <= 18; ++other) {
        if (other != c.generic) {
          EXPECT_EQ(in.keys[std::size_t(other)], 0) << other << " with " << side;
        }
      }
      in.Apply({E::Key, side, 0});
      EXPECT_EQ(in.keys[std::size_t(c.generic)], 0) << c.generic << " after " << side << " rose";
    }
    in.Apply({E::Key, c.generic, 1});
    EXPECT_EQ(in.keys[std::size_t(c.generic)], 0) << "the generic code only follows its sides";
  }
}

// ---- sampling on the headless backend ---------------------------------------------------------------
class Sampling : public ::testing::Test {
 protected:
  void SetUp() override { h = &InstallHeadless(); }
  HeadlessBackend* h = nullptr;
};

TEST_F(Sampling, AFrameReadsOneSampleAndQueriesNeverTakeInMore) {
  h->SetKey('A', true);
  EXPECT_EQ(KeyDown('A'), 0) << "not sampled yet";
  int pumps = 0;
  // Counting starts just before the frame and is checked before the SampleInput below, so only the
  // frame's own pump is counted.
  h->onpump = [&](HeadlessBackend&) { ++pumps; };
  h->clock = 700;
  StepFrame([&] {
    EXPECT_EQ(KeyDown('A'), 1);
    EXPECT_EQ(CurrentInput().time, 700);
    // The release waits in the backend until the SampleInput after the frame takes it in.
    h->SetKey('A', false);  // arrives during the frame
    EXPECT_EQ(KeyDown('A'), 1) << "the frame keeps its sample";
    EXPECT_EQ(MouseDown(1) + MouseX() + GetChar() + CloseRequested(), 0);
    return true;
  });
  EXPECT_EQ(pumps, 1) << "one pump a frame, however many queries";
  SampleInput();
  EXPECT_EQ(KeyDown('A'), 0);
}

TEST_F(Sampling, AKeptSampleInjectedIsWhatTheFrameReads) {
  h->SetMouse(40, 50);
  h->SetButton(1, true);
  h->Type(u"q");
  InputState kept;
  StepFrame([&] {
    // The assignment copies the sample, so it outlives both this frame and the new backend
    // installed below.
    kept = CurrentInput();
    return true;
  });
  ASSERT_EQ(kept.buttons[1], 1);
  InstallHeadless();  // a fresh run, with no input of its own
  const uint32_t before = InputSampleCount();
  StepFrame([&] {
    // StepFrame samples before it runs the step, so the injection has to happen inside the step;
    // done earlier, that sample would come after it.
    InjectInput(kept);
    EXPECT_EQ(InputSampleCount(), before + 2) << "the frame's own sample, then the injected one";
    EXPECT_EQ(MouseDown(1), 1);
    EXPECT_EQ(MouseX(), 40);
    EXPECT_EQ(GetChar(), 'q');
    // Reading the character above takes it from the sample but leaves the transitions as they
    // were.
    EXPECT_EQ(CurrentInput().transitions, kept.transitions);
    return true;
  });
}

}  // namespace
}  // namespace orbivane
