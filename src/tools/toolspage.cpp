/*
 * A settings page with four kinds of controls: birthday-reminder options, import and export
 * commands, the data folder, and optionally undo/redo buttons added by AddRecordHistory. The page
 * stays disabled until GateOpened hands it the store. Each command returns early while store_ is
 * null, and runs its work through Guarded, so an exception becomes an error dialog. An import
 * reads a file, counts what it would change, and lets the user confirm, through a question for
 * vCard or CsvMappingDialog for CSV. ImportPeople then applies it, through changeRunner_ when one
 * is set. An export takes the working list's records or all records and writes the chosen format.
 * Every file dialog starts in lastFolder_.
 */
#include "toolspage.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <functional>

#include "birthdayreminder.h"
#include "birthdays.h"
#include "csv.h"
#include "csvmappingdialog.h"
#include "dialogs.h"
#include "filesystem.h"
#include "firstexposure.h"
#include "gbtext.h"
#include "statusprogress.h"
#include "people.h"
#include "publicfunction.h"
#include "recordstore.h"
#include "vcard.h"
#include "xlsx.h"

namespace tools {

using publicfunction::Gb;
using publicfunction::QStr;

namespace {

// Names are plain ASCII, so they are read as Latin-1.
QPushButton* CommandButton(const char8_t* caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QStr(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

ToolsPage::ToolsPage(std::string optionsPath, platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), options_(std::move(optionsPath)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ToolsPage"));
  auto* group = new QGroupBox(QStr(u8"生日提醒"), this);
  days_ = new QSpinBox(group);
  days_->setObjectName(QStringLiteral("ReminderDays"));
  days_->setRange(0, reminders::kMaxDays);
  // These defaults show only until GateOpened loads the saved values.
  days_->setValue(reminders::kDefaultDays);
  days_->setSuffix(QStr(u8" 天"));
  remind_ = new QCheckBox(QStr(u8"启动时提醒生日"), group);
  remind_->setObjectName(QStringLiteral("RemindAtStart"));
  remind_->setChecked(true);
  auto* form = new QFormLayout(group);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);  // a number of days, not a page-wide box
  form->addRow(QStr(u8"提醒天数"), days_);
  form->addRow(remind_);
  auto* page = new QVBoxLayout(this);
  page->addWidget(group);
  page->addWidget(BuildExchangeGroup());
  page->addWidget(BuildDataFolderGroup());
  page->addStretch();
  // Importing or exporting a large store takes a while: how far it has come shows at the bottom.
  auto* status = new QWidget(this);
  auto* statusLine = new QHBoxLayout(status);
  statusLine->setContentsMargins(0, 0, 0, 0);
  // Each long step keeps the result of progress_->Show in a local for just the block that does the
  // work.
  progress_ = std::make_unique<platform::StatusProgress>(status);
  page->addWidget(status);
  // The options belong to whoever got past the password.
  setEnabled(false);

  // Connected after the defaults are set, so building the page writes nothing. GateOpened blocks
  // these signals while loading, so reading the options does not write them straight back.
  connect(days_, &QSpinBox::valueChanged, this, &ToolsPage::SaveDays);
  connect(remind_, &QCheckBox::toggled, this, &ToolsPage::SaveEnabled);
}

QWidget* ToolsPage::BuildDataFolderGroup() {
  auto* group = new QGroupBox(QStr(u8"数据文件夹"), this);
  group->setObjectName(QStringLiteral("DataFolder"));
  dataFolderLabel_ = new QLabel(group);
  dataFolderLabel_->setObjectName(QStringLiteral("DataFolderPath"));
  dataFolderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* open = CommandButton(u8"打开数据文件夹", "OpenDataFolder", group);
  auto* row = new QHBoxLayout(group);
  row->addWidget(dataFolderLabel_, 1);
  row->addWidget(open);
  connect(open, &QPushButton::clicked, this, [this] {
    // dataFolder_ stays empty until SetDataFolder is called, and until then the button does
    // nothing.
    if (!dataFolder_.empty()) dialogs_.ShellOpen(dataFolder_);
  });
  return group;
}

void ToolsPage::SetDataFolder(const std::string& folder) {
  dataFolder_ = folder;
  // Shown without the one separator the program keeps at its end (only one: a byte 0x5C before
  // it may be the second byte of a character).
  if (dataFolder_.size() > 1 && (dataFolder_.back() == '/' || dataFolder_.back() == '\\')) dataFolder_.pop_back();
  dataFolderLabel_->setText(QDir::toNativeSeparators(publicfunction::ToQString(dataFolder_)));
}

QWidget* ToolsPage::BuildExchangeGroup() {
  auto* group = new QGroupBox(QStr(u8"导入导出"), this);
  group->setObjectName(QStringLiteral("Exchange"));
  auto* importVCard = CommandButton(u8"导入 vCard...", "ImportVCard", group);
  auto* importCsv = CommandButton(u8"导入 CSV...", "ImportCsv", group);
  exportWorkingList_ = new QRadioButton(QStr(u8"当前列表中的人"), group);
  exportWorkingList_->setObjectName(QStringLiteral("ExportWorkingList"));
  exportAll_ = new QRadioButton(QStr(u8"全部记录"), group);
  exportAll_->setObjectName(QStringLiteral("ExportAll"));
  exportAll_->setChecked(true);
  auto* exportCsv = CommandButton(u8"导出 CSV...", "ExportCsv", group);
  auto* exportXlsx = CommandButton(u8"导出 Excel...", "ExportXlsx", group);
  auto* exportVCard = CommandButton(u8"导出 vCard...", "ExportVCard", group);

  // Each row is a margin-free holder with a trailing stretch, so its widgets keep their natural
  // width and sit at the left.
  const auto row = [group](std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget(group);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    layout->addStretch();
    return holder;
  };
  auto* form = new QFormLayout(group);
  form->addRow(QStr(u8"从手机或表格导入"), row({importVCard, importCsv}));
  form->addRow(QStr(u8"导出"), row({exportWorkingList_, exportAll_}));
  // The empty label places the three export buttons under the choice of which records to export.
  form->addRow(QString(), row({exportCsv, exportXlsx, exportVCard}));

  connect(importVCard, &QPushButton::clicked, this, &ToolsPage::ImportVCard);
  connect(importCsv, &QPushButton::clicked, this, &ToolsPage::ImportCsv);
  connect(exportCsv, &QPushButton::clicked, this, [this] { Export(ExportFormat::Csv); });
  connect(exportXlsx, &QPushButton::clicked, this, [this] { Export(ExportFormat::Xlsx); });
  connect(exportVCard, &QPushButton::clicked, this, [this] { Export(ExportFormat::VCard); });
  return group;
}

void ToolsPage::SetWorkingList(std::function<std::vector<std::string>()> workingList) {
  // May never be set. Export then treats the working list as empty.
  workingList_ = std::move(workingList);
}

// The runner returns false when the change did not go ahead and it has already told the user.
void ToolsPage::SetChangeRunner(ChangeRunner runner) { changeRunner_ = std::move(runner); }

ToolsPage::~ToolsPage() = default;

// Runs on every opening of the gate and reloads both options each time. The reminder, however, is
// only considered on the first call.
void ToolsPage::GateOpened(data::RecordStore& store) {
  store_ = &store;
  {
    const QSignalBlocker blockDays(days_);
    const QSignalBlocker blockRemind(remind_);
    days_->setValue(reminders::ReadReminderDays(options_));
    remind_->setChecked(reminders::ReadReminderEnabled(options_));
  }
  setEnabled(true);
  if (reminded_) return;
  // Set before the enabled check: if reminders are off at the first opening, switching them on
  // later does not bring a reminder until the page is created again.
  reminded_ = true;
  if (!remind_->isChecked()) return;
  // At start-up the gate opens while the main window is being shown: shown at once, the reminder
  // would end up beneath it. Once the main window is on the screen and drawn, the birthdays are
  // looked up (at a million contacts that takes a moment the window need not wait for) and the
  // reminder goes on top of it.
  platform::WhenFirstExposed(
      window(), this,
      [this, &store] {
        // Uses the days shown when the window is first exposed, which is the value just read
        // unless the user has already changed it.
        auto due = reminders::DueBirthdays(store, QDate::currentDate(), days_->value());
        if (due.empty()) return;
        // Created once and then reused. Later calls only replace its list. The page is its Qt
        // parent.
        if (!reminder_) reminder_ = new BirthdayReminder(store, dialogs_, this);
        reminder_->SetReminders(std::move(due));
        reminder_->show();
        reminder_->raise();
      });
}

void ToolsPage::SaveDays(int days) {
  try {
    reminders::WriteReminderDays(options_, days);
  } catch (const std::exception& e) {
    dialogs_.ShowError(e.what());
  }
}

void ToolsPage::SaveEnabled(bool enabled) {
  try {
    reminders::WriteReminderEnabled(options_, enabled);
  } catch (const std::exception& e) {
    dialogs_.ShowError(e.what());
  }
}

void ToolsPage::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    dialogs_.ShowError(e.what());
  }
}

void ToolsPage::Remember(const std::string& path) {
  // lastFolder_ becomes path with FileNameOfPath's part removed from its end. The next open or
  // save dialog starts there.
  lastFolder_ = path.substr(0, path.size() - publicfunction::FileNameOfPath(path).size());
}

namespace {

const std::string& AllFiles() {
  // The leading ";;" lets this be appended as a second filter after each format's own.
  static const std::string filter = Gb(u8";;所有文件 (*)");
  return filter;
}

// What the reader found wrong with the file goes with the counts of the import.
exchange::ImportSummary WithReadCounts(exchange::ImportSummary summary, const exchange::ImportSummary& read) {
  // The import's own counts do not include what the reader found wrong in the file, so those two
  // counts are copied from expected.
  summary.damagedCards = read.damagedCards;
  summary.incompleteCards = read.incompleteCards;
  return summary;
}

}  // namespace

void ToolsPage::ImportPeople(const exchange::PeopleSource& people, const exchange::ImportSummary& expected) {
  // Nothing to add: no step to undo, nothing to save.
  if (expected.Changed() == 0) {
    dialogs_.ShowMessage(exchange::SummaryText(expected));
    return;
  }
  exchange::ImportSummary summary;
  // Captures summary by reference. The message below is reached only after change has run, either
  // directly or through the runner.
  const std::function<void()> change = [&] {
    const auto shown = progress_->Show(QStr(u8"正在导入"));
    summary = WithReadCounts(exchange::ImportPeople(*store_, people), expected);
  };
  if (changeRunner_) {
    // The step's name, for example "导入 3 人" when three people change.
    const std::string name = Gb(u8"导入 ") + std::to_string(expected.Changed()) + Gb(u8" 人");
    if (!changeRunner_(name, change)) return;  // the runner has told the user
  } else {
    change();
  }
  dialogs_.ShowMessage(exchange::SummaryText(summary));
}

void ToolsPage::ImportVCard() {
  if (!store_) return;
  const auto chosen =
      dialogs_.OpenFileName({lastFolder_, "", "vcf", Gb(u8"vCard 名片 (*.vcf *.vcard)") + AllFiles()});
  if (!chosen) return;
  Remember(*chosen);
  Guarded([&] {
    exchange::VCards cards;
    exchange::ImportSummary expected;
    {
      // The block closes before the confirmation, so the progress display is gone while the user
      // is asked.
      const auto shown = progress_->Show(QStr(u8"正在读取"));
      // Stores any pending edit first, so the counts are made against the record as typed.
      store_->CheckBrowseMode();
      cards = exchange::ReadVCardFile(*chosen);
      expected = exchange::CountImport(*store_, cards.people);
      expected.damagedCards = cards.damaged;
      expected.incompleteCards = cards.incomplete;
    }
    // The user sees what the file would do before it does it, as with a CSV file.
    if (!dialogs_.ConfirmOkCancel(Gb(u8"文件 \"") + *chosen + Gb(u8"\" 中有 ") + std::to_string(cards.people.size()) +
                                  Gb(u8" 张名片。导入后") + exchange::PreviewText(expected) + Gb(u8"。\r\n是否导入?")))
      return;
    // expected carries the damaged and incomplete card counts into the final message through
    // WithReadCounts.
    ImportPeople(exchange::PeopleList(cards.people), expected);
  });
}

void ToolsPage::ImportCsv() {
  if (!store_) return;
  const auto chosen =
      dialogs_.OpenFileName({lastFolder_, "", "csv", Gb(u8"CSV 文件 (*.csv *.txt)") + AllFiles()});
  if (!chosen) return;
  Remember(*chosen);
  Guarded([&] {
    const exchange::CsvTable table = exchange::ReadCsvFile(*chosen);
    if (table.rows.empty()) {
      dialogs_.ShowMessage(Gb(u8"文件 \"") + *chosen + Gb(u8"\" 中没有联系人"));
      return;
    }
    store_->CheckBrowseMode();
    // The counts under the mapping shown, told again whenever the user changes it.
    const auto count = [&](const exchange::ColumnMapping& mapping) {
      return exchange::PreviewText(exchange::CountImport(*store_, exchange::CsvPeople(table, mapping)));
    };
    // The guessed mapping is only the starting point. count runs CountImport again each time the
    // user changes a box.
    CsvMappingDialog preview(table, exchange::GuessMapping(table.header), this, count);
    // Points at this stack dialog only while exec runs, and is cleared right after, so outside
    // this window it is null.
    csvPreview_ = &preview;
    const int answer = preview.exec();
    csvPreview_ = nullptr;
    if (answer != QDialog::Accepted) return;
    const exchange::ColumnMapping mapping = preview.Mapping();
    const exchange::CsvPeople people(table, mapping);
    // Counts again under the accepted mapping, because the dialog keeps only the text of its
    // counts and ImportPeople needs a summary.
    ImportPeople(people, exchange::CountImport(*store_, people));
  });
}

void ToolsPage::Export(ExportFormat format) {
  if (!store_) return;
  Guarded([&] {
    // Typed text not yet stored goes out with the record.
    store_->CheckBrowseMode();
    exchange::ExportSelection selection;
    if (exportWorkingList_->isChecked()) {
      const std::vector<std::string> names = workingList_ ? workingList_() : std::vector<std::string>();
      if (names.empty()) {
        dialogs_.ShowMessage(Gb(u8"当前列表中没有人"));
        return;
      }
      // missingNames counts names in the list that have no record. The final message reports them.
      selection = exchange::RowsOfNames(*store_, names);
    } else {
      selection = exchange::AllRows(*store_);
    }
    if (selection.rows.empty()) {
      dialogs_.ShowMessage(Gb(u8"没有可导出的记录"));
      return;
    }
    // Each format gets its own extension and filter. The default file name is "联系人." followed by
    // that extension.
    const char* extension = format == ExportFormat::Csv ? "csv" : format == ExportFormat::Xlsx ? "xlsx" : "vcf";
    const std::string filter = format == ExportFormat::Csv    ? Gb(u8"CSV 文件 (*.csv *.txt)")
                               : format == ExportFormat::Xlsx ? Gb(u8"Excel 工作簿 (*.xlsx)")
                                                              : Gb(u8"vCard 名片 (*.vcf *.vcard)");
    const auto chosen = dialogs_.SaveFileName({lastFolder_, Gb(u8"联系人.") + extension, extension, filter + AllFiles()});
    if (!chosen) return;
    Remember(*chosen);
    // Asked before the progress display is shown, so the question is never under the wait cursor.
    if (platform::FileExists(*chosen) && !dialogs_.AskYesNo(Gb(u8"文件已经存在,是否覆盖?"), Gb(u8"提示!"))) return;
    {
      // The wait cursor while the file is written; never over a question to the user.
      const auto shown = progress_->Show(QStr(u8"正在导出"));
      switch (format) {
        case ExportFormat::Csv:
          exchange::WriteCsvFile(*chosen, *store_, selection.rows);
          break;
        case ExportFormat::Xlsx:
          exchange::WriteXlsxFile(*chosen, *store_, selection.rows);
          break;
        case ExportFormat::VCard:
          exchange::WriteVCardFile(*chosen, *store_, selection.rows);
          break;
      }
    }
    std::string message = Gb(u8"已导出 ") + std::to_string(selection.rows.size()) + Gb(u8" 人到文件 \"") + *chosen + "\"";
    // Mentioned only when names from the working list had no record.
    if (selection.missingNames > 0)
      message += Gb(u8"; 列表中有 ") + std::to_string(selection.missingNames) + Gb(u8" 个名字没有记录, 未导出");
    dialogs_.ShowMessage(message);
  });
}

void ToolsPage::AddRecordHistory(QAction* undo, QAction* redo) {
  auto* group = new QGroupBox(QStr(u8"记录的修改"), this);
  group->setObjectName(QStringLiteral("RecordHistory"));
  auto* row = new QHBoxLayout(group);
  // One tool button for each action, showing that action's text, icon and enabled state.
  for (QAction* action : {undo, redo}) {
    auto* button = new QToolButton(group);
    button->setDefaultAction(action);
    // For example, an action named "Undo" gives a button named "UndoButton".
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    row->addWidget(button);
  }
  row->addStretch();
  // Below the imports, which make the steps most worth taking back.
  auto* page = static_cast<QVBoxLayout*>(layout());
  // The page's layout holds the reminder group, Exchange, the data folder, the stretch and the
  // status line. Exchange is at index 1, so the new group goes in at 2, just before the data
  // folder.
  page->insertWidget(page->indexOf(findChild<QGroupBox*>(QStringLiteral("Exchange"), Qt::FindDirectChildrenOnly)) + 1, group);
}

}  // namespace tools
