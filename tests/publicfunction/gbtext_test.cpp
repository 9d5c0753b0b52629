/*
 * Checks the conversions between GB18030 bytes and QString. Gb turns a UTF-8 literal into its GBK
 * bytes, and ToQString and ToGb go between bytes and text. The main rule under test is that any
 * byte string comes back unchanged after ToQString followed by ToGb, even bytes that do not
 * decode. DecodesCleanly tells such bytes apart from text that decodes without error.
 */
#include <gtest/gtest.h>

#include <random>

#include "gbtext.h"
#include "testsupport.h"

using namespace publicfunction;

TEST(GbText, LiteralBecomesGbkBytes) {
  EXPECT_EQ(Gb(u8"姓名"), std::string("\xD0\xD5\xC3\xFB"));
  EXPECT_EQ(Gb(u8"abc"), "abc");
  EXPECT_EQ(Gb(u8""), "");
}

TEST(GbText, CharactersOutsideGbkSurviveBothWays) {
  // A rare name character outside GBK (U+2A6A5) and an emoji take four bytes in GB18030.
  const QString text = QString::fromUtf8(u8"\U0002A6A5\U0001F600张");
  const std::string bytes = ToGb(text);
  EXPECT_EQ(bytes.size(), 4U + 4U + 2U);
  // Characters outside the basic plane survive as surrogate pairs, so the decoded text equals the
  // original QString.
  EXPECT_EQ(ToQString(bytes), text);
}

struct RawCase {
  const char* what;
  std::string bytes;
};

// Each RawCase is a byte sequence that GB18030 cannot decode as it stands, and each one must still
// return byte for byte.
class UndecodableBytes : public ::testing::TestWithParam<RawCase> {};

TEST_P(UndecodableBytes, RoundTripUnchanged) {
  const std::string& bytes = GetParam().bytes;
  const QString text = ToQString(bytes);
  // Printing both sides in hex shows which byte was lost or changed.
  EXPECT_EQ(ToGb(text), bytes) << GetParam().what << ": " << testsupport::Hex(bytes) << " came back as " << testsupport::Hex(ToGb(text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableBytes,
    ::testing::Values(RawCase{"lone 0x80 (the euro sign of the Windows code page)", std::string("a\x80z")},
                      RawCase{"0xFF", std::string("\xFF")},
                      RawCase{"lead byte at the end", std::string("\xD5\xC5\xD5")},
                      RawCase{"lead byte before ASCII", std::string("\xD5\x20\xC5\xC8\xFD")},
                      RawCase{"lead byte then lead byte", std::string("\xD5\xD5\xC5")},
                      RawCase{"broken four-byte sequence", std::string("\x81\x30\x81")},
                      RawCase{"four-byte code past the last character", std::string("\xFE\x39\xFE\x39")},
                      RawCase{"NUL inside", std::string("\xD5\xC5\0\xC8\xFD", 5)}));

TEST(GbText, RandomBytesAlwaysRoundTrip) {
  // The fixed seed makes the 2000 strings the same on every run, so a failure repeats. Lengths
  // from 0 to 40 include the empty string.
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(static_cast<size_t>(length(rng)), '\0');
    for (char& c : bytes) c = static_cast<char>(byte(rng));
    ASSERT_EQ(ToGb(ToQString(bytes)), bytes) << testsupport::Hex(bytes);
  }
}

TEST(GbText, CleanTextIsRecognised) {
  EXPECT_TRUE(DecodesCleanly(Gb(u8"张三 abc")));
  // A lone lead byte, or 0xFF, is not clean even though it still round-trips.
  EXPECT_FALSE(DecodesCleanly(std::string("\xD5")));
  EXPECT_FALSE(DecodesCleanly(std::string("ok\xFF")));
}
