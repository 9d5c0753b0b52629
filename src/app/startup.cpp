#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "error.h"
#include "gbtext.h"
#include "programfiles.h"
#include "tform1.h"

namespace app {

using publicfunction::Gb;

QString ShippedFilesDirectory(const QString& executableDir) {
  const QDir beside(executableDir);
  // Set by the build from the install layout (../share/rivavaru for the usual bin/ and share/).
  const QString installed = QDir::cleanPath(beside.filePath(QStringLiteral(RIVAVARU_SHIPPED_FROM_BIN)));
  if (!beside.exists(publicfunction::ToQString(data::kListLibraryDirName)) && QFileInfo(installed).isDir())
    return installed;
  return executableDir;
}

QString ShippedFilesDirectory() { return ShippedFilesDirectory(QCoreApplication::applicationDirPath()); }

Startup PrepareProgramDirectory(const QString& executableDir, const QString& perUserDir, bool executableDirWritable,
                                platform::Dialogs& dialogs) {
  const QString shippedDir = ShippedFilesDirectory(executableDir);
  const data::ProgramDirectory chosen =
      data::ChooseProgramDirectory(executableDir, perUserDir, executableDirWritable, shippedDir);
  Startup startup{chosen.path, std::make_unique<platform::ProgramLock>(chosen.path)};
  // The folder is ours before any file in it is read or written; a second copy touches nothing.
  if (!startup.lock->TryLock()) {
    TForm1 refused(chosen.path, dialogs, nullptr, std::move(startup.lock));  // tells the user why
    startup.lock.reset();
    return startup;
  }
  if (chosen.perUser) {
    const data::CarryOver carried = data::FillPerUserDirectory(executableDir, perUserDir, shippedDir);
    if (carried.carriedRecords)
      dialogs.ShowMessage(Gb(u8"程序所在的文件夹 \"") + data::AsProgramDirectory(executableDir) + Gb(u8"\" 无法写入。") +
                          "\r\n" + Gb(u8"您的记录、选项和列表已经复制到 \"") + chosen.path +
                          Gb(u8"\", 从现在起保存在那里。"));
    if (carried.recordsLeftBehind) {
      // Starting on an empty store here would have its close write an empty data file, and the
      // next start would take that for the user's records.
      std::string message = Gb(u8"程序所在的文件夹 \"") + data::AsProgramDirectory(executableDir) +
                            Gb(u8"\" 无法写入, 其中的记录也无法复制到 \"") + chosen.path + "\":";
      for (const std::string& failure : carried.failures) message += "\r\n" + failure;
      message += "\r\n\r\n" + Gb(u8"程序没有启动, 记录没有改动。请检查上述文件夹后重新启动程序。");
      dialogs.ShowError(message);
      startup.lock.reset();
      return startup;
    }
    if (!carried.failures.empty()) {
      std::string message = Gb(u8"以下文件没有复制到 \"") + chosen.path + "\":";
      for (const std::string& failure : carried.failures) message += "\r\n" + failure;
      dialogs.ShowError(message);
    }
  }
  try {
    data::EnsureProgramFiles(chosen.path);
  } catch (const platform::Error& e) {
    dialogs.ShowError(e.Message());
  }
  return startup;
}

}  // namespace app
