// The list library and the working list's file: the main window's handlers of the name lists.

#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

#include "dbcontrols.h"
#include "dialogs.h"
#include "filesystem.h"
#include "gbtext.h"
#include "listcheck.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "programlock.h"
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

void TForm1::ReadIntoWorkingList(const std::string& path) {
  const lists::ListText read = lists::ReadList(path);
  SetWorkingList(read.entries);
  workingListFileState_ = lists::StateOf(path, read);
}

void TForm1::WriteWorkingList(const std::string& path) const { lists::WriteListFile(path, WorkingList()); }

bool TForm1::SaveWorkingListIfChanged() {
  const std::vector<std::string> entries = WorkingList();
  const lists::WriteBack needed = lists::WriteBackNeeded(workingListFileState_, WorkingListFile, entries);
  if (needed == lists::WriteBack::None) return false;
  if (needed == lists::WriteBack::AskFirst) {
    const std::string question = Gb(u8"列表文件 \"") + WorkingListFile +
                                 Gb(u8"\" 中有空字符 (NUL), 读入时在那里停止了, 其后的名字不在列表中。") + "\r\n" +
                                 Gb(u8"现在写回这个列表, 空字符后面的名字将会丢失。是否写回?");
    if (!dialogs_.AskYesNo(question, Gb(u8"提示!"))) return false;
  }
  // A file the state does not describe was bound by other means; it is written as GBK, as always.
  const lists::Encoding encoding =
      workingListFileState_.file == WorkingListFile ? workingListFileState_.encoding : lists::Encoding::Gbk;
  lists::WriteList(WorkingListFile, entries, encoding);
  workingListFileState_ = {WorkingListFile, entries, encoding, false};
  return true;
}

lists::OwnFiles TForm1::ProgramsOwnFiles() const {
  return {programDir_,
          {data::kDataFileName, data::kScratchFileName, data::kPasswordFileName, data::kOptionsFileName,
           data::kSearchHistoryFileName, data::kCurrentListCopyFileName, data::kPrintSheetFileName,
           Gb(u8"帮助.html"), platform::ProgramLock::kFileName},
          {data::kBackupDirName}};
}

std::optional<lists::ListText> TForm1::ReadCheckedList(const std::string& path) {
  std::string bytes;
  std::optional<lists::NotAList> problem;
  if (lists::IsOwnFile(ProgramsOwnFiles(), path)) {
    problem = lists::NotAList::ProgramFile;
  } else {
    bytes = platform::ReadWholeFile(path);
    problem = lists::ContentProblem(bytes);
  }
  if (problem) {
    dialogs_.ShowMessage(lists::RefusalMessage(path, *problem));
    return std::nullopt;
  }
  return lists::DecodeListFile(bytes);
}

void TForm1::BindWorkingList(const std::string& path, const lists::ListText& read, const std::string& name) {
  SetWorkingList(read.entries);
  WorkingListFile = path;
  SetWorkingListName(name);
  workingListFileState_ = lists::StateOf(path, read);
}

bool TForm1::SwitchWorkingList(const std::string& path, const std::string& name, bool saveLeaving) {
  // The new list is checked and read first: a file that is no list, or cannot be read, leaves the
  // working list, its file and what was done to it as they are.
  std::optional<lists::ListText> read = ReadCheckedList(path);
  if (!read) return false;
  // When the list being left is the one picked again, what it holds now is what was just written.
  if (saveLeaving && SaveWorkingListIfChanged()) read = lists::ReadList(path);
  BindWorkingList(path, *read, name);
  return true;
}

void TForm1::RefreshListLibrary() {
  ProgramSelects bySelf(*this);
  const lists::Library library = lists::ReadLibrary(ListLibraryDir(), WorkingListName(), WorkingListFile);
  // The refresh runs when the library gets the focus, and a click gives the focus before the
  // click itself is handled: the rows must stay where they are under the mouse. So the entries
  // are replaced only when the folder changed, and the view keeps its scroll position.
  QScrollBar* vertical = ListBox1->verticalScrollBar();
  QScrollBar* horizontal = ListBox1->horizontalScrollBar();
  const int top = vertical->value();
  const int left = horizontal->value();
  if (app::Entries(ListBox1) != library.listNames) {
    app::SetEntries(ListBox1, library.listNames);
    app::FitHorizontalExtent(ListBox1);
    ListBox1->doItemsLayout();  // the scroll range is that of the new entries from here on
  }
  if (library.marked) {
    ListBox1->setCurrentRow(static_cast<int>(*library.marked));
  } else {
    ListBox1->clearSelection();
    ListBox1->setCurrentItem(nullptr);
  }
  vertical->setValue(top);
  horizontal->setValue(left);
}

