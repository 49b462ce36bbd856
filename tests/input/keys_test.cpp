#include "input/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "input/modifiers.h"
#include "backends/headless/headless.h"

namespace orbivane {
namespace {

// Shift and Ctrl are pressed by their left-side codes; the generic Ctrl code 17 does not satisfy a
// binding, as a case below shows.
constexpr int kBackspace = 8, kLShift = 160, kLCtrl = 162, kA = 65;

class KeyBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    h = &InstallHeadless();
    ResetModifiers();
  }
  // One frame: the clock moves on, the input is sampled, the binding is polled.
  int Poll(Key& k, int32_t step = 16) {
    h->clock = static_cast<int32_t>(static_cast<uint32_t>(h->clock) + static_cast<uint32_t>(step));
    SampleInput();
    return k.get();
  }
  // Polls n frames and returns the 1-based indexes of the frames that hit.
  std::vector<int> Hits(Key& k, int n, int32_t step = 16) {
    std::vector<int> hits;
    for (int i = 1; i <= n; ++i)
      if (Poll(k, step)) hits.push_back(i);
    return hits;
  }
  HeadlessBackend* h = nullptr;
};

TEST_F(KeyBinding, SixteenMsPollsRepeatAfterTheDelayThenKeepItsPace) {
  Ref<Key> k = repeatkey(kBackspace, Key::none, 210, 1.0);
  EXPECT_EQ(Poll(*k), 0);  // a poll that sees the key up
  EXPECT_EQ(k->currentdelay, 210);
  h->SetKey(kBackspace, true);
  // Due 210, 420, 630 and 840 ms after that poll: polls 14, 27, 40 and 53 (224, 432, 640, 848 ms).
  EXPECT_EQ(Hits(*k, 56), (std::vector<int>{1, 14, 27, 40, 53}));
  h->SetKey(kBackspace, false);
  EXPECT_EQ(Hits(*k, 3), std::vector<int>{});
  h->SetKey(kBackspace, true);
  EXPECT_EQ(Poll(*k), 1) << "a new press hits at once";
}

// Fault: the interval shrank on every poll from the press on, so with keydelay 300 and delaymod
// 0.5 the first repeat came 60 ms after the press, and the repeats of a second depended on the
// frame length. Now the schedule is the clock's: repeat 1 is due keydelay after the press, repeat
// k + 1 I(D_k) after repeat k, I(t) = max(mindelay, keydelay x delaymod ^ (t / 30)); each comes at
// the first poll at or after it is due, and once the interval is shorter than a frame, every poll.
TEST_F(KeyBinding, RepeatsFollowTheClockAtAnyFrameLength) {
  struct Config {
    int32_t keydelay;
    double delaymod;
    int32_t mindelay;
  } configs[] = {{300, 0.5, 40}, {600, 0.975, 8}, {210, 0.975, 8}, {210, 1.0, 8}};
  for (const Config& c : configs) {
    for (int32_t frame : {17, 30, 50}) {
      SetUp();
      Ref<Key> k = repeatkey(kBackspace, Key::none, c.keydelay, c.delaymod);
      k->mindelay = c.mindelay;
      h->clock = 1000;
      Poll(*k, 0);  // the last poll that sees the key up; it goes down right after
      h->SetKey(kBackspace, true);
      std::vector<int32_t> hits;  // ms after the press
      for (int32_t t = frame; t <= 3000; t += frame)
        if (Poll(*k, frame)) hits.push_back(t);
      ASSERT_GE(hits.size(), 3u);
      EXPECT_EQ(hits[0], frame) << "the initial hit, at the first poll";
      double due = c.keydelay, interval = c.keydelay;
      for (std::size_t i = 1; i < hits.size(); ++i) {
        const std::string row = std::to_string(c.keydelay) + "/" + std::to_string(c.delaymod) + " at " +
                                std::to_string(frame) + " ms frames, repeat " + std::to_string(i);
        if (interval >= frame) {
          EXPECT_GE(hits[i], due) << row;
          EXPECT_LT(hits[i], due + frame) << row;
        } else {
          EXPECT_EQ(hits[i] - hits[i - 1], frame) << row << ": the interval is below a frame";
        }
        interval = std::max<double>(c.mindelay, std::trunc(c.keydelay * std::pow(c.delaymod, due / 30)));
        due += interval;
      }
      h->SetKey(kBackspace, false);
      Poll(*k, frame);
      EXPECT_EQ(k->currentdelay, c.keydelay) << "back to keydelay once let go";
    }
  }
}

