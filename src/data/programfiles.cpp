#include "programfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "filesystem.h"
#include "publicfunction.h"

namespace data {

using publicfunction::PathSeparator;

std::string InProgramDirectory(const std::string& programDir, const std::string& name) {
  return programDir + name;
}

std::string ListLibraryDirectory(const std::string& programDir) { return programDir + kListLibraryDirName; }

std::string InListLibrary(const std::string& programDir, const std::string& name) {
  return ListLibraryDirectory(programDir) + PathSeparator() + name;
}

std::string AsProgramDirectory(const QString& directory) {
  QString native = QDir::toNativeSeparators(QDir::cleanPath(directory));
  if (!native.endsWith(QDir::separator())) native += QDir::separator();
  return publicfunction::ToGb(native);
}

namespace {

// Copies what the per-user directory lacks from the installed files, without overwriting.
void CopyMissing(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    const QString target = to + QLatin1Char('/') + info.fileName();
    if (info.isDir())
      CopyMissing(info.filePath(), target);
    else if (!QFileInfo::exists(target))
      QFile::copy(info.filePath(), target);
  }
}

}  // namespace

std::string ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir) {
  return ChooseProgramDirectory(executableDir, perUserDir, CanWriteInto(executableDir));
}

bool CanWriteInto(const QString& directory) {
  // Permission bits say little (ACLs, read-only mounts); creating a file says it all.
  QTemporaryFile probe(directory + QStringLiteral("/.rivavaru-write-test-XXXXXX"));
  return probe.open();
}

std::string ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir,
                                   bool executableDirWritable) {
  if (executableDirWritable || perUserDir.isEmpty()) return AsProgramDirectory(executableDir);
  QDir().mkpath(perUserDir);
  const QString installed = QDir(executableDir).filePath(publicfunction::ToQString(kListLibraryDirName));
  if (QFileInfo(installed).isDir())
    CopyMissing(installed, QDir(perUserDir).filePath(publicfunction::ToQString(kListLibraryDirName)));
  for (const std::string& name : {kPasswordFileName, kSearchHistoryFileName}) {
    const QString source = QDir(executableDir).filePath(publicfunction::ToQString(name));
    const QString target = QDir(perUserDir).filePath(publicfunction::ToQString(name));
    if (QFileInfo(source).isFile() && !QFileInfo::exists(target)) QFile::copy(source, target);
  }
  return AsProgramDirectory(perUserDir);
}

std::string PasswordFileContent(const std::string& plainPassword) {
  return publicfunction::ScrambleText(plainPassword, kScrambleKey) + "\r\n";
}

void EnsureProgramFiles(const std::string& programDir) {
  platform::MakeDirectory(ListLibraryDirectory(programDir));
  platform::MakeDirectory(InProgramDirectory(programDir, kUpdateDirName));
  const std::string passwordFile = InProgramDirectory(programDir, kPasswordFileName);
  if (!platform::FileExists(passwordFile))
    platform::WriteFileAtomic(passwordFile, PasswordFileContent(kAutoOpenPassword));
}

}  // namespace data