void TForm1::RestoreWorkingList() {
  const std::string stored = options_->ReadString(data::kOptionsSection, data::kListNameKey,
                                                  data::InListLibrary(programDir_, data::kEmptyListFileName));
  // Only the file name counts: a list remembered from another folder (or another machine's
  // drive) is looked for in the list library.
  startupListFileName_ = publicfunction::TextAfterLastDelimiter(stored, "\\/:");
  std::string path = data::InListLibrary(programDir_, startupListFileName_);
  // Remembered on Windows, where "VIP.TXT" and "vip.txt" are one file: the list is taken under
  // the name the library lists, which is the entry marked and the file written back. Where the
  // two names are two files, the remembered one is only replaced when it is gone.
  const lists::Library library = lists::ReadLibrary(ListLibraryDir(), "");
  const auto listed = std::find(library.fileNames.begin(), library.fileNames.end(), startupListFileName_);
  if (listed == library.fileNames.end()) {
    if (const auto found = lists::FileNamedIgnoringCase(library.fileNames, startupListFileName_)) {
      const std::string asListed = data::InListLibrary(programDir_, library.fileNames[*found]);
      if (!IsFile(path) || platform::SameFile(path, asListed)) path = asListed;
    }
  }
  if (!IsFile(path)) return;
  ReadIntoWorkingList(path);
  WorkingListFile = path;
  SetWorkingListName(FileNameOfPath(path));
}

void TForm1::RestoreLibraryMark() {
  RefreshListLibrary();
  // A list that was loaded is marked by its own file already; the remembered name marks an entry
  // also when its list could not be loaded.
  if (!IsBlank(WorkingListFile)) return;
  const auto exact = lists::ExactLibraryEntry(app::Entries(ListBox1), startupListFileName_);
  if (!exact) return;
  ProgramSelects bySelf(*this);
  ListBox1->setCurrentRow(static_cast<int>(*exact));
}

void TForm1::SaveWorkingListAtShutdown() {
  // Every step is tried whatever became of the others, the working list's own file first: a copy
  // nobody reads, or a history that cannot be written, must not cost the names just added.
  if (!IsBlank(WorkingListFile)) {
    ShutdownStep([&] { SaveWorkingListIfChanged(); });
    ShutdownStep([&] { options_->WriteString(data::kOptionsSection, data::kListNameKey, WorkingListFile); });
    ShutdownStep([&] {
      options_->WriteString(data::kOptionsSection, data::kCurrentNameKey, publicfunction::ToGb(DBEdit1->text()));
    });
  }
  ShutdownStep([&] {
    lists::WriteListFile(data::InProgramDirectory(programDir_, data::kCurrentListCopyFileName), WorkingList());
  });
  ShutdownStep([&] { SaveSearchHistory(); });
}

void TForm1::ListBox1Click() {
  SetPanel6Colour(ButtonFace());
  const auto selected = app::SelectedEntry(ListBox1);
  if (!selected) return;
  const std::string entry = *selected;
  const std::string path = ListPath(entry);
  if (!IsFile(path)) return;
  // A refused file leaves the working list as it was, and the mark goes back to it.
  if (!SwitchWorkingList(path, FileNameOfPath(entry))) RefreshListLibrary();
}

void TForm1::ListBox1Enter() { RefreshListLibrary(); }

void TForm1::ListBox1KeyUp(int key) {
  const auto selected = app::SelectedEntry(ListBox1);
  if (!selected || key != Qt::Key_Delete) return;
  if (!dialogs_.AskYesNo(Gb(u8"是否要删除列表 \"") + *selected + Gb(u8"\"?"), Gb(u8"确认!"))) return;
  const std::string doomed = ListPath(*selected);
  if (!IsFile(doomed) || !platform::DeleteFile(doomed)) return;
  if (ListBox1->count() > 0) {
    const std::string first = ListPath(app::EntryBytes(ListBox1->item(0)));
    saveDialogFileName_ = first;
    // The list being left keeps what was done to it, unless it is the list just deleted.
    if (IsFile(first)) SwitchWorkingList(first, FileNameOfPath(first), WorkingListFile != doomed);
  }
  RefreshListLibrary();
}

void TForm1::N6Click() {
  const auto chosen = dialogs_.OpenFileName({ListLibraryDir(), WorkingListFile, data::kListFileExtension});
  if (!chosen) return;
  SwitchWorkingList(*chosen, FileNameOfPath(*chosen));
}

void TForm1::N5Click() {
  const auto chosen = dialogs_.SaveFileName({ListLibraryDir(), saveDialogFileName_, "txt"});
  if (!chosen) return;
  saveDialogFileName_ = *chosen;
  if (platform::FileExists(*chosen) && !dialogs_.AskYesNo(Gb(u8"文件已经存在,是否覆盖?"), Gb(u8"提示!"))) return;
  // A list saved under a new name is a new list: GBK, as the old program wrote.
  WriteWorkingList(*chosen);
  WorkingListFile = *chosen;
  SetWorkingListName(FileNameOfPath(*chosen));
  workingListFileState_ = {*chosen, WorkingList(), lists::Encoding::Gbk, false};
  RefreshListLibrary();
}

void TForm1::N7Click() {
  const auto chosen = dialogs_.OpenFileName({ListLibraryDir(), WorkingListFile, data::kListFileExtension});
  if (!chosen) return;
  const std::optional<lists::ListText> read = ReadCheckedList(*chosen);
  if (!read) return;
  // The appended names join the working list, which stays bound to its own file.
  std::vector<std::string> entries = WorkingList();
  for (const std::string& name : read->entries) lists::AddIfAbsent(entries, name);
  SetWorkingList(entries);
}

void TForm1::N10Click() {
  if (!dialogs_.AskYesNo(Gb(u8"清空后不能复原,是不真的清空(Y/N)?"), Gb(u8"提示!"))) return;
  SetWorkingList({});
}
