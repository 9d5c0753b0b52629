#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "testsupport.h"
#include "inparts.h"
#include "textrules.h"

using namespace publicfunction;
using testsupport::Gb;

TEST(TextRules, TrimRemovesControlBytesAndSpacesOnly) {
  EXPECT_EQ(Trim(std::string("\0\t\r\n \x1F" "a b\x20\x01", 10)), "a b");
  EXPECT_EQ(Trim("\x21x\x21"), "\x21x\x21");  // '!' is above the range
  EXPECT_EQ(Trim(std::string("\xA1\xA1")), std::string("\xA1\xA1"));  // the full-width space stays
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(IsBlank(std::string(" \0\t", 3)));
  EXPECT_FALSE(IsBlank(Gb(u8"张")));
}

TEST(TextRules, CaseChangesAsciiLettersEvenAsTrailBytes) {
  // 芺 is 0xC6 0x62: its second byte is 'b' and is changed with the rest, as the old routines did.
  const std::string pingWithB = "\xC6\x62";
  EXPECT_EQ(UpperCaseAscii("abZ1" + pingWithB), "ABZ1\xC6\x42");
  EXPECT_EQ(LowerCaseAscii("ABz1\xC6\x42"), "abz1\xC6\x62");
  EXPECT_EQ(UpperCaseAscii(Gb(u8"张三")), Gb(u8"张三"));
}

TEST(TextRules, ContainmentIsBytewiseAndEmptyNeverMatches) {
  struct Case {
    std::string haystack, needle;
    bool expected;
    bool ignoringCase;  // ASCII letters of both lower-cased, byte by byte
  } cases[] = {
      {Gb(u8"张三丰"), Gb(u8"三"), true, true},
      {Gb(u8"张三丰"), "", false, false},
      {"", "", false, false},
      {"", "a", false, false},
      {"abc", "B", false, true},
      {"xAbCx", "abc", false, true},
      {"abc", "abcd", false, false},
      // Byte-wise: a match may straddle two characters. 张三 is D5 C5 C8 FD, so C5 C8 is inside.
      {Gb(u8"张三"), std::string("\xC5\xC8"), true, true},
      // A second byte in the range of capitals is lower-cased too, as the lookup always did.
      {std::string("\xC6\x42"), "b", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Hex(c.haystack) + " / " + testsupport::Hex(c.needle));
    EXPECT_EQ(ContainsBytes(c.haystack, c.needle), c.expected);
    EXPECT_EQ(ContainsBytesIgnoringAsciiCase(c.haystack, LowerCaseAscii(c.needle)), c.ignoringCase);
    EXPECT_EQ(ContainsBytesIgnoringAsciiCase(c.haystack, LowerCaseAscii(c.needle)),
              ContainsBytes(LowerCaseAscii(c.haystack), LowerCaseAscii(c.needle)));
  }
}

TEST(TextRules, EqualityIgnoringAsciiCase) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Tom", "tOM"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("Tom", "Tom "));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("\xC6\x62", "\xC6\x42"));  // trail bytes fold too
  EXPECT_FALSE(EqualsIgnoringAsciiCase(Gb(u8"张"), Gb(u8"章")));
}

TEST(TextRules, TrailBytePositions) {
  const std::string s = "a" + std::string("\x95\x5C") + "\\";  // 'a', a character ending in 0x5C, '\'
  EXPECT_FALSE(IsTrailByte(s, 0));
  EXPECT_FALSE(IsTrailByte(s, 1));
  EXPECT_TRUE(IsTrailByte(s, 2));
  EXPECT_FALSE(IsTrailByte(s, 3));
}

// Large scans run in parts side by side: the parts' results come back whole and in row order,
// and what a part throws reaches the caller once every part has ended.
TEST(InParts, JoinsThePartsInRowOrderAndPassesOnFailures) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{49999}, size_t{250001}}) {
    const std::vector<size_t> rows = publicfunction::InParts<size_t>(count, [](size_t begin, size_t end, std::vector<size_t>& out) {
      for (size_t row = begin; row < end; ++row)
        if (row % 3 == 0) out.push_back(row);
    });
    std::vector<size_t> expected;
    for (size_t row = 0; row < count; row += 3) expected.push_back(row);
    EXPECT_EQ(rows, expected) << count;
  }
  EXPECT_THROW(publicfunction::InParts<int>(200000,
                                            [](size_t begin, size_t, std::vector<int>&) {
                                              if (begin > 0) throw std::runtime_error("part failed");
                                            }),
               std::runtime_error);
}
