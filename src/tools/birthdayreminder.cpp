#include "birthdayreminder.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <exception>

#include "dialogs.h"
#include "gbtext.h"
#include "recordstore.h"

namespace tools {

using publicfunction::QStr;
using publicfunction::ToQString;

BirthdayReminder::BirthdayReminder(data::RecordStore& store, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Tool), store_(store), dialogs_(dialogs) {
  setObjectName(QStringLiteral("BirthdayReminder"));
  setWindowTitle(QStr(u8"生日提醒"));
  setModal(false);
  // It appears beside the records, which keep the keyboard: the user goes on where they were.
  setAttribute(Qt::WA_ShowWithoutActivating);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ReminderList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(list_);
  resize(280, 180);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { RowClicked(list_->row(item)); });
}

void BirthdayReminder::SetReminders(std::vector<reminders::BirthdayReminder> due) {
  due_ = std::move(due);
  list_->clear();
  for (const reminders::BirthdayReminder& reminder : due_) list_->addItem(ToQString(reminders::ReminderText(reminder)));
}

void BirthdayReminder::RowClicked(int index) {
  if (index < 0 || static_cast<size_t>(index) >= due_.size()) return;
  // The store may have changed since the list was made: a row that is gone is not followed.
  const reminders::BirthdayReminder& reminder = due_[static_cast<size_t>(index)];
  try {
    if (static_cast<int>(reminder.row) < store_.RecordCount()) store_.SetRecNo(static_cast<int>(reminder.row) + 1);
  } catch (const std::exception& e) {
    // Moving posts a pending edit, which can fail; no error may reach the event loop.
    dialogs_.ShowError(e.what());
  }
}

}  // namespace tools
