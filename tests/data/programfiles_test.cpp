#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

#include "filesystem.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "testsupport.h"

using namespace data;
using testsupport::Gb;

namespace {

// Tests that make the file layer fail clear the faults however they end.
class ProgramFilesFaults : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearFaults(); }
};

QString Q(const std::string& path) { return platform::NativePath(path); }

bool OwnerMayWrite(const std::string& path) {
  const QFileDevice::Permissions p = QFile(Q(path)).permissions();
  return p.testFlag(QFileDevice::WriteOwner) && p.testFlag(QFileDevice::ReadOwner);
}

void MakeReadOnly(const std::string& path) {
  ASSERT_TRUE(QFile(Q(path)).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

}  // namespace

TEST(ProgramFiles, FixedNamesAreGbk) {
  EXPECT_EQ(kOptionsFileName, std::string("\xD1\xA1\xCF\xEE.ini"));
  EXPECT_EQ(kListLibraryDirName, std::string("\xC1\xD0\xB1\xED\xB9\xDC\xC0\xED"));
  EXPECT_EQ(kDataFileName, "telvo_data.cds");
}

TEST(ProgramFiles, PathsJoinTheProgramDirectory) {
  // Joined with the system's separator: a slash here, a backslash on Windows.
  const std::string s(1, publicfunction::PathSeparator());
  const std::string dir = "/opt/r" + s;
  EXPECT_EQ(InProgramDirectory(dir, kDataFileName), "/opt/r" + s + "telvo_data.cds");
  EXPECT_EQ(ListLibraryDirectory(dir), "/opt/r" + s + Gb(u8"列表管理"));
  EXPECT_EQ(InListLibrary(dir, kSearchResultsFileName), "/opt/r" + s + Gb(u8"列表管理") + s + Gb(u8"搜索结果.txt"));
  const std::string native = publicfunction::ToGb(QDir::toNativeSeparators(QStringLiteral("/opt/r/")));
  EXPECT_EQ(native, s + "opt" + s + "r" + s);
  EXPECT_EQ(AsProgramDirectory(QStringLiteral("/opt/r/")), native);
  EXPECT_EQ(AsProgramDirectory(QStringLiteral("/opt/r")), native);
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
  const QString perUser = platform::NativePath(user.Path()) + QStringLiteral("rivavaru");
  const ProgramDirectory chosen = ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser);
  EXPECT_EQ(chosen.path, exe.Path());
  EXPECT_FALSE(chosen.perUser);
  EXPECT_FALSE(QFileInfo::exists(perUser));
}

TEST(ProgramFiles, WriteProbe) {
  testsupport::TempDir dir;
  EXPECT_TRUE(platform::CanWriteInto(dir.Path()));
  // Below a plain file nothing can be created, whoever runs the test.
  testsupport::WriteBytes(dir.File("plain"), "x");
  EXPECT_FALSE(platform::CanWriteInto(dir.File("plain")));
}

// Deciding happens before the program holds its lock on the folder: it creates the per-user
// folder and nothing in it.
TEST_F(ProgramFilesFaults, ReadOnlyExecutableDirectoryChoosesThePerUserDirectoryAndCopiesNothing) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  const QString perUser = platform::NativePath(user.Path()) + QStringLiteral("rivavaru");
  const ProgramDirectory chosen = ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser, false);
  EXPECT_EQ(chosen.path, AsProgramDirectory(perUser));
  EXPECT_TRUE(chosen.perUser);
  EXPECT_TRUE(QFileInfo(perUser).isDir());
  EXPECT_TRUE(QDir(perUser).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

  // Through the write probe: a directory that cannot be written.
  platform::InjectFault(exe.Path(), platform::FaultOn::Write, platform::ErrorCause::ReadOnly);
  const ProgramDirectory probed = ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser);
  EXPECT_TRUE(probed.perUser);
  EXPECT_EQ(probed.path, AsProgramDirectory(perUser));
}

