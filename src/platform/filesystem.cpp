#include "filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "error.h"
#include "gbtext.h"

namespace platform {

using publicfunction::Gb;
using publicfunction::ToGb;
using publicfunction::ToQString;

namespace {

// The words the user reads after the path. Missing and read-only come in two forms: the file
// itself, or the folder (the disk) it is in.
std::string ReasonText(ErrorCause cause, bool aboutFolder) {
  switch (cause) {
    case ErrorCause::NotFound:
      return aboutFolder ? Gb(u8"文件夹不存在") : Gb(u8"文件不存在");
    case ErrorCause::PermissionDenied:
      return Gb(u8"没有权限");
    case ErrorCause::ReadOnly:
      return aboutFolder ? Gb(u8"磁盘是只读的") : Gb(u8"文件是只读的");
    case ErrorCause::DiskFull:
      return Gb(u8"磁盘空间不足");
    case ErrorCause::BadContent:
      return Gb(u8"文件内容有误");
    case ErrorCause::Other:
      break;
  }
  // A failure of no particular kind, as the system words a failing disk.
  return Gb(u8"输入/输出错误");
}

std::string Quoted(std::string_view path) { return "\"" + std::string(path) + "\": "; }

[[noreturn]] void ThrowWriteError(std::string_view path, const FailureReason& failure) {
  throw Error(Gb(u8"无法写入文件 ") + Quoted(path) + failure.reason, failure.cause);
}

enum class ReadStep { Open, Read };

[[noreturn]] void ThrowReadError(ReadStep step, std::string_view path, const FailureReason& failure) {
  const std::string prefix = step == ReadStep::Open ? Gb(u8"无法打开文件 ") : Gb(u8"无法读取文件 ");
  throw Error(prefix + Quoted(path) + failure.reason, failure.cause);
}

std::string SystemText(int systemError) {
  return ToGb(QString::fromLocal8Bit(std::generic_category().message(systemError)));
}

// The system's words for a failed file call. Qt has none when a write stops short after part of
// the bytes went out (it then reports "Unknown error"); the number left in errno still tells.
std::string SystemText(int systemError, const QFileDevice& file) {
  return systemError != 0 ? SystemText(systemError) : ToGb(file.errorString());
}

bool IsDirectory(const QString& native) { return QFileInfo(native).isDir(); }

// --- Injected faults -------------------------------------------------------------------------

struct Fault {
  std::string path;  // normalised
  FaultOn on;
  ErrorCause cause;
};

struct FaultHit {
  ErrorCause cause;
  bool onThePathItself;  // not on a directory above it
};

std::mutex gFaultMutex;
std::vector<Fault> gFaults;
// Read without the lock on every file operation, so that the program pays one load when no test
// has set a fault.
std::atomic<bool> gAnyFault{false};

// One separator, '/', between the parts and none at the end. The second byte of a two-byte
// character may be a backslash and stays what it is.
std::string NormalFaultPath(std::string_view path) {
  std::string normal;
  normal.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b >= 0x81 && b <= 0xFE && i + 1 < path.size()) {
      normal.append(path.substr(i, 2));
      i += 2;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/') {
      if (normal.empty() || normal.back() != '/') normal.push_back('/');
    } else {
      normal.push_back(path[i]);
    }
    ++i;
  }
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool IsAtOrBeneath(const std::string& path, const std::string& faultPath) {
  if (faultPath.empty()) return false;
  if (path.size() == faultPath.size()) return path == faultPath;
  return path.size() > faultPath.size() && path.compare(0, faultPath.size(), faultPath) == 0 &&
         (faultPath.back() == '/' || path[faultPath.size()] == '/');
}

// The fault nearest the path: its own, else the one on the closest directory above it.
std::optional<FaultHit> FaultAt(std::string_view path, FaultOn on) {
  if (!gAnyFault.load(std::memory_order_acquire)) return std::nullopt;
  const std::string normal = NormalFaultPath(path);
  const std::lock_guard lock(gFaultMutex);
  const Fault* nearest = nullptr;
  for (const Fault& fault : gFaults)
    if (fault.on == on && IsAtOrBeneath(normal, fault.path) && (!nearest || fault.path.size() > nearest->path.size()))
      nearest = &fault;
  if (!nearest) return std::nullopt;
  return FaultHit{nearest->cause, nearest->path.size() == normal.size()};
}

// --- Atomic writes ---------------------------------------------------------------------------

QString TemporaryMarker() {
  return QString::fromLatin1(kTemporaryMarker.data(), static_cast<qsizetype>(kTemporaryMarker.size()));
}

QString RandomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString suffix;
  for (int i = 0; i < 6; ++i)
    suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))]);
  return suffix;
}

