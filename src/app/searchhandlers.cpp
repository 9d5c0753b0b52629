// The search panel's handlers: search, refine, return, the level buttons, pin, and the history.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "contactschema.h"
#include "dialogs.h"
#include "filesystem.h"
#include "gbtext.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "search.h"
#include "statusprogress.h"
#include "tform1.h"

using publicfunction::Gb;
using publicfunction::ToGb;
using publicfunction::ToQString;

void TForm1::WireSearch() {
  Wire(BitBtn3, &QPushButton::clicked, &TForm1::BitBtn3Click);
  Wire(BitBtn4, &QPushButton::clicked, &TForm1::BitBtn4Click);
  Wire(BitBtn9, &QPushButton::clicked, &TForm1::BitBtn9Click);
  Wire(BitBtn10, &QPushButton::clicked, &TForm1::BitBtn10Click);
  Wire(BitBtn11, &QPushButton::clicked, &TForm1::BitBtn11Click);
  Wire(BitBtn12, &QPushButton::clicked, &TForm1::BitBtn12Click);
  Wire(BitBtn13, &QPushButton::clicked, &TForm1::BitBtn13Click);
  Wire(N2, &QAction::triggered, &TForm1::N2Click);
  Wire(N3, &QAction::triggered, &TForm1::N3Click);
  ComboBox1->lineEdit()->installEventFilter(this);
  ComboBox2->installEventFilter(this);
  ComboBox2->lineEdit()->installEventFilter(this);
}

std::vector<std::string> TForm1::SearchHistory() const {
  std::vector<std::string> history;
  for (int i = 0; i < ComboBox2->count(); ++i) history.push_back(ToGb(ComboBox2->itemText(i)));
  return history;
}

void TForm1::LoadSearchHistory() {
  const std::string path = data::InProgramDirectory(programDir_, data::kSearchHistoryFileName);
  // A missing history is an empty one; the first shutdown writes the file.
  if (!platform::FileExists(path)) return;
  for (const std::string& entry : lists::ReadListFile(path)) ComboBox2->addItem(ToQString(entry));
  // The entries are for the drop-down; the search box itself starts empty.
  ComboBox2->setCurrentIndex(-1);
  ComboBox2->clearEditText();
}

void TForm1::SaveSearchHistory() {
  lists::WriteListFile(data::InProgramDirectory(programDir_, data::kSearchHistoryFileName),
                       search::HistoryToSave(SearchHistory()));
}

