/*
 * Exercises the platform file layer: whole-file and prefix reads, atomic writes through a
 * temporary file, existence checks, deletion, folder creation, write probes, and recognising and
 * removing leftover temporary files. It also covers turning system errors into user-facing reasons
 * and faults injected by path. The tests compare the exact message and ErrorCause, and after a
 * failure they check that the old contents survive and no extra entry appears in the folder. The
 * Unix-only tests use umask, chmod, file size limits and fork to cause real failures, plus a
 * fixture that creates GBK-named files directly with std::filesystem. Faults are shared state set
 * by InjectFault and cleared by ClearFaults, which the fault fixture calls in TearDown.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "error.h"
#include "filesystem.h"
#include "testsupport.h"

using namespace platform;
using publicfunction::QStr;
using publicfunction::ToGb;
using testsupport::Gb;

namespace {

// The error an operation throws, or nothing when it succeeds.
template <typename Operation>
std::optional<Error> ErrorOf(Operation operation) {
  // Only Error is caught. Any other exception propagates and fails the test on its own.
  try {
    operation();
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

// Every entry of a directory, hidden ones too, sorted.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  // Hidden and System make leftover dot-files and temporary files visible, so checks that nothing
  // was left behind can see them. NoDotAndDotDot drops . and ..
  const QStringList entries =
      QDir(NativePath(directory)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // Qt returns QString, so the names are converted with ToGb to compare against Gb-built
  // expectations.
  for (const QString& name : entries) names.push_back(ToGb(name));
  // Sorting makes comparisons independent of the order in which the directory lists its entries.
  std::sort(names.begin(), names.end());
  return names;
}

// Builds the exact message a failed write is expected to carry: the fixed prefix, the quoted path,
// then the reason converted with Gb.
std::string WriteMessage(const std::string& path, const char8_t* reason) {
  return Gb(u8"无法写入文件 \"") + path + "\": " + Gb(reason);
}

#ifdef Q_OS_UNIX
bool RunningAsRoot() { return ::geteuid() == 0; }

// These are the bytes Qt hands to the system for this path, used to call stat and chmod directly.
QByteArray SystemName(const std::string& path) { return QFile::encodeName(NativePath(path)); }

// The permission bits, as chmod writes them.
int ModeOf(const std::string& path) {
  struct stat status {};
  // A stat failure gives -1, which matches no permission value, so a missing file fails the
  // comparison.
  if (::stat(SystemName(path).constData(), &status) != 0) return -1;
  // Masking with 0777 keeps the owner, group and other rwx bits and drops the file type and
  // special bits.
  return static_cast<int>(status.st_mode & 0777);
}
#endif

}  // namespace

// The shorter second version must truncate the first, and the empty write must leave an empty file
// rather than the old bytes.
TEST(FileSystem, AtomicWriteReplacesWholeFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"名单.txt"));
  WriteFileAtomic(path, "a long first version");
  WriteFileAtomic(path, "short");
  EXPECT_EQ(ReadWholeFile(path), "short");
  WriteFileAtomic(path, "");
  EXPECT_EQ(ReadWholeFile(path), "");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{Gb(u8"名单.txt")}) << "a temporary file was left behind";
}

TEST(FileSystem, ReadingTheStartOfAFileStopsAtItsEndOrTheLimit) {
  testsupport::TempDir dir;
  const std::string path = dir.File("start.bin");
  // Longer than one read's spare buffer, so the limit is met inside a read as well as between.
  std::string bytes(70000, '\0');
  // Each byte depends on its position, so a shifted or repeated chunk would not compare equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  testsupport::WriteBytes(path, bytes);
  // The limits cover zero, one byte, points inside the file, exactly its length, one past it, and
  // npos.
  for (const size_t limit : {size_t{0}, size_t{1}, size_t{16 * 1024}, size_t{65536}, bytes.size(), bytes.size() + 1,
                             std::string::npos}) {
    SCOPED_TRACE(limit);
    // std::min clips the expectation to the file size, so npos and size+1 both expect the whole
    // file.
    EXPECT_EQ(ReadFileStart(path, limit), bytes.substr(0, std::min(limit, bytes.size())));
  }
  EXPECT_EQ(ReadWholeFile(path), bytes);
  // A missing file throws even when only the start of it is asked for.
  EXPECT_THROW(ReadFileStart(dir.File("missing.bin"), 10), Error);
}

TEST(FileSystem, WriteIntoMissingDirectoryFails) {
  testsupport::TempDir dir;
  // The folder "missing" is never created, so the failure is about the folder rather than the
  // file.
  const std::string inMissingDir = dir.File("missing/x.txt");
  const std::optional<Error> error = ErrorOf([&] { WriteFileAtomic(inMissingDir, "x"); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), WriteMessage(inMissingDir, u8"文件夹不存在"));
  EXPECT_EQ(error->Cause(), ErrorCause::NotFound);
  // A failed write creates no target file.
  EXPECT_FALSE(FileExists(inMissingDir));
}

TEST(FileSystem, FailedWriteKeepsOldFileAndNamesPathAndReason) {
  testsupport::TempDir dir;
  const std::string path = dir.File("ro.txt");
  WriteFileAtomic(path, "old");
  // Only the owner-read bit is left, so the owner cannot write the file.
  QFile::setPermissions(NativePath(path), QFile::ReadOwner);
  // When the file still reports as writable, for example under root, the refusal cannot be tested
  // this way.
  if (QFileInfo(NativePath(path)).isWritable()) GTEST_SKIP() << "running as a user who may write anything";
  try {
    WriteFileAtomic(path, "new");
    FAIL() << "writing a read-only file succeeded";
  } catch (const Error& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    EXPECT_EQ(e.Message(), WriteMessage(path, u8"文件是只读的"));
    EXPECT_EQ(e.Cause(), ErrorCause::ReadOnly);
  }
  // Write permission is restored before the remaining checks.
  QFile::setPermissions(NativePath(path), QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(ReadWholeFile(path), "old");
  // The failed attempt must leave no temporary file beside the original.
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"ro.txt"});
}

#ifdef Q_OS_UNIX
TEST(FileSystem, AtomicWriteKeepsThePermissionsOfTheReplacedFile) {
  testsupport::TempDir dir;
  // A new file gets what any new file gets: everything the umask leaves of rw-rw-rw-.
  const mode_t umaskBefore = ::umask(027);
  const std::string fresh = dir.File(Gb(u8"新名单.txt"));
  WriteFileAtomic(fresh, "x");
  ::umask(umaskBefore);
  EXPECT_EQ(ModeOf(fresh), 0640);

  // A replaced file keeps its own bits, also those a umask would have taken away.
  const std::string path = dir.File(Gb(u8"共享.txt"));
  WriteFileAtomic(path, "old");
  // Each mode is set on the existing file, confirmed, and must survive a replacement. 0604
  // includes an others-read bit, and 0666 includes group and others write.
  for (const int mode : {0666, 0600, 0604}) {
    ASSERT_EQ(::chmod(SystemName(path).constData(), static_cast<mode_t>(mode)), 0);
    ASSERT_EQ(ModeOf(path), mode);
    WriteFileAtomic(path, "new");
    EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
  }
}

TEST(FileSystem, AFailureHalfwayThroughLeavesTheOldFileAndNoTemporaryFile) {
  // A file size limit makes the system refuse the write after the temporary file has been created
  // and partly written, as a full disk would, also for root.
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"客户.txt"));
  WriteFileAtomic(path, "old");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // The 4096-byte limit is far below the 64 KiB written next, so the write fails partway through.
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process. Ignoring it makes the oversized write fail with EFBIG
  // instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::optional<Error> error = ErrorOf([&] { WriteFileAtomic(path, std::string(64 * 1024, 'x')); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  ASSERT_TRUE(error.has_value());
  // Nothing this program knows a better word for: the system's own.
  EXPECT_EQ(error->Message(),
            Gb(u8"无法写入文件 \"") + path + "\": " + ToGb(QString::fromLocal8Bit(std::strerror(EFBIG))));
  // EFBIG maps to no specific cause, so the cause is Other and the reason is the strerror text.
  EXPECT_EQ(error->Cause(), ErrorCause::Other);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{Gb(u8"客户.txt")});
}

// A file written while its bytes are made (the data file is encoded as it goes out): whatever
// stops the making halfway leaves the old file and no temporary file.
TEST(FileSystem, AWriteWhoseBytesFailToComeLeavesTheOldFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"客户.txt"));
  WriteFileAtomic(path, "old");
  const std::optional<Error> error = ErrorOf([&] {
    // In this overload the producer receives a ByteSink. Here it pushes 1 MiB and then throws, and
    // the Error reaches the caller with its own message, not wrapped in a write message.
    WriteFileAtomic(path, [](const ByteSink& write) {
      write(std::string(1 << 20, 'x'));
      throw Error(Gb(u8"字段的值过长"));
    });
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), Gb(u8"字段的值过长"));
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{Gb(u8"客户.txt")});

  WriteFileAtomic(path, [](const ByteSink& write) {
    // The pieces, including the empty one, end up in the file concatenated in order.
    for (const char* piece : {"one ", "", "two"}) write(piece);
  });
  EXPECT_EQ(ReadWholeFile(path), "one two");
}

TEST(FileSystem, ACrashLeavesARecognisableTemporaryFileThatIsRemovedLater) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"客户.txt"));
  WriteFileAtomic(path, "old");
  // Things that look a little like temporary files but are not, and a folder that is not a file.
  testsupport::WriteBytes(dir.File(Gb(u8"其他.txt")), "");
  // This decoy lacks the marker's closing tilde and suffix, so it must survive cleanup.
  testsupport::WriteBytes(dir.File("notes.~rvtmp"), "");
  // A folder whose name contains the marker is not a file and must also survive.
  ASSERT_TRUE(MakeDirectory(dir.File("sub.~rvtmp~dir")));

  // The child dies in the middle of the write, at the signal a file size limit raises, before the
  // rename and without any cleanup.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // Only the child sets the size limit, so the parent process keeps its own limit and signal
  // handling.
  if (child == 0) {
    // The handler exits at once with status 42. _exit runs no destructors or atexit handlers, so
    // the half-written temporary file stays behind. Exit status 0 would mean the write ended
    // without the signal.
    std::signal(SIGXFSZ, [](int) { ::_exit(42); });
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
      WriteFileAtomic(path, std::string(64 * 1024, 'x'));
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Status 42 shows the child was stopped by the size-limit signal and not by a thrown error.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "the writer was not cut off mid-write";

  std::vector<std::string> names = NamesIn(dir.Path());
  // A leftover is named after its target: the target's name, kTemporaryMarker, then a
  // six-character suffix.
  const std::string leftPrefix = Gb(u8"客户.txt") + std::string(kTemporaryMarker);
  const auto left =
      std::find_if(names.begin(), names.end(), [&](const std::string& name) { return name.rfind(leftPrefix, 0) == 0; });
  ASSERT_NE(left, names.end()) << "no temporary file named after the target";
  EXPECT_EQ(left->size(), leftPrefix.size() + 6) << *left;
  EXPECT_TRUE(IsTemporaryFileName(*left));
  // The interrupted write never reached the rename, so the target still holds its old bytes.
  EXPECT_EQ(ReadWholeFile(path), "old");

  // Exactly one entry is removed, and the decoys and the target stay.
  EXPECT_EQ(RemoveTemporaryFiles(dir.Path()), 1);
  names.erase(left);
  EXPECT_EQ(NamesIn(dir.Path()), names);
  // A second pass finds nothing to remove.
  EXPECT_EQ(RemoveTemporaryFiles(dir.Path()), 0);
}

TEST(FileSystem, AWriteThroughALinkReplacesTheFileItPointsTo) {
  testsupport::TempDir dir;
  const std::string real = dir.File(Gb(u8"客户.txt"));
  const std::string link = dir.File(Gb(u8"链接.txt"));
  WriteFileAtomic(real, "old");
  ASSERT_TRUE(QFile::link(NativePath(real), NativePath(link)));
  WriteFileAtomic(link, "new");
  // The link itself remains a symbolic link and is not replaced by a regular file.
  EXPECT_TRUE(QFileInfo(NativePath(link)).isSymbolicLink());
  EXPECT_EQ(ReadWholeFile(real), "new");
  // Only the two original names remain: no temporary file is left beside the link or its target.
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{Gb(u8"客户.txt"), Gb(u8"链接.txt")}));
}

TEST(FileSystem, ReadingAFileWithoutPermissionSaysSo) {
  // Root bypasses the permission bits, so this case can only run as an ordinary user.
  if (RunningAsRoot()) GTEST_SKIP() << "root reads anything; the injected fault covers this";
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"秘密.txt"));
  WriteFileAtomic(path, "x");
  // Only the owner-write bit is left, so opening the file for reading is refused.
  QFile::setPermissions(NativePath(path), QFile::WriteOwner);
  const std::optional<Error> error = ErrorOf([&] { ReadWholeFile(path); });
  // Read permission comes back before the assertions, which could otherwise return early.
  QFile::setPermissions(NativePath(path), QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), Gb(u8"无法打开文件 \"") + path + Gb(u8"\": 没有权限"));
  EXPECT_EQ(error->Cause(), ErrorCause::PermissionDenied);
}
#endif

#ifdef Q_OS_UNIX
namespace {

// Names on disk in GBK, as a Windows archive unpacked here leaves them (not valid UTF-8, so Qt
// cannot spell them). The temporary folder's path is ASCII, the same bytes in either encoding.
class GbkNamesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Round-tripping through Latin-1 and UTF-8 leaves the path unchanged only if every byte is
    // ASCII. That is what lets GBK names be appended byte for byte.
    ASSERT_EQ(QString::fromLatin1(dir_.Path().c_str()).toUtf8().toStdString(), dir_.Path());
  }
  // Paths are built by plain byte concatenation, bypassing the name conversion of the code under
  // test.
  std::filesystem::path Raw(const std::string& relative) const { return dir_.Path() + relative; }
  void RawFile(const std::string& relative, const std::string& bytes) {
    std::ofstream out(Raw(relative), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
  }
  std::string RawRead(const std::string& relative) const {
    std::ifstream in(Raw(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names exactly as the folder holds them.
  std::vector<std::string> RawNames(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Raw(relative)))
      names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
  }
  testsupport::TempDir dir_;
  // Gb gives the GBK bytes, which are used directly as a name on disk.
  const std::string customers_ = Gb(u8"客户.txt");
};

}  // namespace

TEST_F(GbkNamesOnDisk, AFileIsReadReplacedAndDeletedUnderItsOwnName) {
  RawFile(customers_, "old");
  const std::string path = dir_.File(customers_);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(DirectoryExists(path));
  EXPECT_EQ(ReadWholeFile(path), "old");

  WriteFileAtomic(path, "new");
  // Replacing the file must reuse its GBK name, not add a second file spelt in UTF-8.
  EXPECT_EQ(RawNames(), std::vector<std::string>{customers_}) << "a second file in UTF-8, or a temporary one";
  EXPECT_EQ(RawRead(customers_), "new");

  // Deleting removes the GBK-named entry itself.
  EXPECT_TRUE(DeleteFile(path));
  EXPECT_TRUE(RawNames().empty());
  EXPECT_FALSE(FileExists(path));
  const std::optional<Error> error = ErrorOf([&] { ReadWholeFile(path); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), Gb(u8"无法打开文件 \"") + path + Gb(u8"\": 文件不存在"));
}

TEST_F(GbkNamesOnDisk, AFolderInGbkHoldsFilesOldAndNew) {
  const std::string folder = Gb(u8"旧资料");
  // The folder is created under its GBK name, outside the code under test.
  ASSERT_TRUE(std::filesystem::create_directory(Raw(folder)));
  RawFile(folder + "/" + customers_, "old");
  EXPECT_TRUE(DirectoryExists(dir_.File(folder)));
  EXPECT_EQ(ReadWholeFile(dir_.File(folder + "/" + customers_)), "old");
  // A new file goes into that folder (not into a second one spelt in UTF-8), under a UTF-8 name.
  WriteFileAtomic(dir_.File(folder + "/" + Gb(u8"新.txt")), "new");
  EXPECT_EQ(RawNames(), std::vector<std::string>{folder});
  EXPECT_EQ(ReadWholeFile(dir_.File(folder + "/" + Gb(u8"新.txt"))), "new");
  // The old file keeps its GBK bytes, while the new file's name is the UTF-8 spelling.
  EXPECT_EQ(RawNames(folder), (std::vector<std::string>{customers_, QStr(u8"新.txt").toUtf8().toStdString()}));
}

TEST_F(GbkNamesOnDisk, ATemporaryFileLeftUnderAGbkNameIsRemoved) {
  RawFile(customers_, "old");
  RawFile(customers_ + std::string(kTemporaryMarker) + "Ab12Cd", "half");
  // The leftover is recognised from its raw GBK bytes, and only it is removed.
  EXPECT_EQ(RemoveTemporaryFiles(dir_.Path()), 1);
  EXPECT_EQ(RawNames(), std::vector<std::string>{customers_});
}
#endif

TEST(FileSystem, ReadMissingFileNamesIt) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"没有.txt"));
  try {
    ReadWholeFile(path);
    FAIL();
  } catch (const Error& e) {
    // Only the presence of the path in the message is checked here, not the exact wording.
    EXPECT_NE(e.Message().find(path), std::string::npos);
  }
}

TEST(FileSystem, ReadFailuresNameTheReason) {
  testsupport::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.File(Gb(u8"文件夹"))));
  const struct {
    std::string path;
    const char8_t* reason;  // nullptr: the system's words
    ErrorCause cause;
  } cases[] = {
      {dir.File(Gb(u8"没有.txt")), u8"文件不存在", ErrorCause::NotFound},
      {dir.File(Gb(u8"没有的文件夹/名单.txt")), u8"文件夹不存在", ErrorCause::NotFound},
      {dir.File(Gb(u8"文件夹")), nullptr, ErrorCause::Other},
  };
  for (const auto& c : cases) {
    const std::optional<Error> error = ErrorOf([&] { ReadWholeFile(c.path); });
    ASSERT_TRUE(error.has_value()) << c.path;
    const std::string prefix = Gb(u8"无法打开文件 \"") + c.path + "\": ";
    // When there is no fixed reason, the message must still begin with the prefix and the quoted
    // path.
    if (c.reason)
      EXPECT_EQ(error->Message(), prefix + Gb(c.reason));
    else
      EXPECT_EQ(error->Message().rfind(prefix, 0), 0U) << error->Message();
    EXPECT_EQ(error->Cause(), c.cause) << error->Message();
  }
}

TEST(FileSystem, ExistsDeleteMakeDirectory) {
  testsupport::TempDir dir;
  const std::string sub = dir.File(Gb(u8"列表管理"));
  EXPECT_FALSE(FileExists(sub));
  EXPECT_TRUE(MakeDirectory(sub));
  EXPECT_TRUE(DirectoryExists(sub));
  // DeleteFile refuses a directory and returns false.
  EXPECT_FALSE(DeleteFile(sub)) << "a directory is not deleted as a file";
  const std::string file = dir.File("f");
  WriteFileAtomic(file, "x");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  // Deleting a file that is already gone returns false.
  EXPECT_FALSE(DeleteFile(file));
}

TEST(FileSystem, CanWriteIntoTriesAndLeavesNothing) {
  testsupport::TempDir dir;
  WriteFileAtomic(dir.File("plain"), "x");
  EXPECT_TRUE(CanWriteInto(dir.Path()));
  // CanWriteInto is false for a regular file, a missing path and an empty path.
  EXPECT_FALSE(CanWriteInto(dir.File("plain")));
  EXPECT_FALSE(CanWriteInto(dir.File("missing")));
  EXPECT_FALSE(CanWriteInto(""));
  // Probing must remove whatever it created to test the folder.
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"plain"});
}

TEST(FileSystem, TemporaryFileNames) {
  const struct {
    const char8_t* name;
    bool temporary;
  } cases[] = {
      {u8"客户.txt.~rvtmp~Ab12Cd", true},
      {u8".rivavaru-write-test.~rvtmp~x1Y2z3", true},
      {u8"客户.txt", false},
      {u8"客户.txt~", false},
      {u8"客户.txt.GjAyPY", false},  // another program's temporary file is not ours to remove
      {u8"a.~rvtmp", false},
      {u8"a~rvtmp~b", false},
      {u8"", false},
  };
  // Only names holding the full marker, with its leading dot and closing tilde, followed by a
  // suffix count as temporary. A bare tilde, another program's random suffix, an incomplete marker
  // and the empty name do not.
  for (const auto& c : cases)
    EXPECT_EQ(IsTemporaryFileName(Gb(c.name)), c.temporary) << reinterpret_cast<const char*>(c.name);
}

TEST(FileSystem, DescribesFailuresInTheUsersWords) {
  const std::string system = "Something the system says";
  const struct {
    int systemError;
    QFileDevice::FileError fileError;
    bool folderExists;
    ErrorCause cause;
    std::string reason;
  } cases[] = {
      {ENOSPC, QFileDevice::ResourceError, true, ErrorCause::DiskFull, Gb(u8"磁盘空间不足")},
#ifdef EDQUOT
      {EDQUOT, QFileDevice::WriteError, true, ErrorCause::DiskFull, Gb(u8"磁盘空间不足")},
#endif
      {EACCES, QFileDevice::OpenError, true, ErrorCause::PermissionDenied, Gb(u8"没有权限")},
      {EPERM, QFileDevice::RenameError, true, ErrorCause::PermissionDenied, Gb(u8"没有权限")},
      {EROFS, QFileDevice::OpenError, true, ErrorCause::ReadOnly, Gb(u8"磁盘是只读的")},
      {ENOENT, QFileDevice::OpenError, true, ErrorCause::NotFound, Gb(u8"文件不存在")},
      {ENOENT, QFileDevice::OpenError, false, ErrorCause::NotFound, Gb(u8"文件夹不存在")},
      {ENOTDIR, QFileDevice::OpenError, false, ErrorCause::NotFound, Gb(u8"文件夹不存在")},
      {EIO, QFileDevice::ReadError, true, ErrorCause::Other, system},
      // The system's number outweighs Qt's class: too many open files is no full disk.
      {EMFILE, QFileDevice::ResourceError, true, ErrorCause::Other, system},
      // Without a number (Qt on Windows), Qt's class is what there is.
      {0, QFileDevice::ResourceError, true, ErrorCause::DiskFull, Gb(u8"磁盘空间不足")},
      {0, QFileDevice::WriteError, true, ErrorCause::Other, system},
  };
  for (const auto& c : cases) {
    // folderExists separates a missing file from a missing folder when the error is ENOENT.
    // ENOTDIR always reads as a missing folder.
    const FailureReason failure = DescribeFailure(c.systemError, c.fileError, system, c.folderExists);
    EXPECT_EQ(failure.cause, c.cause) << c.systemError;
    EXPECT_EQ(failure.reason, c.reason) << c.systemError;
  }
  // The user never reads an empty reason.
  EXPECT_EQ(DescribeFailure(0, QFileDevice::UnspecifiedError, "", true).reason, Gb(u8"未知错误"));
}

namespace {

// Every fault set in a test is gone before the next one.
class FileSystemFaults : public ::testing::Test {
 protected:
  // Each test starts with a folder holding one file whose content is "old".
  void SetUp() override {
    folder_ = dir_.File(Gb(u8"列表管理"));
    file_ = folder_ + "/" + Gb(u8"客户.txt");
    ASSERT_TRUE(MakeDirectory(folder_));
    WriteFileAtomic(file_, "old");
  }
  // gtest runs TearDown even after a fatal assertion, so no fault outlives a failed case.
  void TearDown() override { ClearFaults(); }

  testsupport::TempDir dir_;
  std::string folder_;
  std::string file_;
};

// Pairs an injected cause with the reason text it must produce.
struct CauseCase {
  ErrorCause cause;
  const char8_t* reason;
};

}  // namespace

TEST_F(FileSystemFaults, WriteFaultOnAFile) {
  const CauseCase cases[] = {
      {ErrorCause::NotFound, u8"文件夹不存在"}, {ErrorCause::PermissionDenied, u8"没有权限"},
      {ErrorCause::ReadOnly, u8"文件是只读的"}, {ErrorCause::DiskFull, u8"磁盘空间不足"},
      {ErrorCause::Other, u8"输入/输出错误"},
  };
  const std::string sibling = folder_ + "/" + Gb(u8"会员.txt");
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.reason));
    // The fault is placed on the file's own path.
    InjectFault(file_, FaultOn::Write, c.cause);
    const std::optional<Error> error = ErrorOf([&] { WriteFileAtomic(file_, "new"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Message(), WriteMessage(file_, c.reason));
    EXPECT_EQ(error->Cause(), c.cause);
    // A write fault also refuses deletion of that file.
    EXPECT_FALSE(DeleteFile(file_));
    EXPECT_EQ(ReadWholeFile(file_), "old") << "a write fault stopped a read";
    // No temporary file may remain after the injected failure.
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{Gb(u8"客户.txt")}) << "a temporary file was left behind";

    // Only that file: its folder and the files beside it are writable.
    EXPECT_TRUE(CanWriteInto(folder_));
    WriteFileAtomic(sibling, "x");
    EXPECT_TRUE(DeleteFile(sibling));

    // After the fault is cleared the file accepts writes again. It is then reset to "old" for the
    // next case.
    ClearFaults();
    WriteFileAtomic(file_, "new");
    EXPECT_EQ(ReadWholeFile(file_), "new");
    WriteFileAtomic(file_, "old");
  }
}

TEST_F(FileSystemFaults, WriteFaultOnAFolderCoversEverythingInIt) {
  const CauseCase cases[] = {
      {ErrorCause::NotFound, u8"文件夹不存在"}, {ErrorCause::PermissionDenied, u8"没有权限"},
      {ErrorCause::ReadOnly, u8"磁盘是只读的"}, {ErrorCause::DiskFull, u8"磁盘空间不足"},
      {ErrorCause::Other, u8"输入/输出错误"},
  };
  const std::string fresh = folder_ + "/" + Gb(u8"新名单.txt");
  const std::string deeper = folder_ + "/" + Gb(u8"子文件夹/名单.txt");
  const std::string subfolder = folder_ + "/" + Gb(u8"子文件夹");
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.reason));
    InjectFault(folder_, FaultOn::Write, c.cause);
    // Both an existing file and one not yet created in the folder fail the same way.
    for (const std::string& path : {file_, fresh}) {
      const std::optional<Error> error = ErrorOf([&] { WriteFileAtomic(path, "new"); });
      ASSERT_TRUE(error.has_value()) << path;
      EXPECT_EQ(error->Message(), WriteMessage(path, c.reason));
      EXPECT_EQ(error->Cause(), c.cause);
    }
    EXPECT_FALSE(DeleteFile(file_));
    EXPECT_FALSE(MakeDirectory(subfolder));
    EXPECT_FALSE(DirectoryExists(subfolder));
    // Asking for a folder that already exists succeeds despite the fault.
    EXPECT_TRUE(MakeDirectory(folder_)) << "a folder that is there needs no creating";
    EXPECT_FALSE(CanWriteInto(folder_));
    EXPECT_EQ(ReadWholeFile(file_), "old");
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{Gb(u8"客户.txt")});

    // The folder above is not covered.
    EXPECT_TRUE(CanWriteInto(dir_.Path()));

    ClearFaults();
    EXPECT_TRUE(MakeDirectory(subfolder));
    WriteFileAtomic(deeper, "x");
    EXPECT_TRUE(CanWriteInto(folder_));
    EXPECT_TRUE(DeleteFile(deeper));
    // Removing the subfolder makes the next case's MakeDirectory create it from scratch again.
    ASSERT_TRUE(QDir(NativePath(subfolder)).removeRecursively());
  }
}

TEST_F(FileSystemFaults, ReadFaultsOnAFileAndBeneathAFolder) {
  const struct {
    ErrorCause cause;
    const char8_t* prefix;
    const char8_t* onTheFile;
    const char8_t* beneathAFolder;
  } cases[] = {
      {ErrorCause::NotFound, u8"无法打开文件", u8"文件不存在", u8"文件夹不存在"},
      {ErrorCause::PermissionDenied, u8"无法打开文件", u8"没有权限", u8"没有权限"},
      {ErrorCause::Other, u8"无法读取文件", u8"输入/输出错误", u8"输入/输出错误"},
      {ErrorCause::BadContent, u8"无法读取文件", u8"文件内容有误", u8"文件内容有误"},
  };
  for (const auto& c : cases) {
    for (const bool atTheFile : {true, false}) {
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(c.onTheFile)) + (atTheFile ? " file" : " folder"));
      // The same fault is tried on the file itself and on its folder, and each gives its own
      // wording.
      InjectFault(atTheFile ? file_ : folder_, FaultOn::Read, c.cause);
      const std::optional<Error> error = ErrorOf([&] { ReadWholeFile(file_); });
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->Message(),
                Gb(c.prefix) + " \"" + file_ + "\": " + Gb(atTheFile ? c.onTheFile : c.beneathAFolder));
      EXPECT_EQ(error->Cause(), c.cause);
      // A file read piece by piece fails alike, at the latest at its first read.
      const std::optional<Error> inPieces = ErrorOf([&] {
        // FileReader must surface the injected fault no later than its first Read.
        FileReader reader(file_);
        char piece[16];
        reader.Read(piece, sizeof piece);
      });
      ASSERT_TRUE(inPieces.has_value());
      EXPECT_EQ(inPieces->Message(), error->Message());
      EXPECT_EQ(inPieces->Cause(), c.cause);
      // Reads only: writing, deleting and creating go on.
      WriteFileAtomic(file_, "old");
      EXPECT_TRUE(CanWriteInto(folder_));
      ClearFaults();
      EXPECT_EQ(ReadWholeFile(file_), "old");
    }
  }
}

TEST_F(FileSystemFaults, ThePathsAreComparedAsGivenWhateverTheSeparators) {
  // Backslashes, a doubled separator and a trailing one name the same folder.
  std::string written = folder_ + "\\\\";
  // Only the temporary folder's own part of the path gets backslashes, then two backslashes end
  // it. The fault must still match the folder.
  std::replace(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(dir_.Path().size()), '/', '\\');
  InjectFault(written, FaultOn::Write, ErrorCause::ReadOnly);
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(file_, "new"); }).value().Cause(), ErrorCause::ReadOnly);
  // A folder whose name merely begins the same is another folder.
  const std::string likeIt = dir_.File(Gb(u8"列表管理2"));
  ASSERT_TRUE(MakeDirectory(likeIt));
  EXPECT_TRUE(CanWriteInto(likeIt));
  ClearFaults();

  // The second byte of 乗 is a backslash, which separates nothing.
  const std::string folder = dir_.File(Gb(u8"乗"));
  ASSERT_EQ(folder.back(), '\\');
  ASSERT_TRUE(MakeDirectory(folder));
  InjectFault(folder, FaultOn::Write, ErrorCause::PermissionDenied);
  // The fault covers the folder named by that byte sequence.
  EXPECT_FALSE(MakeDirectory(folder + "/sub"));
  // A file beside it, whose name begins with the same bytes, is not covered.
  WriteFileAtomic(dir_.File(Gb(u8"乗能.txt")), "x");
}

TEST_F(FileSystemFaults, TheNearestFaultDecides) {
  // One fault is placed on the folder and another on the file inside it.
  InjectFault(folder_, FaultOn::Write, ErrorCause::PermissionDenied);
  InjectFault(file_, FaultOn::Write, ErrorCause::ReadOnly);
  // The file's own fault wins over its folder's.
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(file_, "new"); }).value().Message(), WriteMessage(file_, u8"文件是只读的"));
  const std::string sibling = folder_ + "/" + Gb(u8"会员.txt");
  // A sibling without its own fault gets the folder's fault.
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(sibling, "new"); }).value().Message(), WriteMessage(sibling, u8"没有权限"));
  // A second fault on the same path replaces the first.
  InjectFault(file_, FaultOn::Write, ErrorCause::DiskFull);
  // The latest fault on a path replaces the earlier one.
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(file_, "new"); }).value().Cause(), ErrorCause::DiskFull);
}
