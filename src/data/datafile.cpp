#include "datafile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "contactschema.h"
#include "datapacket.h"
#include "error.h"
#include "filesystem.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "recordstore.h"
#include "textrules.h"

namespace data {

using platform::Error;
using platform::ErrorCause;
using platform::NativePath;
using publicfunction::Gb;
using publicfunction::PathSeparator;
using publicfunction::ToGb;

namespace {

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of(std::string("/") + PathSeparator());
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

[[noreturn]] void Fail(const std::string& what, const std::error_code& ec, const std::string& folder) {
  const platform::FailureReason failure = DescribeFailure(ec, folder);
  throw Error(what + failure.reason, failure.cause);
}

std::string Now() {
  return ToGb(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// --- Backup names ---

std::string DataFileStem() { return kDataFileName.substr(0, kDataFileName.rfind('.')); }
std::string DataFileExtension() { return kDataFileName.substr(kDataFileName.rfind('.')); }

std::string BackupDirectory(const std::string& programDir) { return InProgramDirectory(programDir, kBackupDirName); }

struct BackupName {
  std::string stamp;  // "YYYYMMDD-HHMMSS": compares as the time it names
  int number = 1;     // the "-N" that follows the time when the name was taken
  std::string path;
};

std::optional<BackupName> ParseBackupName(const std::string& directory, const QString& fileName) {
  static const QRegularExpression pattern(
      QStringLiteral("^") + QRegularExpression::escape(publicfunction::ToQString(DataFileStem())) +
      QStringLiteral("-(\\d{8}-\\d{6})(?:-(\\d{1,9}))?") +
      QRegularExpression::escape(publicfunction::ToQString(DataFileExtension())) + QStringLiteral("$"));
  const QRegularExpressionMatch match = pattern.match(fileName);
  if (!match.hasMatch()) return std::nullopt;
  BackupName name;
  name.stamp = ToGb(match.captured(1));
  if (match.hasCaptured(2)) name.number = match.captured(2).toInt();
  name.path = directory + PathSeparator() + ToGb(fileName);
  return name;
}

// The backups in the folder, newest first.
std::vector<BackupName> ListBackups(const std::string& programDir) {
  const std::string directory = BackupDirectory(programDir);
  std::vector<BackupName> found;
  for (const QString& fileName : QDir(NativePath(directory)).entryList(QDir::Files | QDir::Hidden))
    if (std::optional<BackupName> name = ParseBackupName(directory, fileName)) found.push_back(std::move(*name));
  std::sort(found.begin(), found.end(), [](const BackupName& a, const BackupName& b) {
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
  });
  return found;
}

// A name for a new backup that sorts before every existing one, so that keeping the newest never
// deletes the backup just made: the next number after the newest one taken in the same second,
// and after the newest backup's own time when the clock has gone back since (the end of summer
// time, a corrected clock).
std::string NewBackupPath(const std::string& directory, const std::vector<BackupName>& existing) {
  std::string stamp = Now();
  int number = 1;
  if (!existing.empty() && existing.front().stamp >= stamp) {
    stamp = existing.front().stamp;
    number = existing.front().number + 1;
  }
  const std::string base = directory + PathSeparator() + DataFileStem() + "-" + stamp;
  const auto path = [&] {
    return number == 1 ? base + DataFileExtension() : base + "-" + std::to_string(number) + DataFileExtension();
  };
  while (platform::FileExists(path())) ++number;
  return path();
}

// Whether two files hold the same bytes; the same file under two names (a fresh backup link)
// answers at once, files of different sizes almost so.
bool SameBytes(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(FileSystemPath(a), FileSystemPath(b), ec)) return true;
  QFile first(NativePath(a)), second(NativePath(b));
  if (first.size() != second.size()) return false;
  if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) return false;
  // This runs at every close that changed nothing: two buffers for the whole comparison, not two
  // fresh allocations a megabyte. (Not mapped: a file cut short by another program while mapped
  // would end the program with the records unwritten.)
  constexpr qint64 kChunk = qint64{1} << 20;
  std::string xs(static_cast<size_t>(kChunk), '\0'), ys(static_cast<size_t>(kChunk), '\0');
  for (;;) {
    const qint64 gotX = first.read(xs.data(), kChunk);
    const qint64 gotY = second.read(ys.data(), kChunk);
    // A read that fails counts as different: one backup too many is harmless, one too few is not.
    if (gotX < 0 || gotX != gotY || std::memcmp(xs.data(), ys.data(), static_cast<size_t>(gotX)) != 0) return false;
    if (gotX == 0) return true;
  }
}

// A backup of dataFile at target: a hard link to the file the data file is (through a symbolic
// link, the file it points to: that is the one a save replaces), else a copy.
void MakeBackup(const std::string& dataFile, const std::string& target) {
  std::error_code ec;
  std::filesystem::path source = std::filesystem::canonical(FileSystemPath(dataFile), ec);
  if (ec) source = FileSystemPath(dataFile);
  std::filesystem::create_hard_link(source, FileSystemPath(target), ec);
  if (!ec) return;
  // No links here (a FAT stick, some network shares). The copy goes through a temporary name, so
  // that a copy cut short by a crash or a full disk is never taken for a backup; the next start
  // removes such a leftover.
  const std::string temporary = target + std::string(platform::kTemporaryMarker);
  const std::string what = Gb(u8"无法备份数据文件 \"") + dataFile + Gb(u8"\" 到 \"") + target + Gb(u8"\": ");
  std::filesystem::copy_file(source, FileSystemPath(temporary), std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(FileSystemPath(temporary), FileSystemPath(target), ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(FileSystemPath(temporary), ignored);
    Fail(what, ec, ParentOf(target));
  }
}

// --- Reading ---

bool HasNameField(const std::vector<FieldDef>& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) {
    return publicfunction::EqualsIgnoringAsciiCase(f.name, kFieldName);
  });
}

std::string ForeignReason() { return Gb(u8"不是联系人数据文件 (缺少 \"姓名\" 字段)"); }

bool ReadsAsContactFile(const std::string& path) {
  if (!QFileInfo(NativePath(path)).isFile()) return false;
  try {
    return HasNameField(DecodePacket(platform::ReadWholeFile(path), path).fields);
  } catch (const Error&) {
    return false;
  }
}

QDateTime ModifiedAt(const std::string& path) { return QFileInfo(NativePath(path)).lastModified(); }

void GiveContactIndex(RecordStore& store) {
  if (!store.Active()) store.SetIndexFieldNames(kFieldName);
}

// Why a data file could not be read at all.
DataFileRead WhyNotRead(const Error& e) {
  switch (e.Cause()) {
    case ErrorCause::NotFound: return {DataFileState::Missing, e.Message()};
    case ErrorCause::PermissionDenied: return {DataFileState::NotPermitted, Gb(u8"没有读取权限")};
    default: return {DataFileState::DiskError, e.Message()};
  }
}

// Why bytes the store refused (with loadError) could not be loaded.
DataFileRead WhyNotLoaded(const std::string& bytes, const std::string& path, const Error& loadError) {
  PacketPrefix prefix;
  try {
    prefix = DecodePacketPrefix(bytes, path);
  } catch (const Error& e) {
    return {DataFileState::Damaged, e.Message()};
  }
  if (!HasNameField(prefix.packet.fields)) return {DataFileState::Foreign, ForeignReason()};
  if (prefix.cutShort) {
    const size_t count = prefix.packet.rows.size();
    return {DataFileState::CutShort,
            Gb(u8"文件不完整 (在末尾被截断), 截断前有 ") + std::to_string(count) + Gb(u8" 条完整的记录"), count};
  }
  // The file reads; what failed was writing the store's earlier records on the way.
  return {DataFileState::DiskError, loadError.Message()};
}

}  // namespace

