/*
 * Tests IniFile's reading and writing of a key-value file with bracketed sections, using
 * Gb-encoded section, key and value names stored in a temporary directory. The fixture gives each
 * test one file path: Write puts raw bytes there, Ini builds a fresh IniFile on that path, and
 * Read and Bytes look at the result through the reader or as raw bytes. The reading tests cover
 * defaults for a missing file, section or key, and a table of parsing rules. The writing tests
 * compare the exact bytes left behind, so line ends, comments and the order of untouched lines are
 * all part of what is checked.
 */
#include <gtest/gtest.h>

#include "inifile.h"
#include "testsupport.h"

using platform::IniFile;
using testsupport::Gb;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Every call names the same file in dir_, so a Write followed by Ini() sees the bytes just
  // written; the file name itself is Gb-encoded, not plain ASCII.
  std::string Path() const { return dir_.File(Gb(u8"选项.ini")); }
  // Builds a new IniFile each time, so every check goes through the file on disk rather than
  // through one object kept between steps.
  IniFile Ini() const { return IniFile(Path()); }
  // The default "<default>" differs from every expected value, so a test can tell a missing key
  // from one whose value is empty.
  std::string Read(const std::string& key, const std::string& def = "<default>") const {
    return Ini().ReadString(Gb(u8"选项"), key, def);
  }
  void Write(const std::string& bytes) const { testsupport::WriteBytes(Path(), bytes); }
  std::string Bytes() const { return testsupport::ReadBytes(Path()); }
  testsupport::TempDir dir_;
};

}  // namespace

TEST_F(IniFileTest, ReadsAFileWrittenInGbkByHand) {
  Write(Gb(u8"[选项]\r\n列表名=D:\\备份\\会员.txt\r\n当前姓名=张三\r\n"));
  EXPECT_EQ(Read(Gb(u8"列表名")), Gb(u8"D:\\备份\\会员.txt"));
  EXPECT_EQ(Read(Gb(u8"当前姓名")), Gb(u8"张三"));
  EXPECT_EQ(Read(Gb(u8"其它")), "<default>");
}

// The first read runs before any Write, so no file exists yet; then a file holding only another
// section still gives the default for the same key under the fixture's section.
TEST_F(IniFileTest, MissingFileSectionOrKeyReadsTheDefault) {
  EXPECT_EQ(Read(Gb(u8"列表名")), "<default>");
  Write("[other]\r\nx=1\r\n");
  EXPECT_EQ(Ini().ReadString("other", "x", ""), "1");
  EXPECT_EQ(Read("x"), "<default>");
}

TEST_F(IniFileTest, ParsingRules) {
  struct Case {
    const char* what;
    std::string file;
    std::string key;
    std::string expected;
  } cases[] = {
      {"spaces around key and value", Gb(u8"[选项]\n  当前姓名  =  张三  \n"), Gb(u8"当前姓名"), Gb(u8"张三")},
      {"section and key ignore ASCII case", "[Opts]\nKey=v\n", "kEY", "v"},
      {"matching quotes are removed", "[Opts]\nKey=\"a b\"\n", "Key", "a b"},
      {"unmatched quote is kept", "[Opts]\nKey=\"a b\n", "Key", "\"a b"},
      {"first of duplicate keys wins", "[Opts]\nKey=1\nKey=2\n", "Key", "1"},
      {"first section of duplicates wins", "[Opts]\nKey=1\n[Opts]\nKey=2\nOther=3\n", "Other", "<default>"},
      {"a line without = is no value", "[Opts]\nKey\n", "Key", "<default>"},
      {"empty value is a value", "[Opts]\nKey=\n", "Key", ""},
      {"keys before any section do not count", "Key=0\n[Opts]\n", "Key", "<default>"},
      {"CR-only line ends", "[Opts]\rA=1\rKey=2\r", "Key", "2"},
      {"no line break at the end", "[Opts]\r\nKey=2", "Key", "2"},
      {"value keeps later =", "[Opts]\nKey=a=b\n", "Key", "a=b"},
      {"UTF-8 byte-order mark before the first section", "\xEF\xBB\xBF[Opts]\nKey=1\n", "Key", "1"},
      {"binary junk around", std::string("\xFF\xFE\0\x01junk\n[Opts]\n\x80\x81=\x82\nKey=ok\n\0", 32), "Key", "ok"},
      {"bracket line without ] is no section", "[Opts]\n[broken\nKey=1\n", "Key", "1"},
  };
  // Each case overwrites the same file, so no case sees the contents of an earlier one.
  for (const Case& c : cases) {
    Write(c.file);
    // "opts" also checks that section names ignore ASCII case.
    const std::string section = c.file.find("[Opts]") != std::string::npos ? "opts" : Gb(u8"选项");
    // Reading a file that says [Opts] under the lower-case name makes case-insensitive section
    // matching part of every such case; the binary-junk case, for instance, contains [Opts] and is
    // read under "opts".
    EXPECT_EQ(Ini().ReadString(section, c.key, "<default>"), c.expected) << c.what;
  }
}