TEST(ProgramFiles, ReadOnlyExecutableDirectoryFallsBackToThePerUserDirectory) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  testsupport::WriteBytes(InListLibrary(exe.Path(), Gb(u8"会员.txt")), "a\r\n");
  const QString perUser = platform::NativePath(user.Path()) + QStringLiteral("rivavaru");
  const std::string chosen = ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser, false).path;
  FillPerUserDirectory(platform::NativePath(exe.Path()), perUser);
  EXPECT_EQ(chosen, AsProgramDirectory(perUser));
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(chosen, Gb(u8"会员.txt"))), "a\r\n");
  EXPECT_EQ(testsupport::ReadBytes(InProgramDirectory(chosen, kPasswordFileName)), "-./\r\n");
  EXPECT_EQ(testsupport::ReadBytes(InProgramDirectory(chosen, kSearchHistoryFileName)), "");

  // A second start copies nothing over what the user has changed since.
  testsupport::WriteBytes(InListLibrary(chosen, Gb(u8"会员.txt")), "b\r\n");
  ChooseProgramDirectory(platform::NativePath(exe.Path()), perUser, false);
  FillPerUserDirectory(platform::NativePath(exe.Path()), perUser);
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(chosen, Gb(u8"会员.txt"))), "b\r\n");
}

// A user whose records were in the executable's directory finds them, with everything that goes
// with them, in the per-user directory, and every copy can be saved over even though the
// installed originals were read-only.
TEST(ProgramFiles, FirstFillCarriesTheRecordsAndEverythingOfTheUser) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  const std::vector<std::pair<std::string, std::string>> carried = {
      {kDataFileName, "records"},
      {kScratchFileName, "scratch"},
      {kOptionsFileName, "[options]"},
      {kCurrentListCopyFileName, "a\r\n"},
      {kPrintSheetFileName, "{\\rtf1}"},
      {kPasswordFileName, "-./\r\n"},
      {kSearchHistoryFileName, ""},
      {kListLibraryDirName + "/" + kEmptyListFileName, ""},
      {kListLibraryDirName + "/" + kSearchResultsFileName, ""},
      {kListLibraryDirName + "/" + Gb(u8"会员.txt"), "b\r\n"},
      {kListLibraryDirName + "/" + Gb(u8"旧/客户.txt"), "c\r\n"},
      {kUpdateDirName + "/" + Gb(u8"张三.cds"), "update"},
      {kUpdateDirName + "/" + Gb(u8"二月/李四.cds"), "update 2"},
      {kBackupDirName + "/" + Gb(u8"telvo_data-20240101-120000.cds"), "old records"},
  };
  for (const auto& [relative, bytes] : carried) {
    QDir().mkpath(QFileInfo(Q(exe.File(relative))).path());
    testsupport::WriteBytes(exe.File(relative), bytes);
  }
  // What a crashed write left behind is nobody's file.
  testsupport::WriteBytes(exe.File(kListLibraryDirName + "/" + Gb(u8"会员.txt.~rvtmp~Ab12Cd")), "half");
  // The user's per-user folder may already hold a file (an earlier start that was cut short).
  const QString perUser = Q(user.Path()) + QStringLiteral("rivavaru");
  const std::string target = AsProgramDirectory(perUser);
  QDir().mkpath(perUser);
  testsupport::WriteBytes(target + kOptionsFileName, "[mine]");
  for (const auto& [relative, bytes] : carried) MakeReadOnly(exe.File(relative));

  const CarryOver result = FillPerUserDirectory(Q(exe.Path()), perUser);
  EXPECT_TRUE(result.carriedRecords);
  EXPECT_TRUE(result.failures.empty()) << (result.failures.empty() ? "" : result.failures.front());
  for (const auto& [relative, bytes] : carried) {
    SCOPED_TRACE(relative);
    if (relative == kOptionsFileName) {
      EXPECT_EQ(testsupport::ReadBytes(target + relative), "[mine]");
      continue;
    }
    EXPECT_EQ(testsupport::ReadBytes(target + relative), bytes);
    EXPECT_TRUE(OwnerMayWrite(target + relative));
    EXPECT_FALSE(OwnerMayWrite(exe.File(relative)));  // the originals stay as they were
  }
  EXPECT_EQ(result.copied.size(), carried.size() - 1);
  EXPECT_FALSE(QFileInfo::exists(Q(target + kListLibraryDirName + "/" + Gb(u8"会员.txt.~rvtmp~Ab12Cd"))));

  // The next start finds the records in place and carries nothing again.
  const CarryOver again = FillPerUserDirectory(Q(exe.Path()), perUser);
  EXPECT_FALSE(again.carriedRecords);
  EXPECT_TRUE(again.copied.empty());
}