platform::FailureReason DescribeFailure(const std::error_code& error, const std::string& folder) {
  const std::error_condition condition = error.default_error_condition();
  const int systemError = condition.category() == std::generic_category() ? condition.value() : 0;
  return platform::DescribeFailure(systemError, QFileDevice::UnspecifiedError,
                                   ToGb(QString::fromLocal8Bit(error.message().c_str())),
                                   platform::DirectoryExists(folder));
}

// --- Backups ---

std::vector<std::string> Backups(const std::string& programDir) {
  std::vector<std::string> paths;
  for (BackupName& name : ListBackups(programDir)) paths.push_back(std::move(name.path));
  return paths;
}

namespace {
std::atomic<uint64_t> nanosecondsBackingUp{0};
}  // namespace

uint64_t NanosecondsSpentBackingUp() { return nanosecondsBackingUp; }

void BackUpDataFile(const std::string& programDir) {
  const auto start = std::chrono::steady_clock::now();
  const auto timed = qScopeGuard([start] {
    nanosecondsBackingUp += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
  });
  const std::string dataFile = InProgramDirectory(programDir, kDataFileName);
  if (!QFileInfo(NativePath(dataFile)).isFile()) return;
  const std::vector<BackupName> existing = ListBackups(programDir);
  if (!existing.empty() && SameBytes(existing.front().path, dataFile)) return;

  const std::string directory = BackupDirectory(programDir);
  if (!platform::MakeDirectory(directory))
    throw Error(Gb(u8"无法创建备份文件夹 \"") + directory + "\"",
                platform::CanWriteInto(programDir) ? ErrorCause::Other : ErrorCause::ReadOnly);
  MakeBackup(dataFile, NewBackupPath(directory, existing));

  const std::vector<std::string> all = Backups(programDir);
  std::string stuck;
  for (size_t i = kKeptBackups; i < all.size(); ++i)
    if (!platform::DeleteFile(all[i])) stuck += "\r\n" + all[i];
  if (!stuck.empty()) throw Error(Gb(u8"无法删除旧的备份:") + stuck);
}

