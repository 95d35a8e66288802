/*
 * Checks decoding with zero, one and two fillers, refusal of malformed tokens, and the capacity
 * bound with its NUL.
 */
#include "server/http/Base64Decode.h"

#include <gtest/gtest.h>

TEST(Base64DecodeTest, DecodesWithAndWithoutFiller) {
  EXPECT_EQ(Base64Decode("dXNlcjpwYXNz"), "user:pass");
  EXPECT_EQ(Base64Decode("dXNlcjpwYXM="), "user:pas");
  EXPECT_EQ(Base64Decode("dXNlcjpwYQ=="), "user:pa");
  EXPECT_EQ(Base64Decode("+/+/"), std::string("\xfb\xff\xbf"));
}

TEST(Base64DecodeTest, RefusesWhatIsNotBase64) {
  // In order: length not a multiple of four, a character outside the alphabet, filler mid-token,
  // and three or four fillers.
  for (const char* token : {"dXNlcjpwYXM", "dX*lcjpw", "dX=lcjpw", "a===", "===="}) {
    EXPECT_FALSE(Base64Decode(token).has_value()) << token;
  }
}

TEST(Base64DecodeTest, ResultMustFitTheBufferWithItsNul) {
  // 264 characters decode to 198 bytes: with the NUL, 199 of 200.
  EXPECT_TRUE(Base64Decode(std::string(264, 'A')).has_value());
  // 268 characters decode to 201 bytes: too many.
  EXPECT_FALSE(Base64Decode(std::string(268, 'A')).has_value());
  // Three bytes plus the NUL fit capacity 4 exactly, but not 3.
  EXPECT_EQ(Base64Decode("QUJD", 4), "ABC");
  EXPECT_FALSE(Base64Decode("QUJD", 3).has_value());
}