std::filesystem::path FileSystemPath(const QString& native) {
#ifdef Q_OS_WIN
  return std::filesystem::path(native.toStdWString());
#else
  const QByteArray encoded = QFile::encodeName(native);
  return std::filesystem::path(std::string(encoded.constData(), static_cast<size_t>(encoded.size())));
#endif
}

// What the system said about the last failed call. Where it says nothing (Qt on Windows sets no
// errno), a folder that is not there is still told apart.
int SystemErrorOr(int systemError, bool folderExists) {
  if (systemError == 0 && !folderExists) return ENOENT;
  return systemError;
}

// Creates "<name>.~rvtmp~<random>" beside the target, new (never an existing file). QSaveFile's
// rules for the permissions: a new file gets the default ones (0666 less the umask); a file that
// replaces another is private until it is given the permissions of the old one.
bool CreateTemporaryFile(QFile& file, const QFileInfo& target, bool replacesExisting, int& systemError) {
  const QDir directory = target.absoluteDir();
  constexpr QIODevice::OpenMode kMode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
  for (int attempt = 0; attempt < 100; ++attempt) {
    file.setFileName(directory.filePath(target.fileName() + TemporaryMarker() + RandomSuffix()));
    errno = 0;
#ifdef Q_OS_WIN
    const bool opened = file.open(kMode);  // an explicit permission set would replace the inherited ACL
#else
    const bool opened = replacesExisting ? file.open(kMode, QFile::ReadOwner | QFile::WriteOwner) : file.open(kMode);
#endif
    systemError = errno;
    if (opened) return true;
    // A name another writer took a moment ago: draw again.
    if (systemError != EEXIST && !(systemError == 0 && QFileInfo::exists(file.fileName()))) return false;
  }
  return false;
}

bool SyncToDisk(QFile& file, int& systemError) {
  errno = 0;
#ifdef Q_OS_WIN
  const bool synced = _commit(file.handle()) == 0;
#else
  const bool synced = ::fsync(file.handle()) == 0;
#endif
  systemError = errno;
  return synced;
}

// The rename is only durable once the directory entry is on the disk too. Best effort: some file
// systems refuse to sync a directory, and the data itself is safe by then.
void SyncDirectory(const QString& directory) {
#ifdef Q_OS_WIN
  Q_UNUSED(directory);
#else
  const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#endif
}

// The temporary file goes away on every way out but the successful rename.
class TemporaryFileGuard {
 public:
  explicit TemporaryFileGuard(QFile& file) : file_(file) {}
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
  ~TemporaryFileGuard() {
    if (armed_) {
      file_.close();
      QFile::remove(file_.fileName());
    }
  }
  void Release() { armed_ = false; }

 private:
  QFile& file_;
  bool armed_ = true;
};

}  // namespace

QString NativePath(std::string_view path) { return ToQString(path); }

bool FileExists(std::string_view path) { return !path.empty() && QFileInfo::exists(NativePath(path)); }

bool DirectoryExists(std::string_view path) {
  const QFileInfo info(NativePath(path));
  return !path.empty() && info.isDir();
}

bool DeleteFile(std::string_view path) {
  if (FaultAt(path, FaultOn::Write)) return false;
  const QString native = NativePath(path);
  return QFileInfo(native).isFile() && QFile::remove(native);
}

