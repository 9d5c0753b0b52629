/*
 * Pins down how list files become entries and back. ParseListText splits text at any line break
 * and stops at a NUL, FormatListText ends each entry with CR LF, and DetectEncoding picks one of
 * five encodings. DecodeListFile and EncodeListFile convert between those bytes and GBK entries,
 * so a file can be written back in the encoding it was read in. ReadListFile, WriteListFile,
 * ReadList and WriteList do the same against files on disk, and a missing file throws
 * platform::Error.
 */
#include <gtest/gtest.h>

#include "error.h"
#include "filesystem.h"
#include "listfile.h"
#include "testsupport.h"

using namespace lists;
using testsupport::Gb;

// CR, LF and CR LF each end one line, so LF followed by CR is two breaks. A final break adds no
// empty entry, but an unterminated last line is still an entry.
TEST(ListFile, Parsing) {
  struct Case {
    const char* what;
    std::string text;
    Entries entries;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      {"CR only", "a\rb\r", {"a", "b"}},
      {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"last line without break counts", "a\r\nb", {"a", "b"}},
      {"empty line is an entry", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"a lone break is one empty entry", "\r\n", {""}},
      {"NUL ends the text", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
      {"spaces and duplicates kept", " a \r\n a \r\n", {" a ", " a "}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseListText(c.text), c.entries) << c.what;
}

// An empty list gives no bytes at all, while a list of one empty entry gives a lone CR LF.
TEST(ListFile, FormatEndsEveryEntryWithCrLf) {
  EXPECT_EQ(FormatListText({}), "");
  EXPECT_EQ(FormatListText({""}), "\r\n");
  EXPECT_EQ(FormatListText({Gb(u8"张三"), "", "b"}), Gb(u8"张三\r\n\r\nb\r\n"));
}

// Entries need not be valid GBK: such byte runs must reach disk exactly as FormatListText gives
// them and read back equal.
TEST(ListFile, FileRoundTripKeepsBytesThatAreNotGbk) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"客户.txt"));
  const Entries entries = {Gb(u8"张三"), std::string("\x80\xFF\xD5"), "", std::string("\x81\x30\x81"), "Tom"};
  WriteListFile(path, entries);
  EXPECT_EQ(testsupport::ReadBytes(path), FormatListText(entries));
  EXPECT_EQ(ReadListFile(path), entries);
}

// Rewriting turns every break into CR LF and gives the unterminated last line a break of its own.
TEST(ListFile, MixedLineEndsComeBackAsCrLf) {
  testsupport::TempDir dir;
  const std::string path = dir.File("mixed.txt");
  testsupport::WriteBytes(path, "a\rb\nc");
  WriteListFile(path, ReadListFile(path));
  EXPECT_EQ(testsupport::ReadBytes(path), "a\r\nb\r\nc\r\n");
}

// Writing an empty list must replace the old contents, not leave them.
TEST(ListFile, EmptyListIsAZeroByteFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File("empty.txt");
  testsupport::WriteBytes(path, "old\r\n");
  WriteListFile(path, {});
  EXPECT_EQ(testsupport::ReadBytes(path), "");
}

TEST(ListFile, MissingFileIsAnError) {
  testsupport::TempDir dir;
  EXPECT_THROW(ReadListFile(dir.File("none.txt")), platform::Error);
}

namespace {

// Helpers for building files in encodings other than GBK.
std::string Utf8(std::u8string_view text) { return testsupport::Utf8Bytes(text); }
std::string Utf16(std::u16string_view text, bool bigEndian) { return testsupport::Utf16Bytes(text, bigEndian); }

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kUtf16LeBom = "\xFF\xFE";
const std::string kUtf16BeBom = "\xFE\xFF";

}  // namespace