// Fault: a key pressed and released between two polls (xdotool's 12 ms key, a quick Escape) was
// never seen held, so no binding fired.
TEST_F(KeyBinding, AKeyTappedBetweenTwoPollsHitsOnce) {
  for (int32_t keydelay : {-1, 0, 210}) {
    SetUp();
    Ref<Key> k = repeatkey(kBackspace, Key::none, keydelay, 1.0);
    Poll(*k);
    for (int tap = 0; tap < 3; ++tap) {
      h->SetKey(kBackspace, true);
      h->SetKey(kBackspace, false);
      EXPECT_EQ(Hits(*k, 4), std::vector<int>{1}) << "keydelay " << keydelay << ", tap " << tap;
    }
  }
}

TEST_F(KeyBinding, NeverRepeatsWithKeydelayMinusOne) {
  Ref<Key> k = repeatkey(kA, Key::none, -1, 0.975);
  h->SetKey(kA, true);
  EXPECT_EQ(Hits(*k, 200), std::vector<int>{1});
  // -1 means no repeats and is not an interval, so the 0.975 factor must leave it alone.
  EXPECT_EQ(k->currentdelay, -1);
  h->SetKey(kA, false);
  Poll(*k);
  h->SetKey(kA, true);
  EXPECT_EQ(Hits(*k, 50), std::vector<int>{1});
}

TEST_F(KeyBinding, ModifierKindMustMatchExactlyUnlessAny) {
  struct Case {
    int32_t kind;
    std::vector<int> held;
    int fires;
    const char* note;
  } cases[] = {
      {Key::none, {}, 1, "none, nothing held"},
      {Key::none, {kLShift}, 0, "none, Shift held"},
      {Key::any, {kLShift, kLCtrl}, 1, "any, Ctrl+Shift held"},
      {Key::shift, {kLShift, kLCtrl}, 0, "shift, Ctrl+Shift held"},
      {Key::shiftctrl, {kLShift, kLCtrl}, 1, "shiftctrl, Ctrl+Shift held"},
      {Key::ctrl, {163}, 1, "ctrl, right Ctrl held"},
      {Key::ctrl, {17}, 0, "ctrl, only the generic Ctrl code held"},
      {Key::altshiftctrl, {kLShift, kLCtrl, 165}, 1, "all three"},
  };
  for (const Case& c : cases) {
    // A fresh backend holds no keys. Without it the right Ctrl of one case would still be down in
    // the next, which expects no hit.
    h = &InstallHeadless();
    for (int code : c.held) h->SetKey(code, true);
    h->SetKey(kBackspace, true);
    Ref<Key> k = Key::Create(kBackspace, c.kind);
    EXPECT_EQ(Poll(*k), c.fires) << c.note;
  }
}

// Fault: a combination matched the modifiers held at the poll, so one whose keys all came within a
// frame fired or not by what was still held at its end, whatever order they went down in.
TEST_F(KeyBinding, ACombinationCountsTheModifiersHeldAsItsKeyWentDown) {
  constexpr int kS = 'S', kLAlt = 164;
  struct Row {
    std::vector<std::pair<int, bool>> events;  // all between two polls, in order
    int32_t kind;
    int fires;
    const char* note;
  } rows[] = {
      {{{kLCtrl, true}, {kS, true}}, Key::ctrl, 1, "Ctrl, then S"},
      {{{kS, true}, {kLCtrl, true}}, Key::ctrl, 0, "S, then Ctrl: not Ctrl+S"},
      {{{kS, true}, {kLCtrl, true}}, Key::none, 1, "S, then Ctrl: a plain S"},
      {{{kLShift, true}, {kLCtrl, true}, {kS, true}}, Key::ctrlshift, 1, "Shift, Ctrl, S"},
      {{{kLCtrl, true}, {kLShift, true}, {kS, true}}, Key::ctrlshift, 1, "Ctrl, Shift, S"},
      {{{kLAlt, true}, {kS, true}, {kLShift, true}}, Key::shiftalt, 0, "Alt, S, Shift: not Shift+Alt+S"},
      {{{kLAlt, true}, {kS, true}, {kLShift, true}}, Key::alt, 1, "Alt, S, Shift: Alt+S"},
  };
  for (const Row& row : rows) {
    SetUp();
    Ref<Key> k = Key::Create(kS, row.kind);
    Poll(*k);
    for (auto [code, down] : row.events) h->SetKey(code, down);
    EXPECT_EQ(Poll(*k), row.fires) << row.note;
  }
}