// With no file present, writing creates it with just the section header and the key, each line
// ended by CR LF.
TEST_F(IniFileTest, WriteCreatesTheFile) {
  Ini().WriteString(Gb(u8"选项"), Gb(u8"列表名"), Gb(u8"/p/列表管理/空.txt"));
  EXPECT_EQ(Bytes(), Gb(u8"[选项]\r\n列表名=/p/列表管理/空.txt\r\n"));
}

// Each case writes Key=new into section Opts and compares the whole file, so any change to a line
// the writer had no need to touch fails the case.
TEST_F(IniFileTest, WriteKeepsEveryOtherLine) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"replaces the value in place, keeping comments, other keys and sections",
       "; note\r\n[Other]\r\nA=1\r\n[Opts]\r\nB=2\r\nKey = old\r\nC=3\r\n\r\n[Last]\r\nD=4",
       "; note\r\n[Other]\r\nA=1\r\n[Opts]\r\nB=2\r\nKey=new\r\nC=3\r\n\r\n[Last]\r\nD=4"},
      {"adds a missing key after the section's last line, before blank lines",
       "[Opts]\r\nB=2\r\n\r\n[Last]\r\nD=4\r\n", "[Opts]\r\nB=2\r\nKey=new\r\n\r\n[Last]\r\nD=4\r\n"},
      {"adds the section at the end", "[Other]\nA=1", "[Other]\nA=1\r\n[Opts]\r\nKey=new\r\n"},
      {"keeps LF line ends of the lines it keeps", "[Opts]\nKey=1\nZ=2\n", "[Opts]\nKey=new\nZ=2\n"},
      {"replaces only the first of duplicates", "[Opts]\r\nKey=1\r\nKey=2\r\n", "[Opts]\r\nKey=new\r\nKey=2\r\n"},
      {"an empty section gets the key", "[Opts]", "[Opts]\r\nKey=new\r\n"},
  };
  for (const Case& c : cases) {
    Write(c.before);
    Ini().WriteString("Opts", "Key", "new");
    EXPECT_EQ(Bytes(), c.after) << c.what;
  }
}

// Two writes through separate IniFile objects: the first adds a key to an existing section, the
// second replaces an existing value, and both must survive on disk.
TEST_F(IniFileTest, WriteThenReadBack) {
  Write(Gb(u8"[选项]\r\n列表名=旧\r\n"));
  Ini().WriteString(Gb(u8"选项"), Gb(u8"当前姓名"), Gb(u8"李四"));
  Ini().WriteString(Gb(u8"选项"), Gb(u8"列表名"), Gb(u8"新"));
  EXPECT_EQ(Read(Gb(u8"列表名")), Gb(u8"新"));
  EXPECT_EQ(Read(Gb(u8"当前姓名")), Gb(u8"李四"));
}

// The value holds CR LF followed by text shaped like another key; reading back gives only "a" and
// no Evil key, so the line break in the value does not start a new line in the file.
TEST_F(IniFileTest, ValueCannotInjectLines) {
  Ini().WriteString("Opts", "Key", "a\r\nEvil=1");
  EXPECT_EQ(Ini().ReadString("Opts", "Key", ""), "a");
  EXPECT_EQ(Ini().ReadString("Opts", "Evil", "none"), "none");
}
