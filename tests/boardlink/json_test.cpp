#include "boardlink/json.h"

#include <gtest/gtest.h>

namespace orbivane::board {
namespace {

TEST(BoardJson, ReadsAFlatObject) {
  std::string why;
  const auto o = ParseFlatObject(R"( {"name": "ada \u00e9\ud83d\ude00\n", "n": -12, "ok": true, "x": null} )", &why);
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(*StringMember(*o, "name"), "ada \xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(std::get<int64_t>(o->at("n")), -12);
  EXPECT_EQ(std::get<bool>(o->at("ok")), true);
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(o->at("x")));
  EXPECT_EQ(StringMember(*o, "n"), nullptr) << "a number is not a string";
  EXPECT_EQ(StringMember(*o, "missing"), nullptr);
  EXPECT_TRUE(ParseFlatObject("{}", &why));
}

TEST(BoardJson, RefusesWhatItDoesNotTake) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "expected an object"},
      {"[1]", "expected an object"},
      {R"({"a": {"b": 1}})", "nested values are not taken"},
      {R"({"a": [1]})", "nested values are not taken"},
      {R"({"a": 1, "a": 2})", "a member given twice"},
      {R"({"a": 1.5})", "only whole numbers are taken"},
      {R"({"a": 1e3})", "only whole numbers are taken"},
      {R"({"a": 012})", "leading zero"},
      {R"({"a": 99999999999999999999})", "number out of range"},
      {R"({"a": "\ud800"})", "unpaired surrogate"},
      {R"({"a": "\udc00"})", "unpaired surrogate"},
      {"{\"a\": \"\xC3\"}", "invalid UTF-8"},
      {"{\"a\": \"\xC0\xAF\"}", "invalid UTF-8"},       // overlong
      {"{\"a\": \"\xED\xA0\x80\"}", "invalid UTF-8"},   // a surrogate in UTF-8
      {"{\"a\": \"\t\"}", "control character in a string"},
      {R"({"a": "\x"})", "bad escape"},
      {R"({"a": "\u12)", "truncated escape"},
      {R"({"a": "\u12"})", "bad escape"},
      {R"({"a": "b)", "unterminated string"},
      {R"({"a": tru})", "unknown value"},
      {R"({"a" 1})", "expected ':'"},
      {R"({"a": 1)", "expected ',' or '}'"},
      {R"({"a": 1} x)", "text after the object"},
      {R"({"a": )", "truncated"},
      {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"m":13,"n":14,"o":15,"p":16,"q":17})",
       "too many members"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseFlatObject(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

TEST(BoardJson, AnswersHoldListsOfFlatRecords) {
  std::string why;
  const auto o = ParseAnswer(R"({"seed": "atlas2", "entries": [{"rank": 1, "name": "ada"}, {"rank": 2}], "none": []})", &why);
  ASSERT_TRUE(o) << why;
  const auto& entries = std::get<std::vector<JsonRecord>>(o->at("entries"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(std::get<std::string>(entries[0].at("name")), "ada");
  EXPECT_EQ(std::get<int64_t>(entries[1].at("rank")), 2);
  EXPECT_TRUE(std::get<std::vector<JsonRecord>>(o->at("none")).empty());
  struct Case {
    const char* text;
    const char* why;
  } refused[] = {
      {R"({"e": [[1]]})", "expected an object"},
      {R"({"e": [1]})", "expected an object"},
      {R"({"e": [{"a": [1]}]})", "nested values are not taken"},
      {R"({"e": [{"a": {}}]})", "nested values are not taken"},
      {R"({"e": [{}, ]})", "expected an object"},
      {R"({"e": [{}})", "expected ',' or ']'"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(ParseAnswer(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
  std::string many = R"({"e": [)";
  for (std::size_t i = 0; i <= kMaxListItems; ++i) many += i ? ",{}" : "{}";
  EXPECT_FALSE(ParseAnswer(many + "]}", &why));
  EXPECT_EQ(why, "too many items");
  EXPECT_FALSE(ParseFlatObject(R"({"e": []})", &why)) << "a request takes no list";
}

TEST(BoardJson, WritesEscapedText) {
  EXPECT_EQ(JsonText("a\"b\\c\n\x01\x7F"), R"("a\"b\\c\u000a\u0001\u007f")");
  EXPECT_EQ(JsonText("\xE2\x80\xA8\xE2\x80\xA9"), R"("\u2028\u2029")");
  EXPECT_EQ(Json().Add("s", "x").Add("n", int64_t{-3}).Add("b", false).AddRaw("e", "[]").str(),
            R"({"s":"x","n":-3,"b":false,"e":[]})");
  // What is written reads back.
  std::string why;
  const auto back = ParseFlatObject(Json().Add("t", "\x01\"\\\xC3\xA9").str(), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*StringMember(*back, "t"), "\x01\"\\\xC3\xA9");
}

}  // namespace
}  // namespace orbivane::board