TEST_F(KeyBinding, ShiftStopsRepeatsOfAPlainBindingAndReleasingItHitsAfresh) {
  Ref<Key> k = repeatkey(kBackspace, Key::none, 210, 1.0);
  Poll(*k);
  h->SetKey(kBackspace, true);
  EXPECT_EQ(Poll(*k), 1);
  h->SetKey(kLShift, true);
  EXPECT_EQ(Hits(*k, 40), std::vector<int>{}) << "no repeats while Shift is held";
  // While Shift was down the binding did not match, which counts as its key being up, so Backspace
  // needs no new press to hit again.
  h->SetKey(kLShift, false);
  EXPECT_EQ(Poll(*k), 1) << "fresh initial hit";
  EXPECT_EQ(Poll(*k), 0);
}

// Fault: a control not polled while its key was up reported a repeat on the press without using up
// its initial hit, so the next poll hit again (a short Backspace deleted two characters).
TEST_F(KeyBinding, UnpolledControlHitsOnceOnPress) {
  Ref<Key> k = repeatkey(kBackspace, Key::none, 210, 1.0);
  Poll(*k);
  h->clock += 5000;  // the binding was not polled meanwhile
  h->SetKey(kBackspace, true);
  // More than 5000 ms have passed since the last poll, well over 210, so the hit itself restarts
  // the wait. The repeat then needs 14 more polls (224 ms) and lands on poll 15, not 14 as after
  // an up poll.
  EXPECT_EQ(Hits(*k, 15), (std::vector<int>{1, 15})) << "the wait restarts at the hit";
}

// Fault: a key already held at a binding's very first poll repeated on every frame.
TEST_F(KeyBinding, KeyHeldAtTheFirstPollWaitsForTheDelay) {
  struct Case {
    int32_t clock;
    const char* note;
  } cases[] = {{0, "clock at 0"},
               {123456, "ordinary clock"},
               {std::numeric_limits<int32_t>::min() + 5, "negative clock"},
               {std::numeric_limits<int32_t>::max() - 40, "clock wrapping during the hold"}};
  for (const Case& c : cases) {
    h = &InstallHeadless();
    h->clock = c.clock;
    h->SetKey(kBackspace, true);
    Ref<Key> k = repeatkey(kBackspace, Key::none, 210, 1.0);
    EXPECT_EQ(Hits(*k, 30), (std::vector<int>{1, 15, 28})) << c.note;
  }
}

// Fault: the initial hit of a binding that never repeats moved lastms to the hit, so downtime
// read 0 right after the press and lagged one poll behind while the key stayed held.
TEST_F(KeyBinding, DowntimeCountsFromTheLastPollThatSawTheKeyUp) {
  for (int32_t keydelay : {-1, 210}) {
    Ref<Key> k = repeatkey(kA, Key::none, keydelay, 1.0);
    h->clock = 1000;
    Poll(*k, 0);  // sees the key up at 1000
    h->SetKey(kA, true);
    EXPECT_EQ(Poll(*k), 1) << "keydelay " << keydelay;
    EXPECT_EQ(k->downtime(), 16) << "keydelay " << keydelay;
    // Ten held polls make 160 ms, still short of 210, so no repeat has moved lastms for either
    // keydelay.
    Hits(*k, 9);
    EXPECT_EQ(k->downtime(), 160) << "keydelay " << keydelay;
    h->SetKey(kA, false);
  }
}

TEST_F(KeyBinding, CurrentDelaySaturatesWithAGrowingFactor) {
  Ref<Key> k = repeatkey(kA, Key::none, 210, 100.0);
  Poll(*k);
  h->SetKey(kA, true);
  Hits(*k, 20);
  EXPECT_EQ(k->currentdelay, std::numeric_limits<int32_t>::max());
}

TEST_F(KeyBinding, EmptyBindingNeverHits) {
  Key k;
  k.keydelay = 300;
  h->SetKey(kA, true);
  EXPECT_EQ(Poll(k), 0);
  // A poll with nothing held sets currentdelay back to keydelay, even when there are no controls.
  EXPECT_EQ(k.currentdelay, 300);
  EXPECT_EQ(k.down(), 0);
  EXPECT_EQ(k.downtime(), 0);
}

TEST_F(KeyBinding, LaterControlsAreNotPolledOnceOneHitsAndOneIsHeld) {
  Ref<Key> k = Key::Create(kA, Key::none, 66, Key::none);
  Ref<control_key> second = k->keys.Last();
  h->SetKey(kA, true);
  h->clock = 1000;
  EXPECT_EQ(Poll(*k), 1);
  EXPECT_EQ(second->lastms, 0) << "the second control was skipped";
  // The first control is held but still waiting, so the poll goes on to the second, sees it up and
  // stamps it with the clock.
  EXPECT_EQ(Poll(*k), 0);
  EXPECT_EQ(second->lastms, 1032) << "polled once nothing hits";
}

