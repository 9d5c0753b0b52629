#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "filesystem.h"
#include "publicfunction.h"

namespace testsupport {

TempDir::TempDir() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary directory");
  path_ = publicfunction::ToGb(QDir::toNativeSeparators(dir_.path())) + publicfunction::PathSeparator();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  QFile file(platform::NativePath(path));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    throw std::runtime_error("cannot write test file " + path);
}

std::string ReadBytes(const std::string& path) { return platform::ReadWholeFile(path); }

void CopySkeleton(const std::string& dir) {
  const QString from = QStringLiteral(RIVAVARU_SKELETON_DIR);
  const QString to = platform::NativePath(dir);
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
  return QFileInfo(dir).isDir() ? publicfunction::ToGb(QDir::cleanPath(dir)) : std::string();
}

std::string Utf8Bytes(std::u8string_view text) { return std::string(text.begin(), text.end()); }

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
