#include "filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <chrono>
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
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "error.h"
#include "gbtext.h"
#include "publicfunction.h"

namespace platform {

using publicfunction::Gb;
using publicfunction::ToGb;
using publicfunction::ToQString;

namespace fs = std::filesystem;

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

// Where a path is on disk. The work is done on these names, not on Qt's: Qt gives the system
// every name in UTF-8 and so cannot reach a file whose name is in GBK (see
// publicfunction::FileSystemPath).
fs::path OnDisk(std::string_view path) { return publicfunction::FileSystemPath(path); }

bool IsDirectory(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// The same place for Qt classes that only take names (QStorageInfo, permissions on Windows). A
// name Qt cannot spell comes out approximate; what those classes say then only words a message
// less precisely.
QString QtName(const fs::path& path) {
#ifdef Q_OS_WIN
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray(path.native().data(), static_cast<qsizetype>(path.native().size())));
#endif
}

// Opens a file for reading. Elsewhere than on Windows by the name's bytes, the file then read
// through Qt on the open handle.
bool OpenForReading(QFile& file, const fs::path& path) {
#ifdef Q_OS_WIN
  file.setFileName(QtName(path));
  return file.open(QIODevice::ReadOnly);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int systemError = 0;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
    systemError = EISDIR;  // a folder opens here, but it is no file to read
  else if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return true;
  else
    systemError = errno;
  ::close(fd);
  errno = systemError;
  return false;
#endif
}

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

std::string RandomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i)
    suffix += kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
  return suffix;
}

// What the system said about the last failed call. Where it says nothing (Qt on Windows sets no
// errno), a folder that is not there is still told apart.
int SystemErrorOr(int systemError, bool folderExists) {
  if (systemError == 0 && !folderExists) return ENOENT;
  return systemError;
}

// Creates "<name>.~rvtmp~<random>" beside the target, new (never an existing file), and opens it
// into file. QSaveFile's rules for the permissions: a new file gets the default ones (0666 less
// the umask); a file that replaces another is private until it is given the permissions of the
// old one.
bool CreateTemporaryFile(QFile& file, fs::path& temporary, const fs::path& target, bool replacesExisting,
                         int& systemError) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    temporary += std::string(kTemporaryMarker) + RandomSuffix();
    errno = 0;
#ifdef Q_OS_WIN
    (void)replacesExisting;  // the new file takes the folder's inherited ACL either way
    file.setFileName(QtName(temporary));
    // An explicit permission set would replace the inherited ACL.
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    systemError = errno;
    if (opened) return true;
    const bool taken = systemError == EEXIST || (systemError == 0 && QFileInfo::exists(file.fileName()));
#else
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacesExisting ? 0600 : 0666);
    systemError = errno;
    if (fd >= 0) {
      if (file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) return true;
      systemError = errno;
      ::close(fd);
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
    const bool taken = systemError == EEXIST;
#endif
    // A name another writer took a moment ago: draw again.
    if (!taken) return false;
  }
  return false;
}

