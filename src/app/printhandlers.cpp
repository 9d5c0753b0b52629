// The print sheet and the merge from the update folder, as the main window starts them.

#include <QAction>
#include <QListWidget>
#include <QPushButton>

#include "contactschema.h"
#include "dialogs.h"
#include "filesystem.h"
#include "merge.h"
#include "printsheet.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "statusprogress.h"
#include "changejournal.h"
#include "tform1.h"
#include "tform2.h"

using publicfunction::Gb;

namespace {

// The sheet of the working list with the dialog's ticks. It is read by row, so the current record
// never moves; a pending edit is stored first, as the locating of each name always did.
std::string SheetOf(TForm1& form) {
  form.ClientDataSet1.CheckBrowseMode();
  return print::PrintSheet(form.ClientDataSet1, form.WorkingList(), form.Form2->Ticked());
}

}  // namespace

void ConnectPrintDialog(TForm1& form) {
  TForm2& dialog = *form.Form2;
  dialog.Generate = [&form] { return form.Guard([&form] { form.GeneratePrintSheet(); }); };
  dialog.SheetText = [&form] { return SheetOf(form); };
  dialog.Guard = [&form](const std::function<void()>& step) { return form.Guard(step); };
}

void TForm1::N11Click() { Form2->exec(); }

void TForm1::GeneratePrintSheet() {
  const std::string sheet = SheetOf(*this);
  const std::string path = data::InProgramDirectory(programDir_, data::kPrintSheetFileName);
  platform::WriteFileAtomic(path, sheet);
  if (platform::FileExists(path)) dialogs_.ShellOpen(path);
}

void TForm1::BitBtn5Click() {
  // Nothing to merge is said before anything is asked or moved.
  if (data::UpdateFiles(programDir_).empty()) {
    dialogs_.ShowMessage(Gb(u8"[更新数据]目录中没有数据文件, 没有可以合并的记录。") + "\r\n" +
                         data::InProgramDirectory(programDir_, data::kUpdateDirName));
    return;
  }
  if (!dialogs_.AskYesNo(Gb(u8"请确定[更新数据]目录中的数据是最新的(Y/N)?"), Gb(u8"提示!"))) return;
  const auto shown = StatusProgress1->Show(publicfunction::QStr(u8"正在合并更新数据"));
  ClientDataSet1.CheckBrowseMode();  // typed text is a step of its own
  data::ChangeJournal::Step step(*journal_, Gb(u8"更新数据"));
  // The step is named for what the merge did, also when an error stopped it halfway.
  struct Namer {
    data::ChangeJournal::Step& step;
    ~Namer() { step.Rename(Gb(u8"更新数据 ") + std::to_string(step.ChangeCount()) + Gb(u8" 人")); }
  } namer{step};
  data::MergeUpdateFolder(ClientDataSet1, ClientDataSet2, programDir_);
}