// Once the per-user directory holds a data file it is the user's: nothing of theirs is replaced
// and only what a newer installation ships is added.
TEST(ProgramFiles, FillNeverOverwritesAPerUserDirectoryWithRecords) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  testsupport::WriteBytes(exe.File(kDataFileName), "installed records");
  testsupport::WriteBytes(exe.File(kOptionsFileName), "[installed]");
  testsupport::WriteBytes(InListLibrary(exe.Path(), Gb(u8"会员.txt")), "installed\r\n");
  testsupport::WriteBytes(InListLibrary(exe.Path(), Gb(u8"新名单.txt")), "new\r\n");
  const std::string mine = user.Path();
  testsupport::WriteBytes(mine + kDataFileName, "my records");
  QDir().mkpath(Q(ListLibraryDirectory(mine)));
  testsupport::WriteBytes(InListLibrary(mine, Gb(u8"会员.txt")), "mine\r\n");

  const CarryOver result = FillPerUserDirectory(Q(exe.Path()), Q(mine));
  EXPECT_FALSE(result.carriedRecords);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(testsupport::ReadBytes(mine + kDataFileName), "my records");
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(mine, Gb(u8"会员.txt"))), "mine\r\n");
  EXPECT_FALSE(platform::FileExists(mine + kOptionsFileName));
  EXPECT_EQ(testsupport::ReadBytes(InListLibrary(mine, Gb(u8"新名单.txt"))), "new\r\n");
  EXPECT_EQ(testsupport::ReadBytes(mine + kPasswordFileName), "-./\r\n");
  EXPECT_TRUE(platform::FileExists(mine + kSearchHistoryFileName));
}

// A file that cannot be copied is named, and the rest still comes over.
TEST(ProgramFiles, FillNamesWhatCouldNotBeCopiedAndGoesOn) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  testsupport::WriteBytes(exe.File(kDataFileName), "records");
  // A plain file where the list library's folder would go: nothing can be copied beneath it.
  testsupport::WriteBytes(user.File(kListLibraryDirName), "in the way");

  CarryOver result;
  ASSERT_NO_THROW(result = FillPerUserDirectory(Q(exe.Path()), Q(user.Path())));
  EXPECT_TRUE(result.carriedRecords);
  EXPECT_FALSE(result.recordsLeftBehind);
  EXPECT_EQ(testsupport::ReadBytes(user.File(kDataFileName)), "records");
  ASSERT_EQ(result.failures.size(), 2u);  // "空.txt" and "搜索结果.txt"
  for (const std::string& line : result.failures) {
    EXPECT_NE(line.find(Gb(u8"无法复制")), std::string::npos) << line;
    EXPECT_NE(line.find(kListLibraryDirName), std::string::npos) << line;
  }
}

// A data file that could not come over is said so: an empty store there would bury the records.
TEST(ProgramFiles, FillSaysWhenTheRecordsStayedBehind) {
  testsupport::TempDir exe, user;
  testsupport::CopySkeleton(exe.Path());
  testsupport::WriteBytes(exe.File(kDataFileName), "records");
  // A folder where the copy's temporary file would go: the copy fails, whoever runs the test.
  QDir().mkpath(Q(user.File(kDataFileName + std::string(platform::kTemporaryMarker))));

  const CarryOver result = FillPerUserDirectory(Q(exe.Path()), Q(user.Path()));
  EXPECT_FALSE(result.carriedRecords);
  EXPECT_TRUE(result.recordsLeftBehind);
  EXPECT_FALSE(platform::FileExists(user.File(kDataFileName)));
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_NE(result.failures[0].find(exe.File(kDataFileName)), std::string::npos) << result.failures[0];
  EXPECT_EQ(testsupport::ReadBytes(user.File(kPasswordFileName)), "-./\r\n");  // the rest came over

  // Without a data file in the executable's directory nothing is left behind.
  testsupport::TempDir fresh, freshUser;
  testsupport::CopySkeleton(fresh.Path());
  EXPECT_FALSE(FillPerUserDirectory(Q(fresh.Path()), Q(freshUser.Path())).recordsLeftBehind);
}

