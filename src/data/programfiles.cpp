#include "programfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "datafile.h"
#include "filesystem.h"
#include "publicfunction.h"

namespace data {

using publicfunction::PathSeparator;

std::string InProgramDirectory(const std::string& programDir, const std::string& name) {
  return programDir + name;
}

std::string ListLibraryDirectory(const std::string& programDir) { return programDir + kListLibraryDirName; }

std::string InListLibrary(const std::string& programDir, const std::string& name) {
  return ListLibraryDirectory(programDir) + PathSeparator() + name;
}

std::string AsProgramDirectory(const QString& directory) {
  QString native = QDir::toNativeSeparators(QDir::cleanPath(directory));
  if (!native.endsWith(QDir::separator())) native += QDir::separator();
  return publicfunction::ToGb(native);
}

namespace {

using publicfunction::ToGb;
using publicfunction::ToQString;

QString Native(const QString& directory) { return QDir::toNativeSeparators(QDir::cleanPath(directory)); }

// Copies one file unless the target exists. The copy belongs to the user from now on: it gets
// the owner's read and write permission even when the installed original was read-only (a copy
// kept at 444 would make every later save fail), and keeps the original's modification time,
// which tells the scratch file and the backups apart by age. It is made under a temporary name
// and renamed when complete, so a copy cut short (a full disk, a crash) never passes for the
// user's file; the standard library's copy reports the system's reason when it fails.
void CopyIfMissing(const QString& source, const QString& target, CarryOver& result) {
  namespace fs = std::filesystem;
  if (!QFileInfo(source).isFile() || QFileInfo::exists(target)) return;
  const std::string from = ToGb(QDir::toNativeSeparators(source));
  const std::string to = ToGb(QDir::toNativeSeparators(target));
  const std::string folder = ToGb(QDir::toNativeSeparators(QFileInfo(target).path()));
  const fs::path temporary = FileSystemPath(to + std::string(platform::kTemporaryMarker));
  std::error_code ec;
  fs::create_directories(FileSystemPath(folder), ec);
  if (!ec) fs::copy_file(FileSystemPath(from), temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  if (!ec) {
    std::error_code timeUnknown;
    const fs::file_time_type written = fs::last_write_time(FileSystemPath(from), timeUnknown);
    if (!timeUnknown) fs::last_write_time(temporary, written, timeUnknown);
    fs::rename(temporary, FileSystemPath(to), ec);
  }
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    result.failures.push_back(Gb(u8"无法复制 \"") + from + Gb(u8"\" 到 \"") + to + Gb(u8"\": ") +
                              DescribeFailure(ec, folder).reason);
    return;
  }
  result.copied.push_back(to);
}

// Every file beneath a folder of the executable's directory, into the same place beneath the
// per-user directory.
void CopyFolderIfMissing(const QDir& from, const QDir& to, const std::string& name, CarryOver& result) {
  const QString source = from.filePath(ToQString(name));
  if (!QFileInfo(source).isDir()) return;
  const QDir sourceDir(source);
  const QDir targetDir(to.filePath(ToQString(name)));
  QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo file(it.next());
    if (platform::IsTemporaryFileName(ToGb(file.fileName()))) continue;
    CopyIfMissing(file.filePath(), targetDir.filePath(sourceDir.relativeFilePath(file.filePath())), result);
  }
}

bool SameDirectory(const QString& a, const QString& b) {
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The shipped files lie elsewhere than the executable (an installed system).
bool InstalledApart(const QString& executableDir, const QString& shippedDir) {
  return !shippedDir.isEmpty() && !SameDirectory(executableDir, shippedDir);
}

bool HoldsDataFile(const QDir& directory) { return QFileInfo(directory.filePath(ToQString(kDataFileName))).isFile(); }

}  // namespace

ProgramDirectory ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir) {
  return ChooseProgramDirectory(executableDir, perUserDir, platform::CanWriteInto(ToGb(Native(executableDir))));
}

