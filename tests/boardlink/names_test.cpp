#include "boardlink/names.h"

#include <gtest/gtest.h>

namespace orbivane::board {
namespace {

TEST(BoardNames, TakesPrintableLatin1Names) {
  const char* taken[] = {"ada", "Ada Lovelace", "x", "\xC3\xA9mile", "n\xC2\xB0 7", "~!@#$%^&*()",
                         "abcdefghijklmnopqrstuvwx" /* 24 */, "\xC3\xBF\xC3\xBF"};
  for (const char* name : taken) EXPECT_EQ(CheckName(name), "") << name;
}

TEST(BoardNames, RefusesOthersWithTheReason) {
  struct Case {
    std::string name, why;
  } cases[] = {
      {"", "the name is empty"},
      {"abcdefghijklmnopqrstuvwxy", "the name is longer than 24 characters"},
      {" ada", "the name starts or ends with a space"},
      {"ada ", "the name starts or ends with a space"},
      {"a\nb", "the name has a control character"},
      {"a\tb", "the name has a control character"},
      {std::string("a\0b", 3), "the name has a control character"},
      {"a\x7F", "the name has a control character"},
      {"a\xC2\x85", "the name has a control character"},       // NEL, a C1 control
      {"\xE2\x80\xAE" "ada", "the name has a character the game cannot show"},  // right-to-left override
      {"\xF0\x9F\x98\x80", "the name has a character the game cannot show"},
      {"\xC3", "the name has a character the game cannot show"},               // cut short
      {"\xC3\x28", "the name has a character the game cannot show"},
      {"\xC1\xA9", "the name has a character the game cannot show"},           // overlong
  };
  for (const Case& c : cases) EXPECT_EQ(CheckName(c.name), c.why) << c.name;
}

TEST(BoardNames, SeedsAreThePromptsText) {
  EXPECT_EQ(CheckSeed("atlas2"), "");
  EXPECT_EQ(CheckSeed("2027-01-03"), "");
  EXPECT_EQ(CheckSeed(""), "the seed is empty");
  EXPECT_EQ(CheckSeed(std::string(65, 'a')), "the seed is longer than 64 characters");
  EXPECT_EQ(CheckSeed("a\xC3\xA9"), "the seed has a character the game does not take");
  EXPECT_EQ(CheckSeed("a\nb"), "the seed has a character the game does not take");
}

}  // namespace
}  // namespace orbivane::board
