#pragma once
// The "工具" page: commands beyond the database and settings pages. The birthday reminder's
// options, kept in the options file, and the reminder itself; contacts brought in from phones
// and spreadsheets (vCard, CSV) and taken out to them (CSV, Excel, vCard).

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inifile.h"
#include "people.h"

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace data {
class RecordStore;
}
namespace platform {
class Dialogs;
class StatusProgress;
}

namespace tools {

class BirthdayReminder;
class CsvMappingDialog;

class ToolsPage : public QWidget {
  Q_OBJECT

 public:
  // optionsPath: the options file; nothing is read from it before GateOpened.
  ToolsPage(std::string optionsPath, platform::Dialogs& dialogs, QWidget* parent = nullptr);
  ~ToolsPage() override;

  // The database page has opened: the options are read and shown, the page can be used, and the
  // first time the coming birthdays are shown when the user wants them and there are any. Imports
  // and exports work on this store from now on.
  void GateOpened(data::RecordStore& store);
  // Where the names of the working list come from, for "当前列表中的人"; without it the list is
  // taken as empty.
  void SetWorkingList(std::function<std::vector<std::string>()> workingList);
  // Buttons for the window's undo and redo of changes to the records, under the commands that
  // change them.
  void AddRecordHistory(QAction* undo, QAction* redo);
  // The folder the program keeps its files in (the data file, lists, backups), shown on the page
  // with a button that opens it in the file manager: where a user moving from the old program puts
  // their files, and finds their backups.
  void SetDataFolder(const std::string& folder);
  // How an import's change of the store is made: runner(name, change) calls change (which brings
  // the people into the store) as one step the user can undo, named name (GB18030, "导入 3 人"),
  // and saves the data file at once; it returns false when the save failed, having told the user.
  // Without a runner the change is made directly.
  using ChangeRunner = std::function<bool(const std::string& stepName, const std::function<void()>& change)>;
  void SetChangeRunner(ChangeRunner runner);

  QSpinBox* DaysBox() const { return days_; }
  QCheckBox* RemindBox() const { return remind_; }
  // The reminder window; null until it was first needed.
  BirthdayReminder* Reminder() const { return reminder_; }
  // The preview of a CSV import while it is open, null otherwise.
  CsvMappingDialog* CsvPreview() const { return csvPreview_; }

  enum class ExportFormat { Csv, Xlsx, VCard };
  // The commands behind the buttons of "导入导出".
  void ImportVCard();
  void ImportCsv();
  void Export(ExportFormat format);

 private:
  void SaveDays(int days);
  void SaveEnabled(bool enabled);
  QWidget* BuildExchangeGroup();
  QWidget* BuildDataFolderGroup();
  // Runs a command, showing its error instead of letting it escape into the event loop.
  void Guarded(const std::function<void()>& command);
  // The folder of a file the user chose, where the next file dialog starts.
  void Remember(const std::string& path);
  // The people read brought into the store (through the change runner), then the counts told.
  // expected: the counts beforehand (CountImport), with what the reader counted.
  void ImportPeople(const exchange::PeopleSource& people, const exchange::ImportSummary& expected);

  platform::IniFile options_;
  platform::Dialogs& dialogs_;
  std::unique_ptr<platform::StatusProgress> progress_;  // the page's own status line
  QSpinBox* days_ = nullptr;
  QCheckBox* remind_ = nullptr;
  BirthdayReminder* reminder_ = nullptr;
  bool reminded_ = false;

  data::RecordStore* store_ = nullptr;
  std::function<std::vector<std::string>()> workingList_;
  ChangeRunner changeRunner_;
  QRadioButton* exportWorkingList_ = nullptr;
  QRadioButton* exportAll_ = nullptr;
  CsvMappingDialog* csvPreview_ = nullptr;
  std::string lastFolder_;
  std::string dataFolder_;
  QLabel* dataFolderLabel_ = nullptr;
};

}  // namespace tools