TEST_F(KeyBinding, DowntimeIsTheLongestOverHeldControlsAndFlushRestartsIt) {
  Ref<Key> k = Key::Create(kA, Key::none, 66, Key::none, 67, Key::none);
  auto it = k->keys.begin();
  (*it)->lastms = 900;
  (*++it)->lastms = 400;
  (*++it)->lastms = 100;  // not held: ignored
  h->SetKey(kA, true);
  h->SetKey(66, true);
  h->clock = 1000;
  SampleInput();
  EXPECT_EQ(k->down(), 1);
  EXPECT_EQ(k->downtime(), 600);
  k->flush();
  EXPECT_EQ(k->downtime(), 0);
}

TEST_F(KeyBinding, CreateAddsOnlyPairsWithACode) {
  // The arguments are pairs of code and modifier kind, and a code of -1 leaves its pair out.
  Ref<Key> k = Key::Create(-1, 0, 65, 4, -1, 0, -1, 0);
  ASSERT_EQ(k->keys.Count(), 1);
  EXPECT_EQ(k->keys.First()->num, 65);
  EXPECT_EQ(k->keys.First()->modkind, Key::ctrl);
  EXPECT_EQ(k->keys.First()->init, 1);
  EXPECT_EQ(k->keydelay, 210);
  EXPECT_EQ(k->currentdelay, -1);
  EXPECT_EQ(Key::Create(256 + 65, 0)->keys.First()->num, 65) << "codes keep their low 8 bits";
}

TEST_F(KeyBinding, RemoveKeyMatchesCodeAndKind) {
  struct Case {
    int32_t code, kind, result, left;
    const char* note;
  } cases[] = {
      {65, -1, 1, 1, "code 65, every kind"},
      {65, Key::shift, 1, 2, "code 65 with shift only"},
      {65, Key::alt, 0, 3, "no such kind"},
      {70, -1, 0, 3, "no such code"},
  };
  for (const Case& c : cases) {
    Ref<Key> k = Key::Create(65, Key::none, 66, Key::none, 65, Key::shift);
    // The result says whether something was removed, not how much: the first case removes two
    // controls and still returns 1.
    EXPECT_EQ(k->RemoveKey(c.code, c.kind), c.result) << c.note;
    EXPECT_EQ(k->keys.Count(), c.left) << c.note;
  }
}

TEST_F(KeyBinding, RecordIsEightPlusTwoBytesPerControl) {
  Ref<Key> k = Key::Create(8, Key::none, 8, Key::shift);
  k->keydelay = 600;
  k->delaymod = 0.975;
  k->mindelay = 20;
  MemoryStream out;
  k->write(out);
  // Integers are little-endian: 600 is 0x0258, then comes the count 2, then a code byte and a kind
  // byte per control. delaymod and mindelay are not stored, so they read back below as the
  // defaults 1.0 and 8.
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x58, 0x02, 0, 0, 2, 0, 0, 0, 8, 0, 8, 2}));

  MemoryStream in(out.Bytes());
  Ref<Key> back = Key::read(in);
  EXPECT_EQ(back->keydelay, 600);
  EXPECT_EQ(back->delaymod, 1.0);
  EXPECT_EQ(back->mindelay, 8);
  EXPECT_EQ(back->currentdelay, -1);
  ASSERT_EQ(back->keys.Count(), 2);
  EXPECT_EQ(back->keys.Last()->num, 8);
  EXPECT_EQ(back->keys.Last()->modkind, Key::shift);
}

TEST_F(KeyBinding, ReadOfATruncatedRecordOrABadCountThrows) {
  const std::vector<uint8_t> good{0xD2, 0, 0, 0, 2, 0, 0, 0, 65, 4, 66, 0};
  for (std::size_t n = 0; n < good.size(); ++n) {
    MemoryStream s(std::vector<uint8_t>(good.begin(), good.begin() + n));
    EXPECT_THROW(Key::read(s), StreamError) << "cut to " << n << " bytes";
  }
  struct Case {
    std::vector<uint8_t> count;
    const char* note;
  } cases[] = {{{0xFF, 0xFF, 0xFF, 0xFF}, "count -1"},
               {{0x00, 0x00, 0x00, 0x80}, "count INT32_MIN"},
               {{0xFF, 0xFF, 0xFF, 0x7F}, "count INT32_MAX"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes{0xD2, 0, 0, 0};
    bytes.insert(bytes.end(), c.count.begin(), c.count.end());
    // Two whole pairs follow, so a negative count must be refused rather than read as an empty
    // list, and INT32_MAX must end in StreamError when the bytes run out.
    bytes.insert(bytes.end(), {65, 4, 66, 0});
    MemoryStream s(bytes);
    EXPECT_THROW(Key::read(s), StreamError) << c.note;
  }
}

}  // namespace
}  // namespace orbivane
