#include <gtest/gtest.h>

#include "publicfunction.h"
#include "testsupport.h"

using namespace publicfunction;
using testsupport::Gb;

struct InitialsCase {
  std::string text;
  std::string initials;
};

class PinyinInitials : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(PinyinInitials, OfText) {
  EXPECT_EQ(PinyinInitialsOfText(GetParam().text), GetParam().initials) << testsupport::Hex(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PinyinInitials,
    ::testing::Values(
        // empty and one-byte texts, even a lone lead byte that would fall in a range
        InitialsCase{"", ""}, InitialsCase{"a", ""}, InitialsCase{"\xD5", ""},
        // field names
        InitialsCase{Gb(u8"姓名"), "XM"}, InitialsCase{Gb(u8"介绍人"), "JSR"}, InitialsCase{Gb(u8"出生日期"), "CSRQ"},
        InitialsCase{Gb(u8"配偶出生日期"), "POCSRQ"}, InitialsCase{Gb(u8"高级主任"), "GJZR"},
        InitialsCase{Gb(u8"跟进记录"), "GJJL"}, InitialsCase{Gb(u8"备注"), "BZ"}, InitialsCase{Gb(u8"电话"), "DH"},
        InitialsCase{Gb(u8"住址"), "ZZ"},
        // names
        InitialsCase{Gb(u8"张三"), "ZS"}, InitialsCase{Gb(u8"张三丰"), "ZSF"}, InitialsCase{Gb(u8"王小明"), "WXM"},
        InitialsCase{Gb(u8"李四王五"), "LSWW"}, InitialsCase{"abc", ""},
        // single bytes before the anchor do no harm
        InitialsCase{Gb(u8"A张三"), "ZS"}, InitialsCase{Gb(u8"Li李"), "L"}, InitialsCase{Gb(u8"（张三）"), "ZS"},
        // after the anchor they break the alignment
        InitialsCase{Gb(u8"张3李"), "Z"}, InitialsCase{Gb(u8"张 三"), "Z"}, InitialsCase{Gb(u8"李四 王五"), "LS"},
        // a full-width colon puts the anchor inside a pair: BA D5 gives H, the lone C5 reads as C500: N
        InitialsCase{Gb(u8"：张"), "HN"},
        // GBK extension character with a trail byte below 0xA1
        InitialsCase{std::string("\xB1\x40"), "B"},
        // a lone lead byte after ASCII anchors at the last position
        InitialsCase{std::string("\x41\xB1"), "B"},
        // second level of GB2312 has no initials
        InitialsCase{std::string("\xD8\xA1\xD9\xA2"), ""}));

TEST(PinyinInitialOfChar, TableBounds) {
  struct Case {
    std::string window;
    std::string letter;
  } cases[] = {
      {"\xB0\xA0", ""},  {"\xB0\xA1", "A"}, {"\xB0\xC4", "A"}, {"\xB0\xC5", "B"}, {"\xC5\xB6", "O"},
      {"\xC5\xBD", "O"}, {"\xC5\xBE", "P"}, {"\xD7\xF9", "Z"}, {"\xD7\xFA", ""},  {"\xA3\xA8", ""},
      {"a", ""},         {"\xC5", "N"},  // one byte reads as C500
      {"\xD5\xC5\xC8\xFD", "Z"},          // bytes after the second are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(PinyinInitialOfChar(c.window), c.letter) << testsupport::Hex(c.window);
}

TEST(PinyinInitialOfChar, NeverProducesIUOrV) {
  for (unsigned code = 0x8000; code <= 0xFFFF; ++code) {
    const std::string window{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::string letter = PinyinInitialOfChar(window);
    ASSERT_TRUE(letter.empty() || (letter != "I" && letter != "U" && letter != "V")) << code;
  }
}
