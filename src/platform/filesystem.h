#pragma once
// The file operations the program needs, on GB18030 paths; the conversion to the operating
// system's file names happens here and nowhere else. The functions below also reach a file whose
// name is on disk in GBK rather than UTF-8, as a Windows archive unpacked here leaves it (see
// publicfunction::FileSystemPath); a Qt class given NativePath does not.

#include <QFileDevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"

namespace platform {

// The path as Qt takes it (UTF-16).
QString NativePath(std::string_view path);

bool FileExists(std::string_view path);       // a file or a directory
bool DirectoryExists(std::string_view path);
// True when both paths lead to one file: two names of a hard link, or one name in two letter
// cases where the file system does not tell them apart (Windows). False when either is missing.
bool SameFile(std::string_view a, std::string_view b);
bool DeleteFile(std::string_view path);        // false when it could not be deleted
bool MakeDirectory(std::string_view path);     // true when it exists afterwards
// True when a new file can be created in the directory (tried, not guessed from permission bits).
bool CanWriteInto(std::string_view directory);

// The whole file; throws Error naming the path and the reason when it cannot be read.
std::string ReadWholeFile(std::string_view path);
// Its first maxBytes bytes (fewer when the file is shorter), with the same errors.
std::string ReadFileStart(std::string_view path, size_t maxBytes);

// Writes through a temporary file in the same directory that replaces the target only once it
// is complete and flushed, so a crash or a full disk never leaves a half-written file behind.
// Throws Error naming the path and the reason; the old file is then untouched. The new file keeps
// the permissions of the one it replaces; a symbolic link stays a link and its target is replaced.
void WriteFileAtomic(std::string_view path, std::string_view bytes);
// The same with the bytes made while they are written: produce hands them to the sink piece by
// piece. Whatever produce throws leaves the old file untouched too.
using ByteSink = std::function<void(std::string_view)>;
void WriteFileAtomic(std::string_view path, const std::function<void(const ByteSink&)>& produce);

// The time spent in WriteFileAtomic by the whole process so far, in nanoseconds: a benchmark
// takes the writing of files off the time of the work around it.
uint64_t NanosecondsSpentWriting();
// How many times the process has asked the disk to sync a file or a folder (a benchmark checks
// that both sides of a comparison pay the same).
uint64_t SyncsSoFar();

// How a failed file operation reads for the user: its cause and the Chinese reason that follows
// the path in the message. systemError is the errno of the failed call (0 when not known),
// fileError what Qt reported, systemText the system's own words, kept when nothing better fits;
// folderExists tells a missing file from a missing folder.
struct FailureReason {
  ErrorCause cause;
  std::string reason;  // GB18030
};
FailureReason DescribeFailure(int systemError, QFileDevice::FileError fileError, std::string_view systemText,
                              bool folderExists);

// A file read piece by piece, for files too large to hold twice (a data file is parsed as it
// arrives). Opening and reading throw Error as ReadWholeFile does.
class FileReader {
 public:
  explicit FileReader(std::string_view path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The file's size when it was opened (what a read is likely to find; a file can change).
  uint64_t Size() const;
  // Up to maxBytes more bytes into `into`; 0 at the end of the file.
  size_t Read(char* into, size_t maxBytes);

 private:
  struct Open;
  [[noreturn]] void Fail(bool opening, int systemError);
  std::unique_ptr<Open> open_;
  std::optional<FailureReason> failOnRead_;  // an injected fault that strikes at the first read
};

}  // namespace platform

namespace platform {

// Temporary files of the atomic writes carry this marker in their names ("客户.txt.~rvtmp~Ab12Cd"),
// so a file left behind by a crash is recognised, removed at the next start, and never shown as
// a list.
inline constexpr std::string_view kTemporaryMarker = ".~rvtmp~";
bool IsTemporaryFileName(std::string_view fileName);
// Removes the temporary files left in a directory (not in its subdirectories); returns how many.
int RemoveTemporaryFiles(std::string_view directory);

// A test seam: makes the file-system layer fail on a path as the operating system would, so
// the cases of unreadable, unwritable and full disks are tested also where the process ignores
// permissions (root). A fault on a directory covers everything beneath it. Reads cover
// ReadWholeFile; writes cover WriteFileAtomic, DeleteFile, MakeDirectory and CanWriteInto.
enum class FaultOn { Read, Write };
void InjectFault(std::string_view path, FaultOn on, ErrorCause cause);
void ClearFaults();

}  // namespace platform
