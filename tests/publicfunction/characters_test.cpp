/*
 * Tests the publicfunction text rules for multi-byte text. CharacterLength measures the character
 * that starts at a byte offset, and UpperCaseStandAloneAscii upper-cases only letters that are
 * characters of their own. CharacterNeedle searches a text only at character boundaries, and can
 * read the text as separate parts given by their end offsets. The cases, built from Gb-encoded
 * literals or raw bytes, cover two- and four-byte characters, trailing bytes that look like ASCII,
 * and characters cut short by the end of the text.
 */
#include <gtest/gtest.h>

#include <array>

#include "testsupport.h"
#include "textrules.h"

using namespace publicfunction;
using testsupport::Gb;

TEST(Characters, Length) {
  struct Case {
    std::string text;
    size_t pos, length;
  } cases[] = {
      {"ab", 0, 1},
      {Gb(u8"张三"), 0, 2},
      {Gb(u8"张三"), 2, 2},
      {"\x80\xFF", 0, 1},            // neither opens a character
      {"\xFF\x41", 0, 1},
      {"\xB5\x74", 0, 2},            // 祎: any second byte
      {Gb(u8"㐀"), 0, 4},             // 81 39 EE 39
      {Gb(u8"𠀉"), 0, 4},
      {"\x81\x39\xEE", 0, 3},        // cut short by the end
      {"\x81\x39", 0, 2},
      {"a\xD5", 1, 1},               // a lone lead byte at the end
  };
  // A byte that cannot start a multi-byte character counts as one, and a four-byte character cut
  // short by the end counts only the bytes that remain.
  for (const Case& c : cases)
    EXPECT_EQ(CharacterLength(c.text, c.pos), c.length) << testsupport::Hex(c.text) << " at " << c.pos;
}

TEST(Characters, UpperCaseOnlyStandAloneLetters) {
  EXPECT_EQ(UpperCaseStandAloneAscii("ab" + Gb(u8"王祎") + "c"), "AB" + Gb(u8"王祎") + "C");
  EXPECT_EQ(UpperCaseStandAloneAscii(Gb(u8"李㐀") + "z"), Gb(u8"李㐀") + "Z");
  EXPECT_EQ(UpperCaseStandAloneAscii("\xD5"), "\xD5");
}

TEST(Characters, NeedleFoundOnlyOnWholeCharacters) {
  struct Case {
    const char* what;
    std::string haystack, needle;
    bool found;
  } cases[] = {
      {"湃 (C5 C8) inside 张三 (D5 C5 C8 FD)", Gb(u8"张三"), Gb(u8"湃"), false},
      {"评 (C6 C0) inside 黄丽 (BB C6 C0 F6)", Gb(u8"黄丽"), Gb(u8"评"), false},
      {"a later place on a boundary", Gb(u8"张三湃"), Gb(u8"湃"), true},
      {"t is not the second byte of 祎 (B5 74)", Gb(u8"王祎"), "t", false},
      {"T neither", Gb(u8"王祎"), "T", false},
      {"9 is not inside 㐀 (81 39 EE 39)", Gb(u8"李㐀"), "9", false},
      {"nor is EE 39", Gb(u8"李㐀"), "\xEE\x39", false},
      {"the four-byte character itself", Gb(u8"李㐀"), Gb(u8"㐀"), true},
      {"a needle ending inside a character", Gb(u8"张三"), "\xD5\xC5\xC8", false},
      {"a lone lead byte", Gb(u8"张三"), "\xD5", false},
      {"letters of their own in any case", "Mall", "aLL", true},
      {"a letter after a Chinese character", Gb(u8"王祎t"), "T", true},
      {"a whole text", Gb(u8"张三"), Gb(u8"张三"), true},
      {"the needle longer than the text", Gb(u8"张"), Gb(u8"张三"), false},
      {"an empty needle", Gb(u8"张三"), "", false},
      {"an empty text", "", "a", false},
  };
  // A match must start and end on character boundaries of the haystack, so byte runs lying within
  // or across characters are missed; an empty needle is reported as not found.
  for (const Case& c : cases) EXPECT_EQ(CharacterNeedle(c.needle).FoundIn(c.haystack), c.found) << c.what;
}

TEST(Characters, PartsAreReadOnTheirOwn) {
  // A value ending in a lone lead byte, followed by its initials: B1 does not take in the B.
  const std::string text = "A\xB1" "B";
  // ends holds the end offset of each part, bytes 0 to 2 and 2 to 3, so B1 closes the first part
  // and B starts the second.
  const std::array<size_t, 2> ends{2, 3};
  EXPECT_TRUE(CharacterNeedle("B").FoundIn(text, ends));
  EXPECT_FALSE(CharacterNeedle("B").FoundIn(text)) << "read as one text, B1 42 is one character";
  EXPECT_TRUE(CharacterNeedle("b").FoundIn(text, ends));
  // A match reaches across parts, and empty parts are skipped.
  const std::string values = ";" + Gb(u8"张三") + ";;" + Gb(u8"湃");
  // Part ends 5, 6, 6, 9: the first part is ';' plus two characters, then ';', then an empty part,
  // then ';' plus the last character; a match may still span part ends.
  const std::array<size_t, 4> valueEnds{5, 6, 6, 9};
  EXPECT_TRUE(CharacterNeedle(Gb(u8"三;;湃")).FoundIn(values, valueEnds));
  // FD is the trailing byte of the first part's last character, so FD followed by ';' does not
  // start on a boundary and is not found.
  EXPECT_FALSE(CharacterNeedle("\xFD;").FoundIn(values, valueEnds));
  EXPECT_TRUE(CharacterNeedle(Gb(u8"湃")).FoundIn(values, valueEnds));
}
