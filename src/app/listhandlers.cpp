// The list library and the working list's file: the main window's handlers of the name lists.

#include <QListWidget>
#include <algorithm>

#include "dbcontrols.h"
#include "dialogs.h"
#include "filesystem.h"
#include "gbtext.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "tform1.h"
#include "worklist.h"

using publicfunction::FileNameOfPath;
using publicfunction::Gb;
using publicfunction::IsBlank;

namespace {

bool IsFile(const std::string& path) { return platform::FileExists(path) && !platform::DirectoryExists(path); }

}  // namespace

std::string TForm1::ListLibraryDir() const { return data::ListLibraryDirectory(programDir_); }

std::string TForm1::ListPath(const std::string& listName) const {
  return data::InListLibrary(programDir_, listName + data::kListFileExtension);
}

std::vector<std::string> TForm1::WorkingList() const { return app::Entries(ListBox4); }

void TForm1::SetWorkingList(const std::vector<std::string>& entries) {
  ProgramSelects bySelf(*this);
  app::SetEntries(ListBox4, entries);
}

std::string TForm1::WorkingListName() const { return publicfunction::ToGb(ListBox4->toolTip()); }

void TForm1::SetWorkingListName(const std::string& name) { ListBox4->setToolTip(publicfunction::ToQString(name)); }

void TForm1::AddToWorkingList(const std::string& name) {
  std::vector<std::string> entries = WorkingList();
  if (lists::AddIfAbsent(entries, name)) app::AppendEntry(ListBox4, name);
}

void TForm1::ReadIntoWorkingList(const std::string& path) { SetWorkingList(lists::ReadListFile(path)); }

void TForm1::WriteWorkingList(const std::string& path) const { lists::WriteListFile(path, WorkingList()); }

void TForm1::RefreshListLibrary() {
  ProgramSelects bySelf(*this);
  const lists::Library library = lists::ReadLibrary(ListLibraryDir(), WorkingListName());
  app::SetEntries(ListBox1, library.listNames);
  if (library.marked) ListBox1->setCurrentRow(static_cast<int>(*library.marked));
  app::FitHorizontalExtent(ListBox1);
}

void TForm1::RestoreWorkingList() {
  const std::string stored = options_->ReadString(data::kOptionsSection, data::kListNameKey,
                                                  data::InListLibrary(programDir_, data::kEmptyListFileName));
  // Only the file name counts: a list remembered from another folder (or another machine's
  // drive) is looked for in the list library.
  startupListFileName_ = publicfunction::TextAfterLastDelimiter(stored, "\\/:");
  const std::string path = data::InListLibrary(programDir_, startupListFileName_);
  if (!IsFile(path)) return;
  ReadIntoWorkingList(path);
  WorkingListFile = path;
  SetWorkingListName(FileNameOfPath(path));
}

void TForm1::RestoreLibraryMark() {
  RefreshListLibrary();
  const auto exact = lists::ExactLibraryEntry(app::Entries(ListBox1), startupListFileName_);
  if (!exact) return;
  ProgramSelects bySelf(*this);
  ListBox1->setCurrentRow(static_cast<int>(*exact));
}

std::vector<std::string> TForm1::SaveWorkingListAtShutdown() {
  // Every step is tried whatever became of the others, the working list's own file first: a copy
  // nobody reads, or a history that cannot be written, must not cost the names just added.
  std::vector<std::string> failures;
  const auto step = [&failures](auto&& write) {
    try {
      write();
    } catch (const std::exception& e) {
      if (std::find(failures.begin(), failures.end(), e.what()) == failures.end()) failures.push_back(e.what());
    }
  };
  if (!IsBlank(WorkingListFile)) {
    step([&] { WriteWorkingList(WorkingListFile); });
    step([&] { options_->WriteString(data::kOptionsSection, data::kListNameKey, WorkingListFile); });
    step([&] {
      options_->WriteString(data::kOptionsSection, data::kCurrentNameKey, publicfunction::ToGb(DBEdit1->text()));
    });
  }
  step([&] {
    lists::WriteListFile(data::InProgramDirectory(programDir_, data::kCurrentListCopyFileName), WorkingList());
  });
  step([&] { SaveSearchHistory(); });
  return failures;
}

void TForm1::ListBox1Click() {
  SetPanel6Colour(ButtonFace());
  const auto selected = app::SelectedEntry(ListBox1);
  if (!selected) return;
  const std::string entry = *selected;
  const std::string path = ListPath(entry);
  if (!IsFile(path)) return;
  if (!IsBlank(WorkingListFile)) WriteWorkingList(WorkingListFile);
  ReadIntoWorkingList(path);
  SetWorkingListName(FileNameOfPath(entry));
  WorkingListFile = path;
}

void TForm1::ListBox1Enter() { RefreshListLibrary(); }

void TForm1::ListBox1KeyUp(int key) {
  const auto selected = app::SelectedEntry(ListBox1);
  if (!selected || key != Qt::Key_Delete) return;
  if (!dialogs_.AskYesNo(Gb(u8"是否要删除列表?"), Gb(u8"确认!"))) return;
  const std::string doomed = ListPath(*selected);
  if (!IsFile(doomed) || !platform::DeleteFile(doomed)) return;
  if (ListBox1->count() > 0) {
    const std::string first = ListPath(app::EntryBytes(ListBox1->item(0)));
    saveDialogFileName_ = first;
    if (IsFile(first)) {
      // The list being left keeps what was done to it, unless it is the list just deleted.
      if (!IsBlank(WorkingListFile) && WorkingListFile != doomed) WriteWorkingList(WorkingListFile);
      WorkingListFile = first;
      SetWorkingListName(FileNameOfPath(first));
      ReadIntoWorkingList(first);
    }
  }
  RefreshListLibrary();
}

void TForm1::N6Click() {
  const std::string old = WorkingListFile;
  const auto chosen = dialogs_.OpenFileName({ListLibraryDir(), WorkingListFile, data::kListFileExtension});
  if (!chosen) return;
  if (!IsBlank(old)) WriteWorkingList(old);
  // Bound to the chosen file only once it has been read: a name that cannot be read leaves the
  // working list with its own file, so nothing is later written where it does not belong.
  std::vector<std::string> entries = lists::ReadListFile(*chosen);
  SetWorkingList(entries);
  WorkingListFile = *chosen;
  SetWorkingListName(FileNameOfPath(*chosen));
}

void TForm1::N5Click() {
  const auto chosen = dialogs_.SaveFileName({ListLibraryDir(), saveDialogFileName_, "txt"});
  if (!chosen) return;
  saveDialogFileName_ = *chosen;
  if (platform::FileExists(*chosen) && !dialogs_.AskYesNo(Gb(u8"文件已经存在,是否覆盖?"), Gb(u8"提示!"))) return;
  WriteWorkingList(*chosen);
  WorkingListFile = *chosen;
  SetWorkingListName(FileNameOfPath(*chosen));
  RefreshListLibrary();
}

void TForm1::N7Click() {
  const auto chosen = dialogs_.OpenFileName({ListLibraryDir(), WorkingListFile, data::kListFileExtension});
  if (!chosen) return;
  // The appended names join the working list, which stays bound to its own file.
  std::vector<std::string> entries = WorkingList();
  for (const std::string& name : lists::ReadListFile(*chosen)) lists::AddIfAbsent(entries, name);
  SetWorkingList(entries);
}

void TForm1::N10Click() {
  if (!dialogs_.AskYesNo(Gb(u8"清空后不能复原,是不真的清空(Y/N)?"), Gb(u8"提示!"))) return;
  SetWorkingList({});
}
