/*
 * Drives key codes through the headless backend and SampleInput to check the modifier mask they
 * produce, and checks on its own how keychar turns codes into characters.
 */
#include "input/modifiers.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless.h"

namespace orbivane {
namespace {

TEST(Modifiers, StateComesFromTheSideSpecificKeys) {
  struct Case {
    std::vector<int> held;
    // Either side sets the same bit: {165} gives 1, {162, 160} gives 6.
    int32_t expected;
    const char* note;
  } cases[] = {
      {{}, 0, "nothing"},
      {{162, 160}, 6, "left Ctrl + left Shift"},
      {{165}, 1, "right Alt"},
      {{163, 161, 164}, 7, "right Ctrl, right Shift, left Alt"},
      {{17, 16, 18}, 0, "generic codes only"},
  };
  for (const Case& c : cases) {
    HeadlessBackend& h = InstallHeadless();
    ResetModifiers();
    for (int code : c.held) h.SetKey(code, true);
    EXPECT_EQ(modifiers().keymodifiers, 0) << c.note << ": unchanged until sampled";
    SampleInput();
    EXPECT_EQ(modifiers().keymodifiers, c.expected) << c.note;
    updatemodifiers();
    EXPECT_EQ(modifiers().keymodifiers, c.expected) << c.note << ": the same sample again";
  }
}

TEST(Modifiers, KeyChar) {
  EXPECT_EQ(keychar(65), u"a");
  EXPECT_EQ(keychar(90), u"z");
  EXPECT_EQ(keychar(48), u"0");
  EXPECT_EQ(keychar(57), u"9");
  EXPECT_EQ(keychar(32), u"");
  EXPECT_EQ(keychar(97), u"");
  // 321 would look like 65 if cut to eight bits, so this catches a truncated code.
  EXPECT_EQ(keychar(65 + 256), u"");
}

}  // namespace
}  // namespace orbivane
