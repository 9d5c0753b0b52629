/*
 * Checks the byte scramble used for the password file: ScrambleText scrambles text with a key,
 * ScrambleByte does one byte with a prepared key byte, and ByteToBitText and BitTextToNumber
 * convert between a byte and its binary digits. The tests require the scramble to be its own
 * inverse for a given key, to keep the length, and to keep each byte's number of binary digits.
 * They also require that scrambling cannot push a byte below its power-of-two range.
 */
#include <gtest/gtest.h>

#include <random>

#include "publicfunction.h"
#include "testsupport.h"

using namespace publicfunction;

namespace {
const std::string kKey = "rvk318";

// The length of the bit text is the position of the highest set bit. Zero has no digits.
unsigned DigitCount(unsigned char b) { return static_cast<unsigned>(ByteToBitText(b).size()); }
}  // namespace

TEST(Scramble, BitTexts) {
  struct Case {
    std::uint8_t value;
    const char* bits;
  } cases[] = {{0, ""}, {1, "1"}, {2, "10"}, {5, "101"}, {128, "10000000"}, {255, "11111111"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ByteToBitText(c.value), c.bits);
    EXPECT_EQ(BitTextToNumber(c.bits), c.value);
  }
  EXPECT_EQ(BitTextToNumber("1x1"), 5U);  // anything but '1' counts as 0
  EXPECT_EQ(BitTextToNumber(""), 0U);
}

TEST(Scramble, KnownValues) {
  // The shipped password file holds "579" scrambled: the bytes "-./".
  EXPECT_EQ(ScrambleText("579", kKey), "-./");
  EXPECT_EQ(ScrambleText("-./", kKey), "579");
  // ScrambleByte keeps the first digit and flips the others where the key digit is 1.
  EXPECT_EQ(ScrambleByte(0b110101, 0b1100001), 0b101101);
}

TEST(Scramble, EmptyTextOrKeyReturnsTextUnchanged) {
  EXPECT_EQ(ScrambleText("", kKey), "");
  EXPECT_EQ(ScrambleText("abc", ""), "abc");
}

TEST(Scramble, IsItsOwnInverseAndKeepsDigitCounts) {
  std::mt19937 rng(318);
  std::uniform_int_distribution<int> byte(0, 255);
  // Texts from 0 to 64 bytes are paired with random keys of 1 to 9 bytes, and the keys may contain
  // zero bytes.
  for (size_t length = 0; length <= 64; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string text(length, '\0');
      for (char& c : text) c = static_cast<char>(byte(rng));
      std::string key(1 + static_cast<size_t>(round % 9), '\0');
      for (char& c : key) c = static_cast<char>(byte(rng));
      const std::string scrambled = ScrambleText(text, key);
      ASSERT_EQ(scrambled.size(), text.size());
      ASSERT_EQ(ScrambleText(scrambled, key), text) << testsupport::Hex(text) << " key " << testsupport::Hex(key);
      for (size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(DigitCount(static_cast<unsigned char>(scrambled[i])),
                  DigitCount(static_cast<unsigned char>(text[i])));
    }
  }
}

TEST(Scramble, LowBytesUnchangedAndHighBytesStayHigh) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const auto out = static_cast<unsigned char>(ScrambleText(one, kKey)[0]);
    // Bytes 0 and 1 have at most one digit, and the first digit is kept, so nothing can change.
    if (b < 2) {
      EXPECT_EQ(out, b);
    }
    // A byte of 128 or more has eight digits, and its kept first digit keeps it at 128 or above.
    if (b >= 128) {
      EXPECT_GE(out, 128);
    }
    // A byte of 32 or more has at least six digits, and the same digit count keeps its value at
    // 2^5 or above.
    if (b >= 32) {
      EXPECT_GE(out, 32) << "a printable password must stay on one line";
    }
  }
}

TEST(Scramble, ZeroPreparedKeyByteLeavesTheByte) {
  // A zero key byte flips no digit.
  EXPECT_EQ(ScrambleByte(0xB5, 0), 0xB5);
}