bool MakeDirectory(std::string_view path) {
  if (DirectoryExists(path)) return true;
  if (FaultAt(path, FaultOn::Write)) return false;
  return QDir().mkpath(NativePath(path));
}

bool CanWriteInto(std::string_view directory) {
  if (directory.empty() || FaultAt(directory, FaultOn::Write)) return false;
  // Permission bits say little (ACLs, read-only mounts); creating a file says it all. The probe
  // carries the marker, so one left by a crash is cleared like any other temporary file.
  QTemporaryFile probe(
      QDir(NativePath(directory))
          .filePath(QStringLiteral(".rivavaru-write-test") + TemporaryMarker() + QStringLiteral("XXXXXX")));
  return probe.open();
}

FailureReason DescribeFailure(int systemError, QFileDevice::FileError fileError, std::string_view systemText,
                              bool folderExists) {
  switch (systemError) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return {ErrorCause::DiskFull, ReasonText(ErrorCause::DiskFull, true)};
    case EACCES:
    case EPERM:
      return {ErrorCause::PermissionDenied, ReasonText(ErrorCause::PermissionDenied, false)};
    case EROFS:
      return {ErrorCause::ReadOnly, ReasonText(ErrorCause::ReadOnly, true)};
    case ENOENT:
    case ENOTDIR:
      return {ErrorCause::NotFound, ReasonText(ErrorCause::NotFound, !folderExists)};
    default:
      break;
  }
  // Without the system's number, Qt's own classification is all there is: it reports a write to
  // a full disk as a resource error.
  if (systemError == 0 && fileError == QFileDevice::ResourceError)
    return {ErrorCause::DiskFull, ReasonText(ErrorCause::DiskFull, true)};
  if (systemError == 0 && fileError == QFileDevice::PermissionsError)
    return {ErrorCause::PermissionDenied, ReasonText(ErrorCause::PermissionDenied, false)};
  return {ErrorCause::Other, systemText.empty() ? Gb(u8"未知错误") : std::string(systemText)};
}

std::string ReadWholeFile(std::string_view path) {
  if (const auto fault = FaultAt(path, FaultOn::Read)) {
    // A damaged disk fails while reading; everything else already when opening.
    const ReadStep step =
        fault->cause == ErrorCause::Other || fault->cause == ErrorCause::BadContent ? ReadStep::Read : ReadStep::Open;
    ThrowReadError(step, path, {fault->cause, ReasonText(fault->cause, !fault->onThePathItself)});
  }
  const QString native = NativePath(path);
  QFile file(native);
  const auto fail = [&](ReadStep step, int systemError) {
    // Where the system gives no number (Qt on Windows sets no errno), a missing file is still
    // told apart.
    if (systemError == 0 && !QFileInfo::exists(native)) systemError = ENOENT;
    ThrowReadError(step, path,
                   DescribeFailure(systemError, file.error(), SystemText(systemError, file),
                                   IsDirectory(QFileInfo(native).absolutePath())));
  };
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) fail(ReadStep::Open, errno);
  errno = 0;
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) fail(ReadStep::Read, errno);
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

