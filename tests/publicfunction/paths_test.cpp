#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "filesystem.h"
#include "publicfunction.h"
#include "testsupport.h"

using namespace publicfunction;
using testsupport::Gb;

TEST(FileNameOfPath, Cases) {
  const std::string kun = "\x95\x5C";  // 昞: its second byte is a backslash
  struct Case {
    std::string path, name;
  } cases[] = {
      {Gb(u8"C:\\rivavaru\\列表管理\\客户.txt"), Gb(u8"客户.txt")},
      {Gb(u8"/home/u/列表管理/客户.txt"), Gb(u8"客户.txt")},
      {Gb(u8"D:\\备份/会员.txt"), Gb(u8"会员.txt")},
      {Gb(u8"客户.txt"), Gb(u8"客户.txt")},
      {"C:\\lists\\", ""},
      {"", ""},
      {"C:\\" + kun + ".txt", kun + ".txt"},       // not cut inside the character
      {kun + "\\" + kun, kun},                      // a real backslash after it still counts
      {"dir\\a:b", "a:b"},                          // a colon is no separator here
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOfPath(c.path), c.name) << testsupport::Hex(c.path);
}

TEST(FileNameOfPath, AfterBackslashOrColon) {
  EXPECT_EQ(TextAfterLastDelimiter(Gb(u8"D:会员.txt"), "\\:"), Gb(u8"会员.txt"));
  EXPECT_EQ(TextAfterLastDelimiter("\x95\x5C" "a", "\\:"), "\x95\x5C" "a");
}

TEST(IsPlainSubdirectory, OnlyExactlyTheDirectoryAttribute) {
  struct Case {
    const char* name;
    std::uint32_t attributes;
    bool plain;
  } cases[] = {
      {"sub", kFaDirectory, true},
      {".", kFaDirectory, false},
      {"..", kFaDirectory, false},
      {"sub", kFaDirectory | kFaHidden, false},
      {"sub", kFaDirectory | kFaReadOnly, false},
      {"sub", kFaDirectory | kFaArchive, false},
      {"file.txt", kFaArchive, false},
      {"file.txt", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainSubdirectory({c.name, c.attributes}), c.plain) << c.name;
}

class ListDirectoryFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // root: b.txt, A.txt, .hidden.txt, sub/ (x.txt, deep/ (y.txt)), .dotdir/ (z.txt), 空的/ (nothing)
    for (const char* dir : {"sub", "sub/deep", ".dotdir", "空的"}) QDir(Root()).mkpath(QString::fromUtf8(dir));
    for (const char* file : {"b.txt", "A.txt", ".hidden.txt", "sub/x.txt", "sub/deep/y.txt", ".dotdir/z.txt"})
      testsupport::WriteBytes(dir_.Path() + file, "x");
  }
  QString Root() const { return platform::NativePath(dir_.Path()); }
  std::string P(const std::string& relative) const { return dir_.Path() + relative + "\r\n"; }
  testsupport::TempDir dir_;
};

TEST_F(ListDirectoryFilesTest, NotRecursive) {
  // Files in case-insensitive name order; a dot-directory carries the hidden attribute, so it is no
  // plain subdirectory and is reported like a file, as hidden folders always were.
  EXPECT_EQ(ListDirectoryFiles(dir_.Path(), false), P(".dotdir") + P(".hidden.txt") + P("A.txt") + P("b.txt"));
}

TEST_F(ListDirectoryFilesTest, RecursiveListsOwnFilesFirstThenEachSubdirectory) {
  const std::string expected = P(".dotdir") + P(".hidden.txt") + P("A.txt") + P("b.txt") + P("sub/x.txt") +
                               P("sub/deep/y.txt");
  EXPECT_EQ(ListDirectoryFiles(dir_.Path(), true), expected);
}

TEST_F(ListDirectoryFilesTest, TrimsAndDropsOneTrailingSeparator) {
  const std::string noSlash = dir_.Path().substr(0, dir_.Path().size() - 1);
  EXPECT_EQ(ListDirectoryFiles("  " + noSlash + "\t", false), ListDirectoryFiles(dir_.Path(), false));
}

TEST_F(ListDirectoryFilesTest, MissingOrEmptyGiveNothing) {
  EXPECT_EQ(ListDirectoryFiles(dir_.Path() + "nope", false), "");
  EXPECT_EQ(ListDirectoryFiles(dir_.Path() + Gb(u8"空的"), true), "");
  EXPECT_EQ(ListDirectoryFiles("   ", false), "");
}

TEST_F(ListDirectoryFilesTest, SymlinkedDirectoryIsReportedLikeAFile) {
  if (!QFile::link(Root() + QStringLiteral("sub"), Root() + QStringLiteral("link")))
    GTEST_SKIP() << "no symbolic links here";
  const std::string listing = ListDirectoryFiles(dir_.Path(), true);
  EXPECT_NE(listing.find(P("link")), std::string::npos);
  EXPECT_EQ(listing.find("link/x.txt"), std::string::npos);
}