std::optional<std::string> NewestReadableBackup(const std::string& programDir) {
  std::optional<std::string> backup;
  for (const std::string& path : Backups(programDir)) {
    if (ReadsAsContactFile(path)) {
      backup = path;
      break;
    }
  }
  const std::string scratch = InProgramDirectory(programDir, kScratchFileName);
  if (QFileInfo(NativePath(scratch)).isFile() && (!backup || ModifiedAt(scratch) > ModifiedAt(*backup)) &&
      ReadsAsContactFile(scratch))
    return scratch;
  return backup;
}

// --- Reading ---

DataFileRead ReadDataFile(RecordStore& store, const std::string& path) {
  if (!platform::FileExists(path)) return {DataFileState::Missing, Gb(u8"文件不存在")};
  GiveContactIndex(store);
  try {
    // Closing the store would write its changes over this file, after it was read; write them
    // now and read the file with them.
    if (store.Active()) store.CheckBrowseMode();
    if (store.Active() && store.HasUnsavedChanges() && store.FileName() == path) store.SaveToFile(path);
  } catch (const Error& e) {
    return {DataFileState::DiskError, e.Message()};
  }

  // The file is parsed as it is read; only a file that is no whole packet is read again, whole,
  // to tell why.
  std::optional<Packet> packet;
  try {
    packet = TryDecodePacketFile(path, store.IndexFieldNames());
  } catch (const Error& e) {
    return WhyNotRead(e);
  }
  if (packet) {
    try {
      store.LoadPacket(std::move(*packet));
      return {DataFileState::Loaded, std::string()};
    } catch (const Error&) {
      // Told below, from the whole bytes, like any other file that would not load.
    }
  }
  std::string bytes;
  try {
    bytes = platform::ReadWholeFile(path);
  } catch (const Error& e) {
    return WhyNotRead(e);
  }
  try {
    store.LoadFromBytes(bytes, path);
  } catch (const Error& e) {
    return WhyNotLoaded(bytes, path, e);
  }
  return {DataFileState::Loaded, std::string()};
}

size_t RecoverCutShort(RecordStore& store, const std::string& path) {
  // Loading first writes the store's unsaved changes to its file; over the very file whose
  // records are being saved, that would destroy them.
  if (store.Active() && store.HasUnsavedChanges() && store.FileName() == path)
    throw Error(Gb(u8"数据文件 \"") + path + Gb(u8"\" 正待恢复, 不能先把未保存的修改写入它"));
  std::string packet;
  size_t count = 0;
  {
    PacketPrefix prefix = DecodePacketPrefix(platform::ReadWholeFile(path), path);
    if (!HasNameField(prefix.packet.fields))
      throw Error(Gb(u8"数据文件 \"") + path + "\": " + ForeignReason(), ErrorCause::BadContent);
    count = prefix.packet.rows.size();
    if (count == 0)
      throw Error(Gb(u8"数据文件 \"") + path + Gb(u8"\" 中没有可以恢复的完整记录"), ErrorCause::BadContent);
    // The store reads only whole packets: the records before the cut become one.
    packet = EncodePacket(prefix.packet.fields, prefix.packet.rows);
  }
  GiveContactIndex(store);
  store.LoadFromBytes(packet, path);
  return count;
}

std::string MoveAside(const std::string& path) {
  QFile file(NativePath(path));
  if (!file.exists()) throw Error(Gb(u8"无法改名文件 \"") + path + Gb(u8"\": 文件不存在"), ErrorCause::NotFound);
  const std::string base = path + ".damaged-" + Now();
  std::string aside = base;
  for (int n = 2; platform::FileExists(aside); ++n) aside = base + "-" + std::to_string(n);
  // QFile::rename never replaces an existing file.
  if (!file.rename(NativePath(aside)))
    throw Error(Gb(u8"无法把文件 \"") + path + Gb(u8"\" 改名为 \"") + aside + Gb(u8"\": ") + ToGb(file.errorString()),
                platform::CanWriteInto(ParentOf(path)) ? ErrorCause::Other : ErrorCause::ReadOnly);
  return aside;
}

}  // namespace data
