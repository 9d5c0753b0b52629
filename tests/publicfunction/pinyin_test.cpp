#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

std::vector<std::string> SyllablesOf(const std::string& character) {
  std::vector<std::string> out;
  for (std::uint16_t id : PinyinReadingsOf(character).syllables) out.emplace_back(PinyinSyllable(id));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(PinyinReadings, OfCharacters) {
  struct Case {
    std::string character;
    std::vector<std::string> syllables;
  } cases[] = {
      {Gb(u8"张"), {"zhang"}},
      {Gb(u8"单"), {"chan", "dan", "shan"}},
      {Gb(u8"长"), {"chang", "zhang"}},
      {Gb(u8"吕"), {"lv"}},                 // ü written v
      {Gb(u8"喆"), {"zhe"}},                // GBK extension (86 B4)
      {Gb(u8"祎"), {"yi"}},                 // B5 74: not the D the old ranges gave it
      {Gb(u8"赟"), {"yun"}},                // second level of GB2312
      {Gb(u8"镕"), {"rong"}},
      {Gb(u8"㛃"), {"jie"}},                // four bytes, CJK extension A
      {Gb(u8"𠀉"), {"qiu"}},                // four bytes, CJK extension B
      {Gb(u8"〇"), {}},                     // a number sign, not in the Han database
      {"a", {}},
      {Gb(u8"，"), {}},
      {"\xD5", {}},                         // a lone lead byte
      {Gb(u8"张三"), {}},                    // two characters
      {"\xD5\x7F", {}},                     // no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SyllablesOf(c.character), c.syllables) << testsupport::Hex(c.character);
    std::uint32_t initials = 0;
    for (const std::string& s : c.syllables) initials |= 1U << (s[0] - 'a');
    EXPECT_EQ(PinyinReadingsOf(c.character).initials, initials) << testsupport::Hex(c.character);
  }
}

TEST(PinyinReadings, FirstLevelKeepsTheInitialOfTheRanges) {
  for (unsigned lead = 0xB0; lead <= 0xD7; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string letter = PinyinInitialOfChar(character);
      if (letter.empty()) continue;  // past 0xD7F9
      ASSERT_TRUE(PinyinReadingsOf(character).initials >> (letter[0] - 'A') & 1U) << testsupport::Hex(character);
    }
}

TEST(PinyinNeedle, ReadsARunOfCharacters) {
  struct Case {
    std::string needle, text;
    bool found;
  } cases[] = {
      {"zs", Gb(u8"张三"), true},
      {"ZS", Gb(u8"张三"), true},
      {"zhangsan", Gb(u8"张三"), true},
      {"zhangs", Gb(u8"张三"), true},
      {"zhs", Gb(u8"张三"), true},
      {"zsan", Gb(u8"张三"), true},
      {"san", Gb(u8"张三"), true},                // a run may start at any character
      {"s", Gb(u8"张三"), true},
      {"zhangsann", Gb(u8"张三"), false},          // more than the syllable
      {"sanz", Gb(u8"张三"), false},               // the order of the characters
      {"zhangsan", Gb(u8"张 三"), false},          // a space is a character of its own
      {"zhang san", Gb(u8"张 三"), true},
      {"hang", Gb(u8"张三"), false},               // a syllable is typed from its start
      {"dtf", Gb(u8"单田芳"), true},
      {"stf", Gb(u8"单田芳"), true},
      {"chantf", Gb(u8"单田芳"), true},
      {"lv", Gb(u8"吕"), true},
      {Gb(u8"lü"), Gb(u8"吕"), true},
      {Gb(u8"王xm"), Gb(u8"王小明"), true},        // characters typed as themselves
      {"x2", Gb(u8"小2"), true},
      {"tomli", Gb(u8"Tom李"), true},
      {"sj", Gb(u8"孙㛃"), true},
      {"sunq", Gb(u8"孙𠀉"), true},
      {"t", Gb(u8"王祎"), false},
      {"lv", Gb(u8"ü"), false},                   // ü stands for v alone
      {"v", Gb(u8"ü"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(PinyinNeedle(c.needle).FoundIn(c.text), c.found) << c.needle;
}

TEST(PinyinNeedle, OnlyTextsWithLettersAreReadAsPinyin) {
  EXPECT_FALSE(PinyinNeedle(Gb(u8"张三")).Usable());
  EXPECT_FALSE(PinyinNeedle("123").Usable());
  EXPECT_FALSE(PinyinNeedle("").Usable());
  EXPECT_TRUE(PinyinNeedle(Gb(u8"ü")).Usable());
  EXPECT_TRUE(PinyinNeedle(std::string(PinyinNeedle::kMaxUnits, 'a')).Usable());
  EXPECT_FALSE(PinyinNeedle(std::string(PinyinNeedle::kMaxUnits + 1, 'a')).Usable());
  // The longest needle still reads to its end.
  std::string names, typed;
  for (size_t i = 0; i < PinyinNeedle::kMaxUnits / 3; ++i) {
    names += Gb(u8"张");
    typed += "zha";
  }
  ASSERT_EQ(typed.size(), PinyinNeedle::kMaxUnits);
  EXPECT_TRUE(PinyinNeedle(typed).FoundIn(names));
  typed.back() = 'x';
  EXPECT_FALSE(PinyinNeedle(typed).FoundIn(names));
}