// Without a mark, UTF-8 is chosen only when the bytes are strictly valid UTF-8 and hold Chinese or
// fullwidth characters. Latin-only UTF-8, cut or overlong sequences and encoded surrogates fall
// back to GBK, which is also the default for empty and ASCII files. A UTF-8 mark counts only when
// the rest is valid UTF-8. A UTF-16 mark counts only with an even byte count and paired
// surrogates. UTF-16 without a mark is GBK.
TEST(ListFile, EncodingDetection) {
  struct Case {
    const char* what;
    std::string bytes;
    Encoding encoding;
  } cases[] = {
      {"empty file", "", Encoding::Gbk},
      {"ASCII reads the same either way", "Tom\r\nAnn\r\n", Encoding::Gbk},
      {"GBK Chinese", Gb(u8"张三\r\n李四\r\n"), Encoding::Gbk},
      // D6 A3 CE B0: two-byte UTF-8 sequences (U+05A3 U+03B0), so valid UTF-8 by chance.
      {"GBK name that is valid UTF-8 without Chinese", Gb(u8"郑伟\r\n"), Encoding::Gbk},
      {"GBK names that are valid UTF-8 without Chinese", Gb(u8"郑伟\r\n郑强\r\n卢毛\r\n"), Encoding::Gbk},
      // E8 BA B0 E8 B4 A8 is UTF-8 for 躰质: the misreading chosen knowingly, see listfile.cpp.
      {"GBK that reads as UTF-8 Chinese", Gb(u8"韬拌川\r\n"), Encoding::Utf8},
      {"UTF-8 Chinese without mark", Utf8(u8"张三\r\n李四\r\n"), Encoding::Utf8},
      {"UTF-8 Chinese and Latin without mark", Utf8(u8"José\r\n张三\r\n"), Encoding::Utf8},
      {"UTF-8 fullwidth letters without mark", Utf8(u8"ＡＢＣ\r\n"), Encoding::Utf8},
      {"UTF-8 supplementary ideograph without mark", Utf8(u8"𠀀\r\n"), Encoding::Utf8},
      // U+3400 and U+3401, below the unified ideographs: E3 90 80 E3 90 81.
      {"UTF-8 extension A ideographs only, without mark", Utf8(u8"㐀㐁\r\n"), Encoding::Utf8},
      {"UTF-8 without Chinese and without mark is read as GBK", Utf8(u8"José\r\n"), Encoding::Gbk},
      {"UTF-8 with mark", kUtf8Bom + Utf8(u8"张三\r\n"), Encoding::Utf8Bom},
      {"UTF-8 with mark, ASCII only", kUtf8Bom + "Tom\r\n", Encoding::Utf8Bom},
      {"UTF-8 mark alone", kUtf8Bom, Encoding::Utf8Bom},
      {"UTF-8 mark before GBK is no mark", kUtf8Bom + Gb(u8"张三\r\n"), Encoding::Gbk},
      {"UTF-8 cut inside its last character", Utf8(u8"张三").substr(0, 5), Encoding::Gbk},
      {"UTF-8 with an overlong NUL", Utf8(u8"张三") + "\xC0\x80", Encoding::Gbk},
      {"UTF-8 with an encoded surrogate", Utf8(u8"张三") + "\xED\xA0\x80", Encoding::Gbk},
      {"UTF-16 LE with mark", kUtf16LeBom + Utf16(u"张三\r\nTom\r\n", false), Encoding::Utf16Le},
      {"UTF-16 BE with mark", kUtf16BeBom + Utf16(u"张三\r\nTom\r\n", true), Encoding::Utf16Be},
      {"UTF-16 LE mark alone", kUtf16LeBom, Encoding::Utf16Le},
      {"UTF-16 LE with an odd byte count", kUtf16LeBom + Utf16(u"Tom", false) + "x", Encoding::Gbk},
      {"UTF-16 LE with a lone surrogate",
       kUtf16LeBom + Utf16(u"Tom", false) + std::string("\x00\xD8", 2) + Utf16(u"a", false), Encoding::Gbk},
      {"UTF-16 without mark", Utf16(u"张三\r\n", false), Encoding::Gbk},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.encoding) << c.what;
}

