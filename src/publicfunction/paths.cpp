#include <QDir>
#include <QFileInfo>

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

std::uint32_t AttributesOf(const QFileInfo& info, const QString& name) {
  std::uint32_t attributes = 0;
  if (info.isDir()) attributes |= kFaDirectory;
  if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
    attributes |= kFaHidden;
  if (!info.isDir() && !info.isWritable()) attributes |= kFaReadOnly;
  if (info.isSymLink()) attributes |= kFaReparsePoint;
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

}  // namespace

std::vector<DirectoryEntry> FindDirectoryEntries(std::string_view directory, std::uint32_t mask) {
  std::vector<DirectoryEntry> entries;
  QDir dir(ToQString(directory));
  if (directory.empty() || !dir.exists()) return entries;
  // The old file system listed names in case-insensitive order; sorting the same way keeps the
  // list library in the order its users know.
  const QFileInfoList infos =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& info : infos) {
    const QString name = info.fileName();
    const std::uint32_t attributes = AttributesOf(info, name);
    if (PassesMask(attributes, mask)) entries.push_back({ToGb(name), attributes});
  }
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
    if (entry.name == "." || entry.name == ".." || IsPlainSubdirectory(entry)) continue;
    lines += prefix + entry.name + "\r\n";
  }
  if (recursive)
    for (const std::string& sub : subdirectories) lines += ListDirectoryFiles(prefix + sub, true);
  return lines;
}

}  // namespace publicfunction