// Whether this user may write the existing file: the system's own test where there is one, so
// that root may and ACLs count.
bool IsWritableFile(const fs::path& path, const fs::file_status& status) {
#ifdef Q_OS_WIN
  Q_UNUSED(path);
  return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
#else
  Q_UNUSED(status);
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

// The new file takes the permission bits of the one it replaces.
void CopyPermissions(QFile& file, const fs::path& from, const fs::file_status& status) {
#ifdef Q_OS_WIN
  Q_UNUSED(status);
  file.setPermissions(QFileInfo(QtName(from)).permissions());
#else
  Q_UNUSED(from);
  ::fchmod(file.handle(), static_cast<mode_t>(status.permissions() & fs::perms::all));
#endif
}

std::atomic<uint64_t> syncs{0};

bool SyncToDisk(QFile& file, int& systemError) {
  ++syncs;
  errno = 0;
#ifdef Q_OS_WIN
  const bool synced = _commit(file.handle()) == 0;
#else
  const bool synced = ::fsync(file.handle()) == 0;
#endif
  systemError = errno;
  return synced;
}

// Starts the disk writing what has been written so far, without waiting for it: a large file
// then goes to the disk while the rest of it is still being made, and the sync at the end waits
// only for the last part. Only where the system offers it (Linux); elsewhere the sync does it all.
void StartWritingOut(QFile& file, qint64 from, qint64 to) {
#ifdef Q_OS_LINUX
  if (to > from && file.flush()) ::sync_file_range(file.handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
#else
  Q_UNUSED(file);
  Q_UNUSED(from);
  Q_UNUSED(to);
#endif
}

// The rename is only durable once the directory entry is on the disk too. Best effort: some file
// systems refuse to sync a directory, and the data itself is safe by then.
void SyncDirectory(const fs::path& directory) {
#ifdef Q_OS_WIN
  Q_UNUSED(directory);
#else
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ++syncs;
  ::fsync(fd);
  ::close(fd);
#endif
}

// The temporary file goes away on every way out but the successful rename.
class TemporaryFileGuard {
 public:
  TemporaryFileGuard(QFile& file, const fs::path& path) : file_(file), path_(path) {}
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
  ~TemporaryFileGuard() {
    if (armed_) {
      file_.close();
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  void Release() { armed_ = false; }

 private:
  QFile& file_;
  const fs::path& path_;
  bool armed_ = true;
};

}  // namespace

QString NativePath(std::string_view path) { return ToQString(path); }

bool FileExists(std::string_view path) {
  std::error_code ignored;
  return !path.empty() && fs::exists(OnDisk(path), ignored);
}

bool DirectoryExists(std::string_view path) { return !path.empty() && IsDirectory(OnDisk(path)); }

bool SameFile(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  return fs::equivalent(OnDisk(a), OnDisk(b), error);
}

bool DeleteFile(std::string_view path) {
  if (path.empty() || FaultAt(path, FaultOn::Write)) return false;
  const fs::path onDisk = OnDisk(path);
  std::error_code error;
  return fs::is_regular_file(onDisk, error) && fs::remove(onDisk, error);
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

std::string ReadWholeFile(std::string_view path) { return ReadFileStart(path, std::string::npos); }

std::string ReadFileStart(std::string_view path, size_t maxBytes) {
  FileReader file(path);
  // Straight into the string that is returned, sized by the file: a data file of a million
  // contacts is 200 MiB, and going through a QByteArray would copy it once more and hold it twice.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), maxBytes)), '\0');
  size_t have = 0;
  while (have < maxBytes) {
    // Once the expected bytes are in, a small read tells the end from a file that grew (or one
    // that has no size, like a pipe), without doubling a large buffer to find out.
    char more[16 * 1024];
    const bool full = have == bytes.size();
    const size_t got = full ? file.Read(more, sizeof more) : file.Read(bytes.data() + have, bytes.size() - have);
    if (got == 0) break;
    const size_t taken = std::min(got, maxBytes - have);
    if (full) bytes.append(more, taken);
    have += taken;
  }
  bytes.resize(have);
  return bytes;
}

struct FileReader::Open {
  std::string path;
  fs::path onDisk;
  QFile file;
};

FileReader::FileReader(std::string_view path) : open_(std::make_unique<Open>()) {
  open_->path = std::string(path);
  if (const auto fault = FaultAt(path, FaultOn::Read)) {
    // A damaged disk fails while reading; everything else already when opening.
    if (fault->cause == ErrorCause::Other || fault->cause == ErrorCause::BadContent)
      failOnRead_ = FailureReason{fault->cause, ReasonText(fault->cause, !fault->onThePathItself)};
    else
      ThrowReadError(ReadStep::Open, path, {fault->cause, ReasonText(fault->cause, !fault->onThePathItself)});
  }
  open_->onDisk = OnDisk(path);
  errno = 0;
  if (!failOnRead_ && !OpenForReading(open_->file, open_->onDisk)) Fail(true, errno);
}

FileReader::~FileReader() = default;

uint64_t FileReader::Size() const {
  return failOnRead_ ? 0 : static_cast<uint64_t>(std::max<qint64>(open_->file.size(), 0));
}

size_t FileReader::Read(char* into, size_t maxBytes) {
  if (failOnRead_) ThrowReadError(ReadStep::Read, open_->path, *failOnRead_);
  errno = 0;
  const qint64 got = open_->file.read(into, static_cast<qint64>(std::min<size_t>(maxBytes, 1u << 30)));
  if (got < 0 || open_->file.error() != QFileDevice::NoError) Fail(false, errno);
  return static_cast<size_t>(got);
}

void FileReader::Fail(bool opening, int systemError) {
  std::error_code ignored;
  // Where the system gives no number (Qt on Windows sets no errno), a missing file is still
  // told apart.
  if (systemError == 0 && !fs::exists(open_->onDisk, ignored)) systemError = ENOENT;
  ThrowReadError(opening ? ReadStep::Open : ReadStep::Read, open_->path,
                 DescribeFailure(systemError, open_->file.error(), SystemText(systemError, open_->file),
                                 IsDirectory(fs::absolute(open_->onDisk, ignored).parent_path())));
}

void WriteFileAtomic(std::string_view path, std::string_view bytes) {
  WriteFileAtomic(path, [bytes](const ByteSink& write) { write(bytes); });
}

namespace {
std::atomic<uint64_t> nanosecondsWriting{0};

// Adds the time from its making to its end to the process's time spent writing.
class WriteTimer {
 public:
  WriteTimer() : start_(std::chrono::steady_clock::now()) {}
  ~WriteTimer() {
    nanosecondsWriting += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  WriteTimer(const WriteTimer&) = delete;
  WriteTimer& operator=(const WriteTimer&) = delete;

 private:
  std::chrono::steady_clock::time_point start_;
};
}  // namespace

uint64_t NanosecondsSpentWriting() { return nanosecondsWriting; }

uint64_t SyncsSoFar() { return syncs; }

void WriteFileAtomic(std::string_view path, const std::function<void(const ByteSink&)>& produce) {
  const WriteTimer timer;
  const std::optional<FaultHit> fault = FaultAt(path, FaultOn::Write);
  // A full disk shows only once the bytes go out, so that fault strikes after the temporary file
  // exists; every other one when it is created.
  if (fault && fault->cause != ErrorCause::DiskFull)
    ThrowWriteError(path, {fault->cause,
                           ReasonText(fault->cause, !fault->onThePathItself || fault->cause == ErrorCause::NotFound)});

  // Like QSaveFile: a link stays a link, the file it points to is replaced.
  std::error_code error;
  fs::path target = fs::absolute(OnDisk(path), error);
  for (int depth = 0; depth < 128 && fs::is_symlink(target, error); ++depth) {
    const fs::path pointsTo = fs::read_symlink(target, error);
    if (error) break;
    target = target.parent_path() / pointsTo;  // an absolute link target replaces the whole
  }
  const fs::file_status status = fs::status(target, error);
  const bool replacesExisting = fs::exists(status);
  const fs::path directory = target.parent_path();
  // Replacing the file by renaming would get round a read-only flag; refuse the way writing into
  // it would. On a disk mounted read-only every file is, and the user is told about the disk.
  if (replacesExisting && !IsWritableFile(target, status))
    ThrowWriteError(path, {ErrorCause::ReadOnly,
                           ReasonText(ErrorCause::ReadOnly, QStorageInfo(QtName(directory)).isReadOnly())});

  QFile file;
  fs::path temporary;
  const auto fail = [&](int systemError) {
    const bool folderExists = IsDirectory(directory);
    ThrowWriteError(path, DescribeFailure(SystemErrorOr(systemError, folderExists), file.error(),
                                          SystemText(systemError, file), folderExists));
  };
  int systemError = 0;
  if (!CreateTemporaryFile(file, temporary, target, replacesExisting, systemError)) fail(systemError);
  TemporaryFileGuard guard(file, temporary);
  if (replacesExisting) CopyPermissions(file, target, status);
  if (fault) ThrowWriteError(path, {fault->cause, ReasonText(fault->cause, true)});

  qint64 writtenOut = 0;  // what the disk was told to start writing
  qint64 total = 0;
  const ByteSink write = [&](std::string_view bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    if (size == 0) return;
    errno = 0;
    const qint64 written = file.write(bytes.data(), size);
    systemError = errno;
    if (written != size) {
      FailureReason failure =
          DescribeFailure(systemError, file.error(), SystemText(systemError, file), IsDirectory(directory));
      // A write that stops short without the system naming the reason: a disk with less room than
      // what was left to write is reason enough.
      const qint64 left = size - std::max<qint64>(written, 0);
      if (const QStorageInfo storage(QtName(directory)); failure.cause == ErrorCause::Other && storage.isValid() &&
                                                 storage.bytesAvailable() >= 0 && storage.bytesAvailable() < left)
        failure = {ErrorCause::DiskFull, ReasonText(ErrorCause::DiskFull, true)};
      ThrowWriteError(path, failure);
    }
    total += size;
    constexpr qint64 kWriteOutEvery = qint64{8} << 20;
    if (total - writtenOut >= kWriteOutEvery) {
      StartWritingOut(file, writtenOut, total);
      writtenOut = total;
    }
  };
  produce(write);
  if (!SyncToDisk(file, systemError))
    ThrowWriteError(path, DescribeFailure(systemError, QFileDevice::WriteError, SystemText(systemError), true));
  errno = 0;
  file.close();
  if (file.error() != QFileDevice::NoError) fail(errno);

  std::error_code renamed;
  fs::rename(temporary, target, renamed);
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
  // Listed with every name the directory holds: a file written under a GBK name leaves its
  // temporary file under one too.
  std::string prefix(directory);
  if ((prefix.back() != '/' && prefix.back() != '\\') || publicfunction::IsTrailByte(prefix, prefix.size() - 1))
    prefix += publicfunction::PathSeparator();
  int removed = 0;
  for (const publicfunction::DirectoryEntry& entry :
       publicfunction::FindDirectoryEntries(directory, publicfunction::kFaAnyFile))
    if ((entry.attributes & publicfunction::kFaDirectory) == 0 && IsTemporaryFileName(entry.name) &&
        DeleteFile(prefix + entry.name))
      ++removed;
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