// Every supported encoding must decode to the same GBK entries and re-encode, with the encoding it
// reported, to the exact input bytes, mark included.
TEST(ListFile, EachEncodingReadsToGbEntriesAndWritesBackTheSameBytes) {
  const Entries names = {Gb(u8"张三"), "Tom", "", Gb(u8"李四丰")};
  struct Case {
    const char* what;
    std::string bytes;
    Encoding encoding;
  } cases[] = {
      {"GBK", Gb(u8"张三\r\nTom\r\n\r\n李四丰\r\n"), Encoding::Gbk},
      {"UTF-8", Utf8(u8"张三\r\nTom\r\n\r\n李四丰\r\n"), Encoding::Utf8},
      {"UTF-8 with mark", kUtf8Bom + Utf8(u8"张三\r\nTom\r\n\r\n李四丰\r\n"), Encoding::Utf8Bom},
      {"UTF-16 LE", kUtf16LeBom + Utf16(u"张三\r\nTom\r\n\r\n李四丰\r\n", false), Encoding::Utf16Le},
      {"UTF-16 BE", kUtf16BeBom + Utf16(u"张三\r\nTom\r\n\r\n李四丰\r\n", true), Encoding::Utf16Be},
  };
  for (const Case& c : cases) {
    const ListText read = DecodeListFile(c.bytes);
    EXPECT_EQ(read.entries, names) << c.what;
    EXPECT_EQ(read.encoding, c.encoding) << c.what;
    EXPECT_FALSE(read.cutAtNul) << c.what;
    // Comparing hex dumps shows which byte differs when the round trip fails.
    EXPECT_EQ(testsupport::Hex(EncodeListFile(read.entries, read.encoding)), testsupport::Hex(c.bytes)) << c.what;
  }
  // An empty list keeps its mark, as Notepad writes an empty file.
  EXPECT_EQ(EncodeListFile({}, Encoding::Utf8Bom), kUtf8Bom);
  // A UTF-16 mark is likewise written for an empty list, but plain UTF-8 has no mark and so writes
  // nothing.
  EXPECT_EQ(EncodeListFile({}, Encoding::Utf16Be), kUtf16BeBom);
  EXPECT_EQ(EncodeListFile({}, Encoding::Utf8), "");
}

// cutAtNul reports lost text. It is set only when something other than line breaks or more NULs
// follows the first NUL, in any encoding; a NUL at the very start loses every entry.
TEST(ListFile, TextAfterANul) {
  struct Case {
    const char* what;
    std::string bytes;
    Entries entries;
    bool cutAtNul;
  } cases[] = {
      {"a name after the NUL", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}, true},
      {"NUL at the start", std::string("\0a\r\n", 4), {}, true},
      {"padding after the last line", std::string("a\r\nb\r\n\0\0\0", 9), {"a", "b"}, false},
      {"line breaks after the NUL", std::string("a\0\r\n\0", 5), {"a"}, false},
      {"UTF-16 with a NUL character", kUtf16LeBom + Utf16(std::u16string(u"a\r\nb\0c\r\n", 7), false),
       {"a", "b"}, true},
      {"UTF-8 with a NUL character", Utf8(u8"张三\r\n") + std::string("\0", 1) + Utf8(u8"李四"),
       {Gb(u8"张三")}, true},
  };
  for (const Case& c : cases) {
    const ListText read = DecodeListFile(c.bytes);
    EXPECT_EQ(read.entries, c.entries) << c.what;
    EXPECT_EQ(read.cutAtNul, c.cutAtNul) << c.what;
  }
}

// The encoding found on reading is handed to WriteList, so a UTF-16 file stays UTF-16 with its
// mark, while its LF breaks come back as CR LF with a final break.
TEST(ListFile, ReadAndWriteInTheFilesEncoding) {
  testsupport::TempDir dir;
  const std::string path = dir.File("notepad.txt");
  testsupport::WriteBytes(path, kUtf16LeBom + Utf16(u"张三\n李四", false));
  const ListText read = ReadList(path);
  EXPECT_EQ(read.entries, (Entries{Gb(u8"张三"), Gb(u8"李四")}));
  ASSERT_EQ(read.encoding, Encoding::Utf16Le);
  WriteList(path, {Gb(u8"王五"), "x"}, read.encoding);
  EXPECT_EQ(testsupport::ReadBytes(path), kUtf16LeBom + Utf16(u"王五\r\nx\r\n", false));
  EXPECT_THROW(ReadList(dir.File("none.txt")), platform::Error);
}