void TForm1::RunSearch(bool refine) {
  const std::vector<std::string> before = WorkingList();
  if (refine && before.empty()) return;
  if (!before.empty()) {
    savedListText_ = lists::FormatListText(before);
    savedList_ = SavedList{before, WorkingListFile, WorkingListName(), workingListFileState_};
  }
  SetPanel6Colour(ButtonFace());

  const std::string typed = ToGb(ComboBox2->currentText());
  std::vector<std::string> history = SearchHistory();
  if (search::AddToHistory(history, typed)) {
    const QString text = ComboBox2->currentText();
    ComboBox2->insertItem(0, text);
    ComboBox2->setCurrentText(text);  // inserting must not change what the box shows
  }
  const std::string choice = ToGb(ComboBox1->currentText());

  data::ControlsDisabledScope suspended(ClientDataSet1);
  const std::string name = ClientDataSet1.FieldByName(data::kFieldName).AsString();
  const std::string introducer = ClientDataSet1.FieldByName(data::kFieldIntroducer).AsString();
  SaveWorkingListIfChanged();
  if (!before.empty()) savedList_->state = workingListFileState_;
  // The results list's file is emptied before the working list is, so a file that cannot be
  // written leaves the working list as it was, still bound to its own file. A results file the
  // user keeps in another encoding stays in it; a new one is GBK.
  const std::string results = data::InListLibrary(programDir_, data::kSearchResultsFileName);
  lists::Encoding encoding = lists::Encoding::Gbk;
  if (platform::FileExists(results) && !platform::DirectoryExists(results)) {
    try {
      encoding = lists::DetectEncoding(platform::ReadWholeFile(results));
    } catch (const platform::Error&) {
      // Unreadable: GBK, and the write below says what is wrong with the file.
    }
  }
  lists::WriteList(results, {}, encoding);
  SetWorkingList({});
  WorkingListFile = results;
  SetWorkingListName(Gb(u8"搜索结果"));
  workingListFileState_ = {results, {}, encoding, false};

  const std::string checked = search::CheckedFieldChoice(ClientDataSet1, choice);
  if (checked != choice) ComboBox1->setCurrentText(ToQString(checked));
  ClientDataSet1.First();  // posts a pending change before the scan
  std::vector<search::Match> matches;
  {
    const auto shown = StatusProgress1->Show(publicfunction::QStr(u8"正在搜索"));
    matches = search::MatchingRecords(ClientDataSet1, {checked, typed, refine, refine ? savedListText_ : std::string()});
  }
  std::vector<std::string> found;
  for (const search::Match& match : matches) found.push_back(match.name);
  if (refine && found.empty()) {
    dialogs_.ShowMessage(Gb(u8"找到不匹配的记录!!"));
    found = lists::ParseListText(savedListText_);
  }
  SetWorkingList(found);

  RefreshListLibrary();
  if (refine) SetPanel6Colour(ButtonFace());
  if (!ClientDataSet1.Locate(data::kFieldName + ";" + data::kFieldIntroducer, {name, introducer}))
    ClientDataSet1.Last();
  if (ListBox4->count() > 0) {
    {
      ProgramSelects bySelf(*this);
      ListBox4->setCurrentRow(0);
    }
    // The record that matched, not the first one of its name: two people may share a name, and
    // the one whose phone was searched for is the one to show. Nothing has moved the records
    // since the scan. Entries put back after a fruitless refine matched nothing: by name.
    if (!matches.empty())
      ClientDataSet1.SetRecNo(static_cast<int>(matches.front().row) + 1);
    else
      ClientDataSet1.Locate(data::kFieldName, {app::EntryBytes(ListBox4->item(0))});
  }
  const int current = ClientDataSet1.RecNo();
  FillIntroducerTree();
  // The tree finds its record again by name and introducer, which two people can share.
  ClientDataSet1.SetRecNo(current);
  SetPanel6Colour(ButtonFace());
}

void TForm1::BitBtn3Click() { RunSearch(false); }

void TForm1::BitBtn4Click() { RunSearch(true); }

void TForm1::BitBtn9Click() {
  if (!savedList_) return;
  // The saved names go back to the list they came from, bound to its file again, never into the
  // list the user is on now; that one is left like any list, written if it changed.
  SaveWorkingListIfChanged();
  const SavedList saved = *savedList_;
  lists::FileState state = saved.state;
  // What the file holds now decides whether the names are written again: a search may have
  // emptied it since (the results list), and then they are.
  if (!publicfunction::IsBlank(saved.file)) {
    try {
      state = lists::StateOf(saved.file, lists::ReadList(saved.file));
    } catch (const platform::Error&) {
      // Gone or unreadable: what was known of it when it was saved.
    }
  }
  SetWorkingList(saved.entries);
  WorkingListFile = saved.file;
  SetWorkingListName(saved.name);
  workingListFileState_ = state;
  RefreshListLibrary();  // the library marks the list the names went back to
}

void TForm1::LevelSearch(const char* letter) {
  ComboBox1->setCurrentText(QStringLiteral("关系"));
  ComboBox2->setCurrentText(QString::fromLatin1(letter));
  BitBtn3Click();
}

void TForm1::BitBtn10Click() { LevelSearch("A"); }
void TForm1::BitBtn11Click() { LevelSearch("B"); }
void TForm1::BitBtn12Click() { LevelSearch("C"); }
void TForm1::BitBtn13Click() { LevelSearch("D"); }

void TForm1::N2Click() { pinnedName_ = ClientDataSet1.FieldByName(data::kFieldName).AsString(); }

void TForm1::N3Click() { ClientDataSet1.Locate(data::kFieldName, {pinnedName_}); }

void TForm1::ComboBox1DblClick() { ComboBox1->setCurrentText(QStringLiteral("姓名")); }

bool TForm1::ComboBox2KeyPress(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  BitBtn3Click();
  return true;
}
