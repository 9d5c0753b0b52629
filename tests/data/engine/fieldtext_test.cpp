/*
 * Tests how field values turn into text and back: TextToValue parses text into stored bytes, or no
 * value, and ValueToText renders stored bytes as text. RoundTrip chains the two, so each case
 * states what a typed text is shown as once stored. FieldOf builds a one-field packet by hand and
 * decodes it, so test fields pass through the same decoding as fields read from files. Refused
 * text must raise platform::Error, and strings are cut by byte width without splitting a GB18030
 * character.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cstring>

#include "datapacket.h"
#include "error.h"
#include "fieldtext.h"
#include "packetbytes.h"
#include "testsupport.h"

using namespace data;
using testsupport::Gb;

namespace {

// A field of any type, described the way a packet describes it.
FieldDef FieldOf(uint16_t width, uint16_t typeCode, const std::string& properties = "", uint16_t count = 0) {
  // The packet has one descriptor named "f" and no rows; count becomes the descriptor's property
  // count, and at(0) throws if decoding yields no field.
  const std::string bytes = enginetest::PacketBytes({enginetest::Descriptor("f", width, typeCode, properties, count)}, {});
  return DecodePacket(bytes, "f").fields.at(0);
}

// "(unset)" marks a nullopt result, which blank or all-space text gives; a refused text throws
// instead and fails the test.
std::string RoundTrip(const FieldDef& f, const std::string& text) {
  const std::optional<std::string> v = TextToValue(f, text);
  return v ? ValueToText(f, *v) : std::string("(unset)");
}

}  // namespace

TEST(FieldText, DateTimeTextForms) {
  const FieldDef f = MakeDateTimeField("d");
  struct Case { const char* text; const char* shown; };
  const Case cases[] = {
      {"1988-12-28", "1988-12-28"},
      {"1988-12-28 00:00:00", "1988-12-28"},          // midnight shows the date alone
      {"1988-5-3 12:00", "1988-05-03 12:00:00"},
      {"1988/05/03 12:00:07", "1988-05-03 12:00:07"},
      {"2000/2/29", "2000-02-29"},
      {"0001-01-01", "0001-01-01"},
      {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
      {"  2024-01-02  ", "2024-01-02"},
      {"2024-01-02 08:30:15.250", "2024-01-02 08:30:15"},  // the text shows whole seconds
      {"2024-01-02 00:00:00.250", "2024-01-02"},
      {"", "(unset)"},
      {"   ", "(unset)"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(f, c.text), c.shown) << c.text;
}

// Each text must throw, and the message must quote the text itself; returning normally is reported
// as a failure.
TEST(FieldText, RefusedDateTimesQuoteTheText) {
  const FieldDef f = MakeDateTimeField("d");
  for (const char* text : {"1988-13-01", "1988-02-30", "1900-02-29", "0000-01-01", "10000-01-01", "1988-05",
                           "1988.05.03", "1988-05/03", "19880503", "1988-05-03T12:00", "1988-05-03 24:00",
                           "1988-05-03 12:60", "1988-05-03 12", "abc", "1988-05-03 12:00:00 extra"}) {
    // The return value is discarded, because only whether the call throws matters here.
    try {
      TextToValue(f, text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const platform::Error& e) {
      EXPECT_NE(e.Message().find(text), std::string::npos) << e.Message();
    }
  }
}

// Day numbers start at 1 for 0001-01-01, so that date stored as milliseconds is 1 × 86,400,000.
TEST(FieldText, DateTimeStorageMatchesTheFile) {
  // 0001-01-01 00:00 is stored as one day of milliseconds.
  EXPECT_EQ(DateTimeValue(1, 1, 1, 0, 0, 0, 0), 86400000.0);
  EXPECT_EQ(DayNumber(1, 1, 1), 1);
  EXPECT_EQ(FormatDateTime(86400000.0), "0001-01-01");
  EXPECT_EQ(FormatDateTime(DateTimeValue(1988, 5, 3, 12, 0, 0, 0)), "1988-05-03 12:00:00");
  // Values no calendar date has are shown as numbers, not garbage.
  EXPECT_EQ(FormatDateTime(-5.0), "-5");
}

TEST(FieldText, CutsStringsAtCharacterBoundaries) {
  struct Case { std::string text; size_t max; std::string cut; };
  const std::string zhang = Gb(u8"张");  // two bytes
  const std::string rare = Gb(u8"𠀀");   // four bytes in GB18030
  // The later cases count on this four-byte width, so a differing encoder stops the test here.
  ASSERT_EQ(rare.size(), 4u);
  const Case cases[] = {
      {"abcdef", 4, "abcd"},
      {"ab", 4, "ab"},
      {"a" + zhang, 2, "a"},
      {"a" + zhang, 3, "a" + zhang},
      {zhang + zhang, 3, zhang},
      {"a" + rare, 4, "a"},
      {"a" + rare + "b", 5, "a" + rare},
      {"a\x81", 1, "a"},
  };
  // Hex shows the bytes on failure, since cut strings may not print readably.
  for (const Case& c : cases) EXPECT_EQ(CutAtCharacter(c.text, c.max), c.cut) << testsupport::Hex(c.text);
}

TEST(FieldText, NamesOfFifteenAndSixteenCharacters) {
  const FieldDef name = MakeStringField(Gb(u8"姓名"), 30);
  const std::string fifteen = Gb(u8"一二三四五六七八九十甲乙丙丁戊");
  const std::string sixteen = fifteen + Gb(u8"己");
  // Fifteen two-byte characters fill the 30-byte field exactly, so a sixteenth is dropped.
  ASSERT_EQ(fifteen.size(), 30u);
  EXPECT_EQ(RoundTrip(name, fifteen), fifteen);
  // With a leading "x" there are 31 bytes; a cut at 30 would split the last character, so 1 + 28 =
  // 29 bytes remain.
  EXPECT_EQ(RoundTrip(name, sixteen), fifteen);
  // An odd cut never leaves half a character.
  EXPECT_EQ(RoundTrip(name, "x" + fifteen), "x" + fifteen.substr(0, 28));
}

// Text is normalised on the way back: "+7" shows as "7", "false" as "False", "00:00" gains seconds
// and 1e300 shows as "1e+300".
TEST(FieldText, OtherTypesHaveTheirObviousForms) {
  struct Case { FieldDef field; const char* text; const char* shown; };
  const Case cases[] = {
      {FieldOf(4, 1), "-42", "-42"},
      {FieldOf(4, 1), "+7", "7"},
      {FieldOf(1, 1), "-128", "-128"},
      {FieldOf(2, 1), "3579", "3579"},
      {FieldOf(8, 1), "-9223372036854775808", "-9223372036854775808"},
      {FieldOf(4, 2), "4294967295", "4294967295"},
      {FieldOf(8, 4), "33292.9375", "33292.9375"},
      {FieldOf(8, 4), "0.1", "0.1"},
      {FieldOf(8, 4), "40000", "40000"},
      {FieldOf(8, 4), "1e300", "1e+300"},
      {FieldOf(2, 3), "True", "True"},
      {FieldOf(2, 3), "false", "False"},
      {FieldOf(4, 6), "1988-04-12", "1988-04-12"},
      {FieldOf(4, 7), "13:45:10", "13:45:10"},
      {FieldOf(4, 7), "00:00", "00:00:00"},
      {FieldOf(2, 0x4A), "abc", "abc"},
      {FieldOf(2, 0x4A), Gb(u8"张三").c_str(), Gb(u8"张三").c_str()},
      {FieldOf(4, 0x4B), "\x01\x02\xFF", "\x01\x02\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.field, c.text), c.shown) << c.text;
}

// Search skips dates and numbers for a text with a Chinese character, trusting that their text is
// ASCII whatever bytes a file holds for them: not-a-number, infinities, days out of range.
TEST(FieldText, DatesAndNumbersAlwaysReadAsAscii) {
  // A byte is ASCII when its high bit is clear.
  const auto ascii = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  };
  struct Case { FieldDef field; bool asciiOnly; };
  const Case cases[] = {
      {FieldOf(8, 8), true},   {FieldOf(4, 6), true},      {FieldOf(4, 7), true},      {FieldOf(1, 1), true},
      {FieldOf(8, 1), true},   {FieldOf(4, 2), true},      {FieldOf(8, 4), true},      {FieldOf(2, 3), true},
      {FieldOf(1, 0x49), false}, {FieldOf(4, 0x4B), false}, {FieldOf(2, 0x4A), false},
  };
  // A fixed seed makes the random byte patterns the same on every run.
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (const Case& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.field.type));
    EXPECT_EQ(TextFormIsAscii(c.field.type), c.asciiOnly);
    // For text types it is enough that a non-ASCII value comes back non-ASCII.
    if (!c.asciiOnly) {
      // Text types hold what they are given, Chinese included.
      const std::optional<std::string> v = TextToValue(c.field, Gb(u8"张"));
      ASSERT_TRUE(v.has_value());
      EXPECT_FALSE(ascii(ValueToText(c.field, *v)));
      continue;
    }
    // Extreme patterns first: all 0xFF and all zero, then the leading bytes of special doubles cut
    // to the field's width.
    std::vector<std::string> values = {std::string(c.field.valueWidth, '\xFF'), std::string(c.field.valueWidth, '\0')};
    for (const double special : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308, -1e-308}) {
      std::string bytes(8, '\0');
      std::memcpy(bytes.data(), &special, 8);
      values.push_back(bytes.substr(0, c.field.valueWidth));
    }
    // 2000 random values of exactly the field's width follow.
    for (int i = 0; i < 2000; ++i) {
      std::string bytes;
      for (size_t b = 0; b < c.field.valueWidth; ++b) {
        // A xorshift step; its low byte is the next value byte.
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        bytes.push_back(static_cast<char>(seed & 0xFF));
      }
      values.push_back(bytes);
    }
    // The failure message repeats the rendered text so the offending bytes can be seen.
    for (const std::string& value : values) EXPECT_TRUE(ascii(ValueToText(c.field, value))) << ValueToText(c.field, value);
  }
}

// Covers values past the width's range (128 in a one-byte field, 40000 in two bytes), fractions
// and stray letters in integers, and times beyond the day.
TEST(FieldText, RefusesNumbersOutOfRangeOrMalformed) {
  struct Case { FieldDef field; const char* text; };
  const Case cases[] = {
      {FieldOf(1, 1), "128"}, {FieldOf(2, 1), "40000"}, {FieldOf(4, 2), "-1"}, {FieldOf(4, 1), "12a"},
      {FieldOf(4, 1), "1.5"}, {FieldOf(8, 4), "abc"},  {FieldOf(8, 4), "1e999"}, {FieldOf(2, 3), "maybe"},
      {FieldOf(4, 6), "1988-04-12 10:00"}, {FieldOf(4, 7), "25:00"},
  };
  for (const Case& c : cases) EXPECT_THROW(TextToValue(c.field, c.text), platform::Error) << c.text;
}

TEST(FieldText, MemosKeepLineBreaksWhole) {
  const FieldDef memo = MakeMemoField("m");
  std::string text;
  // 2000 lines, each ending in CR LF, make a long memo; the round trip must return it byte for
  // byte, with no line-break change or cut.
  for (int i = 0; i < 2000; ++i) text += Gb(u8"第") + std::to_string(i) + Gb(u8"行跟进\r\n");
  EXPECT_EQ(RoundTrip(memo, text), text);
}
