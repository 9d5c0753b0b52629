#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <system_error>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "publicfunction.h"

namespace publicfunction {

char PathSeparator() {
#ifdef Q_OS_WIN
  return '\\';
#else
  return '/';
#endif
}

std::string TextAfterLastDelimiter(std::string_view text, std::string_view delimiters) {
  // Walk forward so that the second byte of a two-byte character is never taken for a delimiter.
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x81 && b <= 0xFE) {
      i += 2;
      continue;
    }
    if (delimiters.find(text[i]) != std::string_view::npos) start = i + 1;
    ++i;
  }
  return std::string(text.substr(std::min(start, text.size())));
}

std::string FileNameOfPath(std::string_view path) { return TextAfterLastDelimiter(path, "\\/"); }

bool IsPlainSubdirectory(const DirectoryEntry& entry) {
  return entry.attributes == kFaDirectory && entry.name != "." && entry.name != "..";
}

namespace {

// Attributes the old file system would report, read off a file system that has none of its own:
//  - directory (16) for a directory;
//  - hidden (2) for a name that begins with a dot, the convention that stands in for the flag here;
//    "." and ".." are not hidden;
//  - read-only (1) for a file this user cannot write (the flag meant nothing on directories);
//  - a symbolic link carries the reparse-point bit (1024), as a junction does, so a linked
//    directory is never a plain subdirectory;
//  - system (4), volume label (8) and archive (32) never occur.
constexpr std::uint32_t kFaReparsePoint = 1024;

std::uint32_t AttributesOf(const std::string& name, bool isDirectory, bool isLink, bool writable) {
  std::uint32_t attributes = 0;
  if (isDirectory) attributes |= kFaDirectory;
  if (name.starts_with('.') && name != "." && name != "..") attributes |= kFaHidden;
  if (!isDirectory && !writable) attributes |= kFaReadOnly;
  if (isLink) attributes |= kFaReparsePoint;
  return attributes;
}

// A search with an attribute mask skips entries that carry hidden, system, volume-label or
// directory bits the mask does not include; ordinary files always come through.
bool PassesMask(std::uint32_t attributes, std::uint32_t mask) {
  constexpr std::uint32_t kSpecial = kFaHidden | kFaSysFile | kFaVolumeId | kFaDirectory;
  return (attributes & ~mask & kSpecial) == 0;
}

std::string StripOneTrailingSeparator(std::string text) {
  if (!text.empty() && (text.back() == '\\' || text.back() == '/') &&
      !IsTrailByte(text, text.size() - 1))
    text.pop_back();
  return text;
}

// Whether this user may write the entry (the system's own test, so ACLs and read-only mounts
// count); a broken link cannot be written.
bool IsWritable(const std::filesystem::directory_entry& entry) {
#ifdef Q_OS_WIN
  std::error_code error;
  return (entry.status(error).permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
#else
  return ::access(entry.path().c_str(), W_OK) == 0;
#endif
}

#ifndef Q_OS_WIN
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name Qt would give the system for GB18030 text: its UTF-8 form.
std::string Utf8Name(std::string_view text) {
  const QByteArray name = QFile::encodeName(ToQString(text));
  return std::string(name.constData(), static_cast<size_t>(name.size()));
}

// The entry itself, a link not followed.
bool IsOnDisk(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}
#endif

}  // namespace

std::filesystem::path FileSystemPath(std::string_view path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(ToQString(path).toStdWString());
#else
  // ASCII is the same in both encodings; a path that exists as UTF-8 (nearly every one) costs one
  // look at the disk.
  if (IsAscii(path)) return std::string(path);
  std::string native = Utf8Name(path);
  if (IsOnDisk(native)) return native;
  // Part by part: a part that is on disk only under its GB18030 bytes is taken by those; from the
  // first part that is on disk in neither form on, nothing beneath can be, and UTF-8 is what a new
  // file or folder gets. '/' is never part of a GB18030 character, so the parts split cleanly.
  native.clear();
  bool onDisk = true;
  for (size_t start = 0;;) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    std::string name = Utf8Name(part);
    if (onDisk && !IsAscii(part) && !IsOnDisk(native + name)) {
      if (IsOnDisk(native + std::string(part)))
        name = std::string(part);
      else
        onDisk = false;
    }
    native += name;
    if (end == path.size()) break;
    native += '/';
    start = end + 1;
  }
  return native;
#endif
}

std::string FileSystemName(const std::filesystem::path& name) {
#ifdef Q_OS_WIN
  return ToGb(QString::fromStdWString(name.native()));
#else
  const std::string& bytes = name.native();
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  const QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Not UTF-8: the GB18030 (GBK) bytes a Windows archive gives its names, unpacked as they are.
  return utf8.hasError() ? bytes : ToGb(text);
#endif
}

std::vector<DirectoryEntry> FindDirectoryEntries(std::string_view directory, std::uint32_t mask) {
  std::vector<DirectoryEntry> entries;
  if (directory.empty()) return entries;
  // The names come as the system holds them (bytes here, UTF-16 on Windows): Qt's own listing
  // drops a name that is not valid UTF-8, and so would miss the lists of a Windows archive.
  std::error_code error;
  std::filesystem::directory_iterator it(FileSystemPath(directory), error);
  if (error) return entries;

  struct Found {
    QString sortKey;
    DirectoryEntry entry;
  };
  std::vector<Found> found;
  const auto add = [&](std::string name, std::uint32_t attributes) {
    if (!PassesMask(attributes, mask)) return;
    QString sortKey = ToQString(name).toLower();
    found.push_back({std::move(sortKey), {std::move(name), attributes}});
  };
  add(".", kFaDirectory);
  add("..", kFaDirectory);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code ignored;
    const bool isDirectory = entry.is_directory(ignored);  // a link to a directory counts
    std::string name = FileSystemName(entry.path().filename());
    const std::uint32_t attributes = AttributesOf(name, isDirectory, entry.is_symlink(ignored), IsWritable(entry));
    add(std::move(name), attributes);
  }
  // The old file system listed names in case-insensitive order; sorting the same way keeps the
  // list library in the order its users know.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.sortKey.compare(b.sortKey) < 0; });
  entries.reserve(found.size());
  for (Found& f : found) entries.push_back(std::move(f.entry));
  return entries;
}

std::string ListDirectoryFiles(std::string_view directory, bool recursive) {
  const std::string d = StripOneTrailingSeparator(Trim(directory));
  if (d.empty()) return {};
  const std::string prefix = d + PathSeparator();

  std::vector<std::string> subdirectories;
  for (const DirectoryEntry& entry : FindDirectoryEntries(d, kFaDirectory))
    if (IsPlainSubdirectory(entry)) subdirectories.push_back(entry.name);

  std::string lines;
  for (const DirectoryEntry& entry : FindDirectoryEntries(d, kFaAnyFile)) {
    // Only files: a directory is no file whatever else it carries ("." and "..", a hidden ".git"
    // or ".sync", a link to a folder); the callers would read it as one and fail.
    if ((entry.attributes & kFaDirectory) != 0) continue;
    lines += prefix + entry.name + "\r\n";
  }
  if (recursive)
    for (const std::string& sub : subdirectories) lines += ListDirectoryFiles(prefix + sub, true);
  return lines;
}

}  // namespace publicfunction
