// The main window and its files as a whole: the program directory's lock, reading the data file
// at start-up whatever became of it, and the close's write that never drops the user's records.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "contactschema.h"
#include "datafile.h"
#include "error.h"
#include "filesystem.h"
#include "gbtext.h"
#include "programfiles.h"
#include "statusprogress.h"
#include "tform1.h"

using publicfunction::Gb;
using publicfunction::ToGb;

namespace {

std::string ModifiedTime(const std::string& path) {
  return ToGb(QFileInfo(platform::NativePath(path)).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

}  // namespace

bool TForm1::TakeProgramLock() {
  if (!lock_) lock_ = std::make_unique<platform::ProgramLock>(programDir_);
  if (lock_->Held() || lock_->TryLock()) return true;
  std::string message;
  if (lock_->Reason().empty()) {
    message = Gb(u8"文件夹 \"") + programDir_ + Gb(u8"\" 已经由另一个正在运行的 rivavaru 打开");
    if (const long long pid = lock_->HolderPid(); pid > 0) message += Gb(u8" (进程 ") + std::to_string(pid) + ")";
    message += Gb(u8"。") + "\r\n" +
               Gb(u8"同一个文件夹同时只能由一个程序使用, 否则关闭时一个会覆盖另一个的记录。请切换到已经打开的窗口。");
  } else {
    message = Gb(u8"无法打开文件夹 \"") + programDir_ + "\": " + lock_->Reason();
  }
  dialogs_.ShowError(message);
  return false;
}

bool TForm1::OfferBackup(const std::string& problem) {
  const std::optional<std::string> backup = data::NewestReadableBackup(programDir_);
  if (!backup) return false;
  const std::string question = problem + "\r\n\r\n" + Gb(u8"是否打开最新的备份 \"") + *backup + "\" (" +
                               ModifiedTime(*backup) + Gb(u8")?") + "\r\n" + Gb(u8"选择 \"否\" 将以空数据库启动。");
  if (!dialogs_.AskYesNo(question, Gb(u8"提示!"))) return false;
  return Guard([&] { ClientDataSet1.LoadFromFile(*backup); });
}

void TForm1::WriteRescuedRecords(const std::string& path) {
  // The data file has been moved aside: the rescued records take its place at once, so a crash
  // before the close does not leave the next start without them.
  Guard([&] { ClientDataSet1.SaveToFile(path); });
}

void TForm1::LoadDataFile() {
  const std::string path = data::InProgramDirectory(programDir_, data::kDataFileName);
  const data::DataFileRead read = data::ReadDataFile(ClientDataSet1, path);
  const std::string cannotRead = Gb(u8"数据文件无法读取: ") + path + "\r\n" + read.reason;
  switch (read.state) {
    case data::DataFileState::Loaded:
      break;
    case data::DataFileState::Missing:
      data::CreateContactStore(ClientDataSet1);  // first start: an empty store
      break;
    case data::DataFileState::NotPermitted:
    case data::DataFileState::DiskError:
      // The file may well be whole: it stays where it is, and nothing is written over it.
      dataFileProtected_ = true;
      protectedReason_ = cannotRead;
      data::CreateContactStore(ClientDataSet1);
      dialogs_.ShowError(cannotRead + "\r\n\r\n" +
                         Gb(u8"文件没有改动, 关闭时也不会写入它。程序以空数据库启动; 请检查文件后重新启动程序。"));
      break;
    case data::DataFileState::CutShort:
    case data::DataFileState::Foreign:
    case data::DataFileState::Damaged: {
      // The file is kept under another name, never written over.
      std::string aside;
      try {
        aside = data::MoveAside(path);
      } catch (const platform::Error& e) {
        dataFileProtected_ = true;
        protectedReason_ = cannotRead;
        data::CreateContactStore(ClientDataSet1);
        dialogs_.ShowError(cannotRead + "\r\n\r\n" + Gb(u8"原文件无法改名 (") + e.Message() +
                           Gb(u8"); 关闭时不会写入它。程序以空数据库启动。"));
        break;
      }
      const std::string keptAs = Gb(u8"原文件已改名保存为: ") + aside;
      if (read.state == data::DataFileState::CutShort && read.recoverableRecords > 0) {
        const std::string question =
            Gb(u8"数据文件不完整 (可能是复制中断或磁盘已满): ") + path + "\r\n" + keptAs + "\r\n\r\n" +
            Gb(u8"文件中断之前的 ") + std::to_string(read.recoverableRecords) + Gb(u8" 条完整记录可以恢复。是否恢复这些记录?");
        if (dialogs_.AskYesNo(question, Gb(u8"提示!")) && Guard([&] { data::RecoverCutShort(ClientDataSet1, aside); })) {
          WriteRescuedRecords(path);
          break;
        }
      }
      if (OfferBackup(cannotRead + "\r\n" + keptAs)) {
        WriteRescuedRecords(path);
        break;
      }
      data::CreateContactStore(ClientDataSet1);
      if (!data::NewestReadableBackup(programDir_))
        dialogs_.ShowError(cannotRead + "\r\n\r\n" + keptAs + "\r\n" + Gb(u8"程序以空数据库启动。"));
      break;
    }
  }
  ClientDataSet1.SetFileName(path);
}

bool TForm1::SaveRecordsElsewhere() {
  const std::string home = ToGb(QDir::toNativeSeparators(QDir::homePath()));
  const auto chosen = dialogs_.SaveFileName({home, data::kDataFileName, "cds"});
  if (!chosen) return false;
  if (platform::FileExists(*chosen) && !dialogs_.AskYesNo(Gb(u8"文件已经存在,是否覆盖?"), Gb(u8"提示!"))) return false;
  return Guard([&] { ClientDataSet1.SaveToFile(*chosen); });
}

bool TForm1::WriteDataFileAtClose() {
  // A question about the records is asked with them in sight.
  const auto ask = [this](const std::string& text, const std::vector<std::string>& buttons) {
    move(shownBeforeClose_);
    return dialogs_.AskChoice(text, Gb(u8"提示!"), buttons);
  };
  const std::string saveAs = Gb(u8"另存为...");
  const std::string giveUp = Gb(u8"不保存退出");
  if (dataFileProtected_) {
    // Nothing was read, so only what was entered since can be lost.
    if (ClientDataSet1.RecordCount() == 0) return true;
    const std::string text = protectedReason_ + "\r\n\r\n" +
                             Gb(u8"为了不覆盖这个文件, 关闭时不写入它。本次的记录可以另存到您选择的文件。");
    for (;;) {
      switch (ask(text, {saveAs, giveUp})) {
        case 0:
          if (SaveRecordsElsewhere()) return true;
          break;
        case 1:
          return true;
        default:
          return false;
      }
    }
  }
  for (;;) {
    std::string failure;
    try {
      const auto shown = StatusProgress1->Show(publicfunction::QStr(u8"正在整理数据文件"));
      for (const std::string& other : CompactDataFile()) AddShutdownFailure(other);
      return true;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    const std::string text = failure + "\r\n\r\n" +
                             Gb(u8"记录还没有写入数据文件。您可以重试, 把记录另存到您选择的文件, "
                                u8"或者不保存就退出 (本次运行以来的修改将会丢失)。");
    switch (ask(text, {Gb(u8"重试"), saveAs, giveUp})) {
      case 0:
        break;
      case 1:
        if (SaveRecordsElsewhere()) {
          ClientDataSet1.SetFileName("");  // what the records went to is the user's file now
          return true;
        }
        break;
      case 2:
        ClientDataSet1.SetFileName("");  // the changes are given up: the store writes nothing
        return true;
      default:
        return false;
    }
  }
}