ProgramDirectory ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir,
                                        bool executableDirWritable, const QString& shippedDir) {
  const bool programDirectoryBesideExecutable =
      !InstalledApart(executableDir, shippedDir) || HoldsDataFile(QDir(Native(executableDir)));
  if (perUserDir.isEmpty() || (executableDirWritable && programDirectoryBesideExecutable))
    return {AsProgramDirectory(executableDir), false};
  // A folder that cannot be created shows itself at the first file written there, with its path.
  QDir().mkpath(perUserDir);
  return {AsProgramDirectory(perUserDir), true};
}

CarryOver FillPerUserDirectory(const QString& executableDir, const QString& perUserDir, const QString& shippedDir) {
  CarryOver result;
  const QDir from(Native(executableDir));
  const QDir to(Native(perUserDir));
  const bool apart = InstalledApart(executableDir, shippedDir);
  const bool hasRecords = QFileInfo::exists(to.filePath(ToQString(kDataFileName)));
  // Without a data file the user's records are still where the program ran before (or nowhere,
  // on a fresh install): everything of theirs comes along, the data file first. With one, the
  // per-user directory is the user's own and only gets what a newer installation ships.
  const bool carryUsersFiles = !hasRecords && (!apart || HoldsDataFile(from));
  if (carryUsersFiles) {
    for (const std::string& name : {kDataFileName, kScratchFileName, kOptionsFileName, kPasswordFileName,
                                    kSearchHistoryFileName, kCurrentListCopyFileName, kPrintSheetFileName}) {
      const size_t before = result.copied.size();
      CopyIfMissing(from.filePath(ToQString(name)), to.filePath(ToQString(name)), result);
      if (name == kDataFileName) {
        result.carriedRecords = result.copied.size() > before;
        result.recordsLeftBehind = !result.carriedRecords && QFileInfo(from.filePath(ToQString(name))).isFile() &&
                                   !QFileInfo::exists(to.filePath(ToQString(name)));
      }
    }
    for (const std::string& name : {kListLibraryDirName, kUpdateDirName, kBackupDirName})
      CopyFolderIfMissing(from, to, name, result);
  }
  // The shipped files, for whatever the user's own did not bring (the user's password and lists
  // came first and stay). Beside the executable they were just tried along with the user's files.
  if (apart || !carryUsersFiles) {
    const QDir shipped(Native(apart ? shippedDir : executableDir));
    for (const std::string& name : {kPasswordFileName, kSearchHistoryFileName})
      CopyIfMissing(shipped.filePath(ToQString(name)), to.filePath(ToQString(name)), result);
    CopyFolderIfMissing(shipped, to, kListLibraryDirName, result);
  }
  return result;
}

std::string PasswordFileContent(const std::string& plainPassword) {
  return publicfunction::ScrambleText(plainPassword, kScrambleKey) + "\r\n";
}

void EnsureProgramFiles(const std::string& programDir) {
  // What a crash left half-written is no one's file; it would otherwise show up as a list.
  const std::string backupDir = InProgramDirectory(programDir, kBackupDirName);
  for (const std::string& dir : {programDir, ListLibraryDirectory(programDir), backupDir})
    if (platform::DirectoryExists(dir)) platform::RemoveTemporaryFiles(dir);

  // Every start falls back on "空.txt" as its list; without it no list is bound and the names
  // added to the working list are gone at the next start.
  const bool libraryExisted = platform::DirectoryExists(ListLibraryDirectory(programDir));
  platform::MakeDirectory(ListLibraryDirectory(programDir));
  std::vector<std::string> lists{kEmptyListFileName};
  if (!libraryExisted) lists.push_back(kSearchResultsFileName);
  for (const std::string& name : lists) {
    const std::string path = InListLibrary(programDir, name);
    if (!platform::FileExists(path)) platform::WriteFileAtomic(path, "");
  }

  platform::MakeDirectory(InProgramDirectory(programDir, kUpdateDirName));
  const std::string passwordFile = InProgramDirectory(programDir, kPasswordFileName);
  if (!platform::FileExists(passwordFile))
    platform::WriteFileAtomic(passwordFile, PasswordFileContent(kAutoOpenPassword));
}

}  // namespace data
