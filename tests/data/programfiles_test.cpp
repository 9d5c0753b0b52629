#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "filesystem.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "testsupport.h"

using namespace data;
using testsupport::Gb;

TEST(ProgramFiles, FixedNamesAreGbk) {
  EXPECT_EQ(kOptionsFileName, std::string("\xD1\xA1\xCF\xEE.ini"));
  EXPECT_EQ(kListLibraryDirName, std::string("\xC1\xD0\xB1\xED\xB9\xDC\xC0\xED"));
  EXPECT_EQ(kDataFileName, "telvo_data.cds");
}

TEST(ProgramFiles, PathsJoinTheProgramDirectory) {
  const std::string dir = std::string("/opt/r") + publicfunction::PathSeparator();
  EXPECT_EQ(InProgramDirectory(dir, kDataFileName), "/opt/r/telvo_data.cds");
  EXPECT_EQ(ListLibraryDirectory(dir), Gb(u8"/opt/r/列表管理"));
  EXPECT_EQ(InListLibrary(dir, kSearchResultsFileName), Gb(u8"/opt/r/列表管理/搜索结果.txt"));
  EXPECT_EQ(AsProgramDirectory(QStringLiteral("/opt/r/")), "/opt/r/");
  EXPECT_EQ(AsProgramDirectory(QStringLiteral("/opt/r")), "/opt/r/");
}

TEST(ProgramFiles, FirstRunCreatesFoldersAndThePasswordFile) {
  testsupport::TempDir dir;
  EnsureProgramFiles(dir.Path());
  EXPECT_TRUE(platform::DirectoryExists(ListLibraryDirectory(dir.Path())));
  EXPECT_TRUE(platform::DirectoryExists(dir.File(kUpdateDirName)));
  EXPECT_EQ(testsupport::ReadBytes(dir.File(kPasswordFileName)), "-./\r\n");
}

TEST(ProgramFiles, FirstRunNeverTouchesExistingFiles) {
  testsupport::TempDir dir;
  testsupport::WriteBytes(dir.File(kPasswordFileName), "secret\r\n");
  EnsureProgramFiles(dir.Path());
  EXPECT_EQ(testsupport::ReadBytes(dir.File(kPasswordFileName)), "secret\r\n");
}

TEST(ProgramFiles, ShippedSkeletonMatchesWhatFirstRunCreates) {
  testsupport::TempDir shipped, fresh;
  testsupport::CopySkeleton(shipped.Path());
  EnsureProgramFiles(fresh.Path());
  EXPECT_EQ(testsupport::ReadBytes(shipped.File(kPasswordFileName)),
            testsupport::ReadBytes(fresh.File(kPasswordFileName)));
  EXPECT_EQ(testsupport::ReadBytes(shipped.File(kSearchHistoryFileName)), "");
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(shipped.Path(), kEmptyListFileName)), "");
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(shipped.Path(), kSearchResultsFileName)), "");
}

TEST(ProgramFiles, WritableExecutableDirectoryIsTheProgramDirectory) {
  testsupport::TempDir exe, user;
  EXPECT_EQ(ChooseProgramDirectory(platform::NativePath(exe.Path()), platform::NativePath(user.Path())), exe.Path());
}

TEST(ProgramFiles, WriteProbe) {
  testsupport::TempDir dir;
  EXPECT_TRUE(CanWriteInto(platform::NativePath(dir.Path())));
  // Below a plain file nothing can be created, whoever runs the test.
  testsupport::WriteBytes(dir.File("plain"), "x");
  EXPECT_FALSE(CanWriteInto(platform::NativePath(dir.File("plain"))));
}

TEST(ProgramFiles, ReadOnlyExecutableDirectoryFallsBackToThePerUserDirectory) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  testsupport::WriteBytes(InListLibrary(exe.Path(), Gb(u8"会员.txt")), "a\r\n");
  const QString perUser = platform::NativePath(user.Path()) + QStringLiteral("rivavaru");
  const std::string chosen = ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser, false);
  EXPECT_EQ(chosen, AsProgramDirectory(perUser));
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(chosen, Gb(u8"会员.txt"))), "a\r\n");
  EXPECT_EQ(testsupport::ReadBytes(InProgramDirectory(chosen, kPasswordFileName)), "-./\r\n");
  EXPECT_EQ(testsupport::ReadBytes(InProgramDirectory(chosen, kSearchHistoryFileName)), "");

  // A second start copies nothing over what the user has changed since.
  testsupport::WriteBytes(InListLibrary(chosen, Gb(u8"会员.txt")), "b\r\n");
  ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser, false);
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(chosen, Gb(u8"会员.txt"))), "b\r\n");
}
