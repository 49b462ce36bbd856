#include "boardlink/encoding.h"

#include <gtest/gtest.h>

namespace orbivane::board {
namespace {

TEST(BoardEncoding, Sha256MatchesTheStandardsVectors) {
  struct Case {
    std::string input, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 64 bytes: one whole block, then a block of padding alone.
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.digest) << "input of " << c.input.size() << " bytes";
}

TEST(BoardEncoding, Base64RoundTripsEveryLength) {
  std::string data;
  for (int n = 0; n < 40; ++n) {
    const std::string text = Base64Encode(data);
    EXPECT_EQ(text.size() % 4, 0u);
    const auto back = Base64Decode(text, 1000);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::string(back->begin(), back->end()), data) << text;
    data += static_cast<char>(n * 37 + 200);
  }
  EXPECT_EQ(Base64Encode("Orbivane"), "T3JiaXZhbmU=");
}

TEST(BoardEncoding, Base64RefusesAllButOneTextPerByteString) {
  const char* refused[] = {
      "T3JiaXZhbmU",     // padding missing
      "T3JiaXZhbmU==",   // a length not a multiple of four
      "T3Ji aXZhbmU=",   // white space
      "T3JiaXZhbmV=",    // unused bits set in the last group
      "T3Ji=XZhbmU=",    // padding inside
      "====",            // padding alone
      "T3JiaXZhbm-=",    // the URL alphabet
      "T3JiaXZhbmU\n",   // a line end
  };
  for (const char* text : refused) EXPECT_FALSE(Base64Decode(text, 1000)) << text;
  EXPECT_TRUE(Base64Decode("T3JiaXZhbmU=", 8));
  EXPECT_FALSE(Base64Decode("T3JiaXZhbmU=", 7)) << "8 bytes over a limit of 7";
}

}  // namespace
}  // namespace orbivane::board
