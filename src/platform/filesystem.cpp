#include "filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "error.h"
#include "gbtext.h"

namespace platform {

using publicfunction::Gb;
using publicfunction::ToGb;
using publicfunction::ToQString;

QString NativePath(std::string_view path) { return ToQString(path); }

bool FileExists(std::string_view path) { return !path.empty() && QFileInfo::exists(NativePath(path)); }

bool DirectoryExists(std::string_view path) {
  const QFileInfo info(NativePath(path));
  return !path.empty() && info.isDir();
}

bool DeleteFile(std::string_view path) {
  const QString native = NativePath(path);
  return QFileInfo(native).isFile() && QFile::remove(native);
}

bool MakeDirectory(std::string_view path) {
  return DirectoryExists(path) || QDir().mkpath(NativePath(path));
}

std::string ReadWholeFile(std::string_view path) {
  QFile file(NativePath(path));
  if (!file.open(QIODevice::ReadOnly))
    throw Error(Gb(u8"无法打开文件 \"") + std::string(path) + Gb(u8"\": ") + ToGb(file.errorString()));
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw Error(Gb(u8"无法读取文件 \"") + std::string(path) + Gb(u8"\": ") + ToGb(file.errorString()));
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

void WriteFileAtomic(std::string_view path, std::string_view bytes) {
  const QString native = NativePath(path);
  // Replacing the file by renaming would get round a read-only flag; refuse the way writing into
  // it would.
  if (const QFileInfo existing(native); existing.exists() && !existing.isWritable())
    throw Error(Gb(u8"无法写入文件 \"") + std::string(path) + Gb(u8"\": ") + Gb(u8"文件是只读的"));
  QSaveFile file(native);
  const auto fail = [&]() {
    const std::string reason = ToGb(file.errorString());
    file.cancelWriting();
    throw Error(Gb(u8"无法写入文件 \"") + std::string(path) + Gb(u8"\": ") + reason);
  };
  if (!file.open(QIODevice::WriteOnly)) fail();
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    fail();
  if (!file.commit()) fail();
}

}  // namespace platform
