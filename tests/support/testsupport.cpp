/*
 * Helpers the tests share: a temporary directory with a GB18030 path, raw file writes and reads,
 * symbolic links made per platform, copies of the shipped skeleton, the test data folder, text
 * turned into UTF-8 or UTF-16 bytes, and hex dumps. Failing to make the directory or to write a
 * file throws, while link making reports false.
 */
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "filesystem.h"
#include "publicfunction.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace testsupport {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  const QString from = platform::NativePath(target);
  const QString to = platform::NativePath(link);
#ifdef Q_OS_WIN
  // QFile::link makes a shell shortcut here, which no file operation follows. A symbolic link
  // needs the developer mode or the right to make links; without either there is none.
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // A folder target needs the directory flag, or the link would be made as a file link.
  if (QFileInfo(from).isDir()) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (!CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                           reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()), flags))
    return false;
#else
  if (!QFile::link(from, to)) return false;
#endif
  // Some systems report a link made that is not there (Wine 8 does).
  return QFileInfo(to).isSymLink();
}

TempDir::TempDir() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary directory");
  // The trailing separator lets File() join a relative name by plain concatenation.
  path_ = publicfunction::ToGb(QDir::toNativeSeparators(dir_.path())) + publicfunction::PathSeparator();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  QFile file(platform::NativePath(path));
  // A short write counts as a failure, just as a failed open does.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    throw std::runtime_error("cannot write test file " + path);
}

std::string ReadBytes(const std::string& path) { return platform::ReadWholeFile(path); }

void CopySkeleton(const std::string& dir) {
  const QString from = QStringLiteral(RIVAVARU_SKELETON_DIR);
  const QString to = platform::NativePath(dir);
  // Hidden is included so the skeleton's dot files are copied too. Each target's folder is made
  // first, since QFile::copy does not create it.
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(source, target);
  }
  // The folder a fresh installation has but git cannot hold while it is empty.
  QDir(to).mkpath(publicfunction::ToQString(publicfunction::Gb(u8"更新数据")));
}

std::string TestDataDir() {
  const QString dir = QStringLiteral(RIVAVARU_TESTDATA_DIR);
  // An empty string tells the caller that the data folder is not there.
  return QFileInfo(dir).isDir() ? publicfunction::ToGb(QDir::cleanPath(dir)) : std::string();
}

std::string Utf8Bytes(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Each code unit becomes two bytes in the chosen order: U+0041 gives 41 00 little-endian and 00 41
// big-endian.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Writes two upper-case hex digits per byte, separated by spaces: bytes 0A and FF give "0A FF".
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace testsupport
