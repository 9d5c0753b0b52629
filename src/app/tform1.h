#pragma once
// The main window: the database page with the record grid, the introducer lists, the editing
// panel, the search panel and the working list; the settings page with the password gate.
// Controls keep the names they have always had; each subsystem adds its handlers.

#include <QColor>
#include <QModelIndexList>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs.h"
#include "inifile.h"
#include "programlock.h"
#include "introducerrule.h"
#include "recordstore.h"
#include "worklist.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDate;
class QPoint;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QUndoStack;
class TForm2;
namespace platform {
class StatusProgress;
}
namespace data {
class ChangeJournal;
struct ChangeStep;
}
namespace tools {
class ToolsPage;
}

namespace app {
class DataSource;
class DBEdit;
class DBGrid;
class DBMemo;
}  // namespace app

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // programDir: the program directory with its trailing separator; dialogs: how the window asks
  // the user and opens things (the real dialogs, or a test's script). lock: the program
  // directory's lock when the caller has taken it already; otherwise the window takes it first.
  TForm1(std::string programDir, platform::Dialogs& dialogs, QWidget* parent = nullptr,
         std::unique_ptr<platform::ProgramLock> lock = nullptr);
  ~TForm1() override;

  // True when another running program holds the program directory: this window then has read
  // and will write no file, and is not to be shown.
  bool Refused() const { return refused_; }

  // ---- the record stores and their data source
  data::RecordStore ClientDataSet1;
  data::RecordStore ClientDataSet2;
  std::unique_ptr<app::DataSource> DataSource1;

  // ---- pages
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet2 = nullptr;  // "数据库"
  QWidget* TabSheet1 = nullptr;  // "设置"
  tools::ToolsPage* ToolsPage1 = nullptr;  // "工具"

  // ---- database page
  QSplitter* Splitter1 = nullptr;  // the grid's border, which the user can drag
  QFrame* Panel5 = nullptr;  // grid holder
  app::DBGrid* DBGrid1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;   // "删除"
  QAction* F51 = nullptr;  // "添加到 列表 (F5)"
  QAction* N2 = nullptr;   // "定位"
  QAction* N3 = nullptr;   // "复位"
  QAction* N8 = nullptr;   // "下线图"
  QListWidget* ListBox2 = nullptr;
  QListWidget* ListBox3 = nullptr;

  QFrame* Panel6 = nullptr;  // editing panel
  app::DBEdit* DBEdit1 = nullptr;
  app::DBEdit* DBEdit2 = nullptr;
  app::DBEdit* DBEdit3 = nullptr;
  app::DBEdit* DBEdit4 = nullptr;
  app::DBEdit* DBEdit5 = nullptr;
  app::DBEdit* DBEdit6 = nullptr;
  app::DBEdit* DBEdit7 = nullptr;
  app::DBEdit* DBEdit8 = nullptr;
  app::DBEdit* DBEdit9 = nullptr;
  app::DBEdit* DBEdit10 = nullptr;
  app::DBEdit* DBEdit11 = nullptr;
  app::DBEdit* DBEdit12 = nullptr;
  app::DBEdit* DBEdit13 = nullptr;
  app::DBEdit* DBEdit14 = nullptr;
  app::DBEdit* DBEdit15 = nullptr;
  app::DBEdit* DBEdit16 = nullptr;
  app::DBEdit* DBEdit17 = nullptr;
  app::DBEdit* DBEdit18 = nullptr;
  app::DBEdit* DBEdit19 = nullptr;
  app::DBMemo* DBMemo1 = nullptr;
  app::DBMemo* DBMemo2 = nullptr;
  app::DBMemo* DBMemo3 = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QDateEdit* DateTimePicker2 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "是"
  QToolButton* SpeedButton2 = nullptr;  // "否"
  QToolButton* SpeedButton3 = nullptr;  // "男"
  QToolButton* SpeedButton4 = nullptr;  // "女"
  QPushButton* BitBtn1 = nullptr;       // "保 存"
  QPushButton* BitBtn2 = nullptr;       // "添  加"

  QFrame* Panel1 = nullptr;  // search panel
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QPushButton* BitBtn3 = nullptr;  // "搜  索"
  QPushButton* BitBtn4 = nullptr;  // "再 搜"
  QPushButton* BitBtn9 = nullptr;  // "<----  返 回"
  QLabel* Label24 = nullptr;       // "找不到目标", never shown
  QListWidget* ListBox1 = nullptr;  // list library
  QPushButton* BitBtn6 = nullptr;  // "更换列表->", hidden
  QPushButton* BitBtn7 = nullptr;  // "另存列表->"
  QLineEdit* Edit1 = nullptr;      // default "上级:"
  QLineEdit* Edit2 = nullptr;      // default "小组领导:"
  QLineEdit* Edit3 = nullptr;      // default "地址:"
  QPushButton* BitBtn10 = nullptr;  // "A"
  QPushButton* BitBtn11 = nullptr;  // "B"
  QPushButton* BitBtn12 = nullptr;  // "C"
  QPushButton* BitBtn13 = nullptr;  // "D"
  QCheckBox* CheckBox1 = nullptr;   // "无效灰色"
  QPushButton* BitBtn5 = nullptr;   // "更新数据"
  QPushButton* BitBtn8 = nullptr;   // "主页"
  QPushButton* BitBtn14 = nullptr;  // "帮助"

  QListWidget* ListBox4 = nullptr;  // working list
  QMenu* PopupMenu2 = nullptr;
  QAction* N4 = nullptr;   // "删除姓名"
  QAction* N6 = nullptr;   // "更换列表"
  QAction* N5 = nullptr;   // "另存列表"
  QAction* N7 = nullptr;   // "追加列表"
  QAction* N11 = nullptr;  // "生成打印"
  QAction* N10 = nullptr;  // "清空"

  QFrame* Panel4 = nullptr;  // status bar
  QLabel* Label30 = nullptr;
  QLabel* statusMessage = nullptr;  // what just happened to the records: deleted, undone, a namesake
  // How far long work has come, at the right end of the status line.
  std::unique_ptr<platform::StatusProgress> StatusProgress1;

  // ---- settings page
  QFrame* Panel3 = nullptr;
  QLabel* Label26 = nullptr;
  QLineEdit* MaskEdit1 = nullptr;
  QToolButton* SpeedButton5 = nullptr;  // "确 定"
  QFrame* Panel2 = nullptr;
  QLabel* Label28 = nullptr;
  QLineEdit* MaskEdit2 = nullptr;
  QLabel* Label29 = nullptr;
  QLineEdit* MaskEdit3 = nullptr;
  QToolButton* SpeedButton6 = nullptr;  // "设置密码"
  QLabel* Label27 = nullptr;
  QLabel* Label31 = nullptr;  // "版本号: 1.30"
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* BitBtn15 = nullptr;  // "下载其它实用软件"
  QPushButton* BitBtn16 = nullptr;  // "作 者 博 客"

  TForm2* Form2 = nullptr;

  // The working list's file (the open dialog's file name); empty for none.
  std::string WorkingListFile;

  // ---- life of the window
  void FormCreate();
  void FormShow();
  void TabSheet1Show();
  void FormClose();
  void FormDestroy();
  // The close's write of the data file, asking the user what to do while it fails; false when
  // the user went back to the window instead.
  bool WriteDataFileAtClose();

  // ---- password gate
  void OpenGate();
  bool GateOpen() const { return gateOpen_; }
  void RunGateAtStartup();
  void SpeedButton5Click();
  void SpeedButton6Click();

  // ---- record upkeep and the editing panel
  void PurgeEmptyRecords();
  // The close's rewrite of the data file; the failures of its side files (scratch copy, backup).
  std::vector<std::string> CompactDataFile();
  void BitBtn1Click();  // Save
  // Save's write of the data file, the one it replaces kept in the backup folder first.
  void WriteDataFile();
  void BitBtn2Click();  // Add
  void N1Click();       // Delete
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void DateTimePicker1Chage();
  void DateTimePicker2Change();
  void DBEdit4Change();
  void DBEdit5Change();
  void DBEdit1Enter();
  void DBEdit1Exit();
  void DBEdit1Change();
  void DBEdit1KeyUp(int key);
  // The grid's key handler; true when it took the key.
  bool DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // The editing panel's background: the button face, or the grey of a name without a record.
  void SetPanel6Colour(const QColor& colour);
  QColor Panel6Colour() const;
  static QColor ButtonFace();
  static const QColor kNotFoundGrey;
  // While the name editor has the focus: the trimmed names of all records.
  // The names the name editor's lookup looks through: every record's trimmed name, blanks left
  // out, in record order; nothing while the editor is not being used.
  std::vector<std::string> NameLookup() const;

  // The grid's width: 81 pixels as it has always been, wider when the user drags its border;
  // remembered in the options file.
  static constexpr int kGridWidth = 81;
  static constexpr int kSearchPanelWidth = 118;
  int GridWidth() const;
  void SetGridWidth(int width);
  void RestoreGridWidth();
  void SaveGridWidth();
  void ApplyGridWidth();
  int gridWidth_ = kGridWidth;  // what the user made it, whether or not the window has room now

  // ---- list library and working list
  void RefreshListLibrary();
  void RestoreWorkingList();   // start-up, before the search history
  void RestoreLibraryMark();   // start-up, after the search history
  // The shutdown's list steps, each tried whatever became of the others.
  void SaveWorkingListAtShutdown();
  void ListBox1Click();
  void ListBox1Enter();
  void ListBox1KeyUp(int key);
  void N6Click();  // change list
  void BitBtn6Click() { N6Click(); }
  void N5Click();  // save list as
  void BitBtn7Click() { N5Click(); }
  void N7Click();   // append list
  void N10Click();  // clear
  // The working list's entries as bytes, its name (the list box's tooltip), and its file.
  std::vector<std::string> WorkingList() const;
  void SetWorkingList(const std::vector<std::string>& entries);
  std::string WorkingListName() const;
  void SetWorkingListName(const std::string& name);
  // Appends a name to the working list unless it is there in any letter case.
  void AddToWorkingList(const std::string& name);
  // Writes the working list to its file when its entries differ from what the file holds; a file
  // that holds names after a NUL only with the user's consent. Every switch and the shutdown save
  // through here. True when it wrote.
  bool SaveWorkingListIfChanged();

 private:
  // The program's own files, which are never read into the working list.
  lists::OwnFiles ProgramsOwnFiles() const;
  // A list file the user picked, read; nothing (and the user told why) when it is no list.
  std::optional<lists::ListText> ReadCheckedList(const std::string& path);
  // Makes a list just read the working list, bound to its file, with its name.
  void BindWorkingList(const std::string& path, const lists::ListText& read, const std::string& name);
  // Checks and reads a list, writes the list being left when it changed (unless told not to),
  // then binds the working list to the new one; false when the file was refused.
  bool SwitchWorkingList(const std::string& path, const std::string& name, bool saveLeaving = true);
  lists::FileState workingListFileState_;
  // What Return goes back to: the list the last search left (one that started on a non-empty
  // list), with the file, name and state it belongs to.
  struct SavedList {
    std::vector<std::string> entries;
    std::string file;
    std::string name;
    lists::FileState state;
  };
  std::optional<SavedList> savedList_;

 public:

  // ---- working list interactions
  void F51Click();
  void N4Click();
  void ListBox4KeyUp(int key);
  void ListBox4DragDrop(const QPoint& point);
  void ListBox4Click();
  void CheckBox1Click();
  bool GreyDisplay() const;
  // Whether the introducer lists have every record's introducer at hand, read since the records
  // last changed.
  bool IntroducersRead() const { return introducers_.IsCurrentFor(ClientDataSet1); }
  // Whether a record bears this name; looked up without moving the current record.
  bool HasRecordNamed(const std::string& name) const;

  // ---- introducer tree
  void FillIntroducerTree();
  void DBGrid1CellClick();
  void DBGrid1ColumnMoved();
  void ListBox2Click();
  void ListBox3Click();
  void ListBox2DblClick();
  void ListBox3DblClick();
  void ListBox2KeyUp(int key);
  void ListBox3KeyUp(int key);
  void DBEdit18DblClick();
  void DBEdit19DblClick();
  // What the two introducer lists share: a double-click locates the selected name, F5 adds it.
  void LocateSelectedName(const QListWidget* box);
  void AddSelectedOnF5(const QListWidget* box, int key);

  // ---- search and refine
  void BitBtn3Click();  // search
  void BitBtn4Click();  // refine
  void BitBtn9Click();  // return
  void BitBtn10Click();
  void BitBtn11Click();
  void BitBtn12Click();
  void BitBtn13Click();
  void N2Click();  // pin
  void N3Click();  // go to the pinned person
  void ComboBox1DblClick();
  // A key typed in the search box; true when it was taken (Enter searches).
  bool ComboBox2KeyPress(int key);
  void LoadSearchHistory();
  void SaveSearchHistory();
  std::vector<std::string> SearchHistory() const;

  // ---- the history of changes to the records: undo and redo
  // Steps kept: every change of a long session, within reason (an import's step holds its records).
  static constexpr int kKeptSteps = 500;
  QAction* undoAction = nullptr;  // "撤销 删除 张三", Ctrl+Z
  QAction* redoAction = nullptr;  // "重做 …", Ctrl+Y and Ctrl+Shift+Z
  QUndoStack* RecordHistory() const { return undoStack_; }
  void Undo();
  void Redo();
  // Runs a change of many records as one step of the history, named for the user ("导入 3 人");
  // the step is kept whatever becomes of the change, and posted typed text is a step before it.
  void RunAsOneStep(const std::string& name, const std::function<void()>& change);
  // Runs work whose changes need not be taken back (the purge of empty records).
  void RunUnrecorded(const std::function<void()>& change);
  // An import: one step, and written to the data file at once, as Save writes it, so that what
  // the user was told was imported is on disk. False when the write failed (the user is told; the
  // records stay, and the close or a Save writes them).
  bool ImportAsOneStep(const std::string& name, const std::function<void()>& change);
  // The records were taken anew (a reload): no step before can be taken back.
  void ForgetRecordHistory();
  void ShowStatus(const std::string& message);
  // The record count and the current record's number, as the status line shows them.
  void ShowRecordPosition();
  void FollowRecordPosition();

  // ---- downline window
  void N8Click();  // opens it on the current person

  // ---- print sheet and merge
  void N11Click();
  void GeneratePrintSheet();
  void BitBtn5Click();

  // ---- web buttons
  void BitBtn8Click();
  void BitBtn14Click();
  void BitBtn16Click();

  // Runs a handler the way the old program's default error handler did: an error stops the
  // handler, its message is shown, and what the handler did before stays done. True when the
  // handler ran to its end.
  template <class F>
  bool Guard(F&& handler);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildDatabasePage();
  void BuildRecordHistory();
  void StepDone(data::ChangeStep step);
  void TellAboutChange(const data::RecordChange& change);
  void StepThroughHistory(bool back);
  QUndoStack* undoStack_ = nullptr;
  std::unique_ptr<data::ChangeJournal> journal_;
  std::unique_ptr<data::RecordStoreObserver> positionObserver_;
  void BuildEditingPanel();
  void BuildSearchPanel();
  void BuildSettingsPage();
  void WireHandlers();
  bool TakeProgramLock();
  void LoadDataFile();
  // Offers the newest readable backup in place of a data file that could not be read; true when
  // the store now holds it.
  bool OfferBackup(const std::string& problem);
  void WriteRescuedRecords(const std::string& path);
  // Saves the records to a file the user chooses; true when they were written.
  bool SaveRecordsElsewhere();
  std::string PasswordFile() const;
  // Reads the password file into the window's string list; false when there is no file.
  bool ReadPasswordFile();
  void ShowError(const std::string& message);
  // Connects a signal to a handler that runs inside Guard.
  template <class Sender, class Signal>
  void Wire(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler] { Guard([&] { (this->*handler)(); }); });
  }
  // A list box's click handler: runs when the user changes the selection, not the program.
  void WireSelectionClick(QListWidget* box, void (TForm1::*handler)());
  void WireEditingPanel();
  void WireLists();
  void WireIntroducerTree();
  std::string ListPath(const std::string& listName) const;  // in the list library, with ".txt"
  std::string ListLibraryDir() const;
  void ReadIntoWorkingList(const std::string& path);
  void WriteWorkingList(const std::string& path) const;
  bool DispatchListEvent(QObject* watched, QEvent* event);
  bool DispatchInteractionEvent(QObject* watched, QEvent* event);
  QModelIndexList selectionAtPress_;  // the working list's selection when the mouse went down
  QObject* historyView_ = nullptr;          // the search history's drop-down
  QObject* workingListViewport_ = nullptr;  // where the working list's mouse events arrive
  bool destroying_ = false;
  // Selection changes made by the program, not the user, run no click handler.
  int programmaticSelection_ = 0;
  struct ProgramSelects {
    explicit ProgramSelects(TForm1& form) : form_(form) { ++form_.programmaticSelection_; }
    ~ProgramSelects() { --form_.programmaticSelection_; }
    ProgramSelects(const ProgramSelects&) = delete;
    ProgramSelects& operator=(const ProgramSelects&) = delete;
    TForm1& form_;
  };
  std::string saveDialogFileName_;  // what the save dialog shows next time
  void WireSearch();
  void RunSearch(bool refine);
  void LevelSearch(const char* letter);
  std::string savedListText_;
  std::string pinnedName_;
  std::string startupListFileName_;  // the file name start-up looked for in the library
  void SetQuickValue(const std::string& field, const char8_t* value);
  void SetDateFromPicker(const std::string& field, const QDateEdit* picker);
  void SetPickerDate(QDateEdit* picker, const QDate& date);

  std::string programDir_;
  platform::Dialogs& dialogs_;
  std::unique_ptr<platform::IniFile> options_;
  // The password file's lines.
  std::vector<std::string> passwordLines_;
  int nameLookupFlag_ = 0;
  // The introducers of every record, read once for the introducer lists until the records change.
  downline::IntroducerColumn introducers_;
  bool AnyNameToLookUp() const;
  bool settingPicker_ = false;
  bool shown_ = false;
  bool gateOpen_ = false;
  bool closing_ = false;
  QPoint shownBeforeClose_;  // where the window was before the close moved it out of sight
  std::unique_ptr<platform::ProgramLock> lock_;
  bool refused_ = false;
  // Set when the data file could not be read at start-up and is still where it was: the close
  // then never writes over it. The reason is the one start-up gave.
  bool dataFileProtected_ = false;
  std::string protectedReason_;
  // Failures of the close that the shutdown reports together at its end, each once.
  std::vector<std::string> shutdownFailures_;
  void AddShutdownFailure(const std::string& failure);
  // A step of the shutdown: tried whatever became of the steps before it, its failure kept for
  // the one message at the end.
  template <class F>
  void ShutdownStep(F&& write);
};

template <class F>
bool TForm1::Guard(F&& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
}

template <class F>
void TForm1::ShutdownStep(F&& write) {
  try {
    write();
  } catch (const std::exception& e) {
    AddShutdownFailure(e.what());
  }
}
