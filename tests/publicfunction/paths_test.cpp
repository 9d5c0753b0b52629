#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <fstream>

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
  // A listed path: the listing joins the folders with the system's separator.
  std::string P(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '/', PathSeparator());
    return dir_.Path() + relative + "\r\n";
  }
  testsupport::TempDir dir_;
};

TEST_F(ListDirectoryFilesTest, NotRecursive) {
  // Files in case-insensitive name order, hidden ones too. A dot-directory carries the hidden
  // attribute, so it is no plain subdirectory; it is still a directory and never listed as a file
  // (the merge would read a ".sync" folder as a data file).
  EXPECT_EQ(ListDirectoryFiles(dir_.Path(), false), P(".hidden.txt") + P("A.txt") + P("b.txt"));
}

TEST_F(ListDirectoryFilesTest, RecursiveListsOwnFilesFirstThenEachSubdirectory) {
  // The hidden directory is not entered either.
  const std::string expected = P(".hidden.txt") + P("A.txt") + P("b.txt") + P("sub/x.txt") + P("sub/deep/y.txt");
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

TEST_F(ListDirectoryFilesTest, ALinkToADirectoryIsNeitherListedNorEnteredALinkToAFileIsAFile) {
  if (!testsupport::MakeSymbolicLink(dir_.File("sub"), dir_.File("link")) ||
      !testsupport::MakeSymbolicLink(dir_.File("b.txt"), dir_.File("c.txt")))
    GTEST_SKIP() << "no symbolic links here";
  const std::string listing = ListDirectoryFiles(dir_.Path(), true);
  EXPECT_EQ(listing.find(P("link")), std::string::npos) << listing;
  EXPECT_EQ(listing.find(std::string("link") + PathSeparator() + "x.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find(P("c.txt")), std::string::npos) << listing;
}

TEST_F(ListDirectoryFilesTest, EntriesWithTheirAttributesDotAndDotDotIncluded) {
  struct Case {
    std::uint32_t mask;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
  } cases[] = {
      {kFaAnyFile,
       {{".", kFaDirectory},
        {"..", kFaDirectory},
        {".dotdir", kFaDirectory | kFaHidden},
        {".hidden.txt", kFaHidden},
        {"A.txt", 0},
        {"b.txt", 0},
        {"sub", kFaDirectory},
        {Gb(u8"空的"), kFaDirectory}}},
      // Without the hidden and directory bits in the mask, the entries that carry them are skipped.
      {0, {{"A.txt", 0}, {"b.txt", 0}}},
      {kFaDirectory, {{".", kFaDirectory}, {"..", kFaDirectory}, {"A.txt", 0}, {"b.txt", 0}, {"sub", kFaDirectory},
                      {Gb(u8"空的"), kFaDirectory}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::uint32_t>> found;
    for (const DirectoryEntry& entry : FindDirectoryEntries(dir_.Path(), c.mask))
      found.emplace_back(entry.name, entry.attributes);
    EXPECT_EQ(found, c.entries) << "mask " << c.mask;
  }
}

#ifndef Q_OS_WIN
// Names on disk in GBK, as a Windows archive unpacked here leaves them: the bytes are not valid
// UTF-8, and Qt's own listing drops them.
class GbkNamesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Utf8(dir_.Path()), dir_.Path()) << "the temporary folder's path is expected in ASCII";
  }
  // Creates a file under exactly these name bytes, relative to the temporary folder.
  void RawFile(const std::string& relative, const std::string& bytes = "x") {
    std::ofstream out(std::filesystem::path(dir_.Path() + relative), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << testsupport::Hex(relative);
  }
  void RawDirectory(const std::string& relative) {
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::path(dir_.Path() + relative)));
  }
  static std::string Utf8(const std::string& gb) { return ToQString(gb).toUtf8().toStdString(); }
  testsupport::TempDir dir_;
};

TEST_F(GbkNamesOnDisk, AreListedUnderTheirGb18030Names) {
  const std::string customers = Gb(u8"客户.txt");
  ASSERT_EQ(customers, "\xBF\xCD\xBB\xA7.txt") << "not UTF-8: it opens with a continuation byte";
  RawFile(customers);
  RawFile(Utf8(Gb(u8"会员.txt")));  // beside it, a name in UTF-8 as usual
  RawDirectory(Gb(u8"旧资料"));      // a folder in GBK is a folder all the same
  RawFile(Gb(u8"旧资料/名单.txt"));

  const std::string files = dir_.Path() + Gb(u8"会员.txt\r\n") + dir_.Path() + customers + "\r\n";
  EXPECT_EQ(ListDirectoryFiles(dir_.Path(), false), files);
  EXPECT_EQ(ListDirectoryFiles(dir_.Path(), true), files + dir_.Path() + Gb(u8"旧资料/名单.txt\r\n"));
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : FindDirectoryEntries(dir_.Path() + Gb(u8"旧资料"), kFaAnyFile))
    names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", Gb(u8"名单.txt")}));
}

TEST_F(GbkNamesOnDisk, APathReachesAPartThatIsOnDiskOnlyInGbk) {
  RawDirectory(Gb(u8"旧资料"));
  RawFile(Gb(u8"旧资料/名单.txt"));
  RawFile(Utf8(Gb(u8"会员.txt")));
  RawDirectory(Utf8(Gb(u8"新资料")));
  RawFile(Utf8(Gb(u8"新资料/")) + Gb(u8"客户.txt"));
  RawFile(Gb(u8"两份.txt"), "gbk");  // both spellings: UTF-8, the usual one, wins
  RawFile(Utf8(Gb(u8"两份.txt")), "utf-8");
  const std::string d = dir_.Path();
  struct Case {
    std::string path, onDisk;
  } cases[] = {
      {d + "plain.txt", d + "plain.txt"},
      {d + Gb(u8"会员.txt"), d + Utf8(Gb(u8"会员.txt"))},
      {d + Gb(u8"旧资料/名单.txt"), d + Gb(u8"旧资料/名单.txt")},
      {d + Gb(u8"旧资料"), d + Gb(u8"旧资料")},
      {d + Gb(u8"旧资料/"), d + Gb(u8"旧资料/")},
      // Something new beneath a GBK folder: the folder by its bytes, the new name in UTF-8.
      {d + Gb(u8"旧资料/新的.txt"), d + Gb(u8"旧资料/") + Utf8(Gb(u8"新的.txt"))},
      {d + Gb(u8"新资料/客户.txt"), d + Utf8(Gb(u8"新资料/")) + Gb(u8"客户.txt")},
      {d + Gb(u8"两份.txt"), d + Utf8(Gb(u8"两份.txt"))},
      {d + Gb(u8"没有/客户.txt"), d + Utf8(Gb(u8"没有/客户.txt"))},
  };
  for (const Case& c : cases) EXPECT_EQ(FileSystemPath(c.path).native(), c.onDisk) << testsupport::Hex(c.path);
}
#endif
