#include <gtest/gtest.h>

#include "error.h"
#include "filesystem.h"
#include "listfile.h"
#include "testsupport.h"

using namespace lists;
using testsupport::Gb;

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

TEST(ListFile, FormatEndsEveryEntryWithCrLf) {
  EXPECT_EQ(FormatListText({}), "");
  EXPECT_EQ(FormatListText({""}), "\r\n");
  EXPECT_EQ(FormatListText({Gb(u8"张三"), "", "b"}), Gb(u8"张三\r\n\r\nb\r\n"));
}

TEST(ListFile, FileRoundTripKeepsBytesThatAreNotGbk) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"客户.txt"));
  const Entries entries = {Gb(u8"张三"), std::string("\x80\xFF\xD5"), "", std::string("\x81\x30\x81"), "Tom"};
  WriteListFile(path, entries);
  EXPECT_EQ(testsupport::ReadBytes(path), FormatListText(entries));
  EXPECT_EQ(ReadListFile(path), entries);
}

TEST(ListFile, MixedLineEndsComeBackAsCrLf) {
  testsupport::TempDir dir;
  const std::string path = dir.File("mixed.txt");
  testsupport::WriteBytes(path, "a\rb\nc");
  WriteListFile(path, ReadListFile(path));
  EXPECT_EQ(testsupport::ReadBytes(path), "a\r\nb\r\nc\r\n");
}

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
