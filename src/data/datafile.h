#pragma once
// The data file's safety net: dated backups taken before it is replaced, and reading it so that
// the program knows why it could not (a file it may not read is not a damaged file, another
// program's data is not a file cut short by a full disk) and what can still be saved from it.
// Paths are GB18030, programDir with its trailing separator.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "publicfunction.h"

#include "filesystem.h"

namespace data {

class RecordStore;

// --- Backups ---
// The folder "备份" in the program directory holds "telvo_data-YYYYMMDD-HHMMSS.cds" (local time;
// "-2", "-3", ... after the time for more in the same second, and after the newest backup's time
// when the clock has gone back since, so a new backup always sorts as the newest); other files
// there are not backups and are left alone.

// Keeps the current data file as a backup; called just before a save or a close replaces it. The
// backup is a hard link: the save replaces the data file by renaming a new file over it, so the
// old content lives on under the backup's name at no cost (a copy is made where links are not
// possible). Nothing is done when there is no data file, or when the newest backup already holds
// its bytes, so closing again and again without a change, or retrying a failed write, never
// pushes older distinct backups out. The newest kKeptBackups remain, older ones are deleted.
// Throws platform::Error when the backup cannot be made or an old one cannot be deleted.
void BackUpDataFile(const std::string& programDir);
// The time this process has spent in BackUpDataFile. Deleting the oldest backup of a large file
// is the file system's work of the save, like the write itself: benchmarks that time the work
// around a save take both off.
uint64_t NanosecondsSpentBackingUp();
inline constexpr size_t kKeptBackups = 10;

// Paths of the backups, newest first (by the time in their names).
std::vector<std::string> Backups(const std::string& programDir);

// Where the records are best recovered from: the newest backup that reads as a contact data
// file, or the scratch file "k.cds" when it reads as one and was written later than that backup
// (or there is none). nullopt when neither exists.
std::optional<std::string> NewestReadableBackup(const std::string& programDir);

// --- Reading ---

enum class DataFileState {
  Loaded,        // the store holds the file's records
  Missing,       // there is no such file
  NotPermitted,  // the operating system refuses to let this user read it
  Foreign,       // a data packet, but not of contacts (no "姓名" field): another program's data
  CutShort,      // whole up to a point, then the bytes end: a copy that stopped, a full disk
  Damaged,       // content that cannot be read
  DiskError,     // reading failed otherwise
};

struct DataFileRead {
  DataFileState state = DataFileState::Loaded;
  std::string reason;             // Chinese, for the user; empty when loaded
  size_t recoverableRecords = 0;  // CutShort: the complete records before the cut
};

// Loads the data file into the store, as a contact store ordered by "姓名" (an inactive store is
// given that index first). When the store holds changes not yet written to this very file, they
// are written first and then read back, as RecordStore::LoadFromFile does. On any failure the
// store stays as it was and the result says why. The store's file name is the caller's to set.
DataFileRead ReadDataFile(RecordStore& store, const std::string& path);

// Loads the complete records of a file that is cut short, those before the cut, and returns how
// many there are. The file itself is not changed: the caller keeps it (MoveAside) before saving
// the store. Throws platform::Error when the file cannot be read, is not a contact data file or
// holds no complete record.
size_t RecoverCutShort(RecordStore& store, const std::string& path);

// --- Standard-library file operations ---
// What Qt does not offer (hard links) or does not report (the system's error number, from which
// a full disk is told apart), done with std::filesystem on the name the file has on disk
// (publicfunction::FileSystemPath).
using publicfunction::FileSystemPath;
// A failed std::filesystem call as the user reads it; folder: where it happened.
platform::FailureReason DescribeFailure(const std::error_code& error, const std::string& folder);

// Renames a file that cannot be used to path + ".damaged-YYYYMMDD-HHMMSS" ("-2", ... when taken,
// never over an existing file) so that it is kept and never written over; returns the new path.
// Throws platform::Error when it cannot be renamed.
std::string MoveAside(const std::string& path);

}  // namespace data