void WriteFileAtomic(std::string_view path, std::string_view bytes) {
  const std::optional<FaultHit> fault = FaultAt(path, FaultOn::Write);
  // A full disk shows only once the bytes go out, so that fault strikes after the temporary file
  // exists; every other one when it is created.
  if (fault && fault->cause != ErrorCause::DiskFull)
    ThrowWriteError(path, {fault->cause,
                           ReasonText(fault->cause, !fault->onThePathItself || fault->cause == ErrorCause::NotFound)});

  // Like QSaveFile: a link stays a link, the file it points to is replaced.
  QFileInfo target(NativePath(path));
  for (int depth = 0; depth < 128 && target.isSymbolicLink(); ++depth) target.setFile(target.symLinkTarget());
  const bool replacesExisting = target.exists();
  const QString directory = target.absolutePath();
  // Replacing the file by renaming would get round a read-only flag; refuse the way writing into
  // it would. On a disk mounted read-only every file is, and the user is told about the disk.
  if (replacesExisting && !target.isWritable())
    ThrowWriteError(path,
                    {ErrorCause::ReadOnly, ReasonText(ErrorCause::ReadOnly, QStorageInfo(directory).isReadOnly())});

  QFile file;
  const auto fail = [&](int systemError) {
    const bool folderExists = IsDirectory(directory);
    ThrowWriteError(path, DescribeFailure(SystemErrorOr(systemError, folderExists), file.error(),
                                          SystemText(systemError, file), folderExists));
  };
  int systemError = 0;
  if (!CreateTemporaryFile(file, target, replacesExisting, systemError)) fail(systemError);
  TemporaryFileGuard guard(file);
  if (replacesExisting) file.setPermissions(target.permissions());
  if (fault) ThrowWriteError(path, {fault->cause, ReasonText(fault->cause, true)});

  const auto size = static_cast<qint64>(bytes.size());
  if (size > 0) {
    errno = 0;
    const qint64 written = file.write(bytes.data(), size);
    systemError = errno;
    if (written != size) {
      FailureReason failure =
          DescribeFailure(systemError, file.error(), SystemText(systemError, file), IsDirectory(directory));
      // A write that stops short without the system naming the reason: a disk with less room than
      // what was left to write is reason enough.
      const qint64 left = size - std::max<qint64>(written, 0);
      if (const QStorageInfo storage(directory); failure.cause == ErrorCause::Other && storage.isValid() &&
                                                 storage.bytesAvailable() >= 0 && storage.bytesAvailable() < left)
        failure = {ErrorCause::DiskFull, ReasonText(ErrorCause::DiskFull, true)};
      ThrowWriteError(path, failure);
    }
  }
  if (!SyncToDisk(file, systemError))
    ThrowWriteError(path, DescribeFailure(systemError, QFileDevice::WriteError, SystemText(systemError), true));
  errno = 0;
  file.close();
  if (file.error() != QFileDevice::NoError) fail(errno);

  std::error_code renamed;
  std::filesystem::rename(FileSystemPath(file.fileName()), FileSystemPath(target.absoluteFilePath()), renamed);
  if (renamed) {
    const std::error_condition condition = renamed.default_error_condition();
    const int renameError = condition.category() == std::generic_category() ? condition.value() : 0;
    ThrowWriteError(path, DescribeFailure(renameError, QFileDevice::RenameError,
                                          ToGb(QString::fromLocal8Bit(renamed.message())), IsDirectory(directory)));
  }
  guard.Release();
  SyncDirectory(directory);
}

// --- Temporary files -------------------------------------------------------------------------

bool IsTemporaryFileName(std::string_view fileName) {
  // The marker is ASCII and starts with '.', which is never the second byte of a character, so a
  // byte match is a real match.
  return fileName.find(kTemporaryMarker) != std::string_view::npos;
}

int RemoveTemporaryFiles(std::string_view directory) {
  if (directory.empty()) return 0;
  int removed = 0;
  const QDir dir(NativePath(directory));
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    if (IsTemporaryFileName(ToGb(info.fileName())) && DeleteFile(ToGb(info.filePath()))) ++removed;
  return removed;
}

// --- Fault injection -------------------------------------------------------------------------

void InjectFault(std::string_view path, FaultOn on, ErrorCause cause) {
  const std::lock_guard lock(gFaultMutex);
  std::string normal = NormalFaultPath(path);
  std::erase_if(gFaults, [&](const Fault& fault) { return fault.on == on && fault.path == normal; });
  gFaults.push_back({std::move(normal), on, cause});
  gAnyFault.store(true, std::memory_order_release);
}

void ClearFaults() {
  const std::lock_guard lock(gFaultMutex);
  gFaults.clear();
  gAnyFault.store(false, std::memory_order_release);
}

}  // namespace platform