// ---- installed apart: the executable in bin/, the shipped files in share/rivavaru/ ----------------

// An installed executable keeps nothing beside itself: its folder is the program directory only
// when the user put a data file there, and never merely because it can be written (root can write
// /usr/bin).
TEST(ProgramFiles, InstalledApartTheExecutablesFolderIsTheProgramDirectoryOnlyWithADataFile) {
  struct Case {
    const char* what;
    bool writable;
    bool dataFileBeside;
    bool apart;  // else the shipped files lie beside the executable (the same folder, spelled otherwise)
    bool perUser;
  };
  const std::vector<Case> cases = {
      {"installed, writable, nothing beside", true, false, true, true},
      {"installed, writable, a data file beside", true, true, true, false},
      {"installed, read-only, a data file beside", false, true, true, true},
      {"shipped files beside the executable", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir root, user;
    const QString exe = Q(root.File("bin"));
    const QString shipped = c.apart ? Q(root.File("share/rivavaru")) : Q(root.File("bin/./"));
    QDir().mkpath(exe);
    QDir().mkpath(shipped);
    testsupport::CopySkeleton(publicfunction::ToGb(shipped) + publicfunction::PathSeparator());
    if (c.dataFileBeside) testsupport::WriteBytes(root.File("bin/" + kDataFileName), "records");
    const QString perUser = Q(user.Path()) + QStringLiteral("rivavaru");

    const ProgramDirectory chosen = ChooseProgramDirectory(exe, perUser, c.writable, shipped);
    EXPECT_EQ(chosen.perUser, c.perUser);
    EXPECT_EQ(chosen.path, AsProgramDirectory(c.perUser ? perUser : exe));
  }
}

// The per-user directory gets the shipped files from share/rivavaru (read-only there, writable as
// copies); the executable's folder gives the user's files only when it holds a data file, and
// nothing already in the per-user directory is written over.
TEST(ProgramFiles, InstalledApartThePerUserDirectoryIsFilledFromTheShippedFiles) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  const std::string library = kListLibraryDirName + "/";
  const std::string extraList = library + Gb(u8"示例.txt");  // shipped, but never made by start-up
  const Files shipped = {{kPasswordFileName, "-./\r\n"},
                         {kSearchHistoryFileName, ""},
                         {library + kEmptyListFileName, ""},
                         {library + kSearchResultsFileName, ""},
                         {extraList, "shipped\r\n"}};
  struct Case {
    const char* what;
    Files beside;         // in the executable's folder
    Files perUserBefore;  // in the per-user directory before the start
    Files expected;       // in the per-user directory after
    std::vector<std::string> absent;
    bool carriedRecords;
  };
  const std::vector<Case> cases = {
      {"first start of an installed program", {}, {}, shipped, {kDataFileName}, false},
      {"files beside the executable are nobody's without a data file",
       {{kOptionsFileName, "[stray]"}, {kScratchFileName, "stray"}, {library + Gb(u8"会员.txt"), "stray\r\n"}},
       {},
       shipped,
       {kOptionsFileName, kScratchFileName, library + Gb(u8"会员.txt")},
       false},
      {"records the user put beside the executable come along, the shipped files fill the rest",
       {{kDataFileName, "records"}, {kPasswordFileName, "mine\r\n"}, {library + Gb(u8"会员.txt"), "a\r\n"}},
       {},
       {{kDataFileName, "records"},
        {kPasswordFileName, "mine\r\n"},
        {kSearchHistoryFileName, ""},
        {library + Gb(u8"会员.txt"), "a\r\n"},
        {library + kEmptyListFileName, ""},
        {extraList, "shipped\r\n"}},
       {},
       true},
      {"a per-user directory in use only gets what it lacks",
       {{kDataFileName, "installed records"}},
       {{kDataFileName, "my records"}, {kPasswordFileName, "mine\r\n"}, {extraList, "changed\r\n"}},
       {{kDataFileName, "my records"},
        {kPasswordFileName, "mine\r\n"},
        {extraList, "changed\r\n"},
        {library + kEmptyListFileName, ""},
        {kSearchHistoryFileName, ""}},
       {},
       false},
  };
  const auto write = [](const std::string& dir, const Files& files) {
    for (const auto& [relative, bytes] : files) {
      QDir().mkpath(QFileInfo(Q(dir + relative)).path());
      testsupport::WriteBytes(dir + relative, bytes);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir root, user;
    const std::string exe = root.File("bin/");
    const std::string share = root.File("share/rivavaru/");
    QDir().mkpath(Q(exe));
    write(share, shipped);
    for (const auto& [relative, bytes] : shipped) MakeReadOnly(share + relative);
    write(exe, c.beside);
    write(user.Path(), c.perUserBefore);

    const CarryOver result = FillPerUserDirectory(Q(exe), Q(user.Path()), Q(share));
    EXPECT_EQ(result.carriedRecords, c.carriedRecords);
    EXPECT_FALSE(result.recordsLeftBehind);
    EXPECT_TRUE(result.failures.empty()) << (result.failures.empty() ? "" : result.failures.front());
    for (const auto& [relative, bytes] : c.expected) {
      EXPECT_EQ(testsupport::ReadBytes(user.File(relative)), bytes) << relative;
      EXPECT_TRUE(OwnerMayWrite(user.File(relative))) << relative;
    }
    for (const std::string& relative : c.absent) EXPECT_FALSE(platform::FileExists(user.File(relative))) << relative;
  }
}

// "列表管理" comes back as shipped; "空.txt", the list every start falls back on, also alone.
TEST(ProgramFiles, EnsureProgramFilesRestoresTheListLibrary) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;  // relative path, bytes
    std::vector<std::pair<std::string, std::string>> after;
  };
  const std::string library = kListLibraryDirName + publicfunction::PathSeparator();
  const std::vector<Case> cases = {
      {"no library", {}, {{library + kEmptyListFileName, ""}, {library + kSearchResultsFileName, ""}}},
      {"library without its default list",
       {{library + Gb(u8"客户.txt"), "a\r\n"}},
       {{library + kEmptyListFileName, ""}, {library + Gb(u8"客户.txt"), "a\r\n"}}},
      {"complete library is not touched",
       {{library + kEmptyListFileName, "x\r\n"}, {library + kSearchResultsFileName, "y\r\n"}},
       {{library + kEmptyListFileName, "x\r\n"}, {library + kSearchResultsFileName, "y\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    for (const auto& [relative, bytes] : c.before) {
      QDir().mkpath(QFileInfo(Q(dir.File(relative))).path());
      testsupport::WriteBytes(dir.File(relative), bytes);
    }
    EnsureProgramFiles(dir.Path());
    for (const auto& [relative, bytes] : c.after)
      EXPECT_EQ(testsupport::ReadBytes(dir.File(relative)), bytes) << relative;
  }
}

TEST(ProgramFiles, EnsureProgramFilesRemovesWhatACrashLeftBehind) {
  testsupport::TempDir dir;
  testsupport::CopySkeleton(dir.Path());
  const char sep = publicfunction::PathSeparator();
  const std::vector<std::string> debris = {
      dir.File(kDataFileName + ".~rvtmp~Ab12Cd"),
      InListLibrary(dir.Path(), Gb(u8"客户.txt.~rvtmp~Xy34Zw")),
      dir.File(kBackupDirName + sep + Gb(u8"telvo_data-20240101-120000.cds.~rvtmp~")),
  };
  const std::vector<std::string> kept = {
      dir.File(kDataFileName),
      InListLibrary(dir.Path(), Gb(u8"客户.txt")),
      dir.File(kBackupDirName + sep + Gb(u8"telvo_data-20240101-120000.cds")),
  };
  QDir().mkpath(Q(dir.File(kBackupDirName)));
  for (const std::string& path : debris) testsupport::WriteBytes(path, "half");
  for (const std::string& path : kept) testsupport::WriteBytes(path, "whole");

  EnsureProgramFiles(dir.Path());
  for (const std::string& path : debris) EXPECT_FALSE(platform::FileExists(path)) << path;
  for (const std::string& path : kept) EXPECT_EQ(testsupport::ReadBytes(path), "whole") << path;
}
