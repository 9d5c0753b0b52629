#include "toolspage.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

#include "birthdayreminder.h"
#include "birthdays.h"
#include "dialogs.h"
#include "gbtext.h"

namespace tools {

using publicfunction::QStr;

ToolsPage::ToolsPage(std::string optionsPath, platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), options_(std::move(optionsPath)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ToolsPage"));
  auto* group = new QGroupBox(QStr(u8"生日提醒"), this);
  days_ = new QSpinBox(group);
  days_->setObjectName(QStringLiteral("ReminderDays"));
  days_->setRange(0, reminders::kMaxDays);
  days_->setValue(reminders::kDefaultDays);
  days_->setSuffix(QStr(u8" 天"));
  remind_ = new QCheckBox(QStr(u8"启动时提醒生日"), group);
  remind_->setObjectName(QStringLiteral("RemindAtStart"));
  remind_->setChecked(true);
  auto* form = new QFormLayout(group);
  form->addRow(QStr(u8"提醒天数"), days_);
  form->addRow(remind_);
  auto* page = new QVBoxLayout(this);
  page->addWidget(group);
  page->addStretch();
  // The options belong to whoever got past the password.
  setEnabled(false);

  connect(days_, &QSpinBox::valueChanged, this, &ToolsPage::SaveDays);
  connect(remind_, &QCheckBox::toggled, this, &ToolsPage::SaveEnabled);
}

void ToolsPage::GateOpened(data::RecordStore& store) {
  {
    const QSignalBlocker blockDays(days_);
    const QSignalBlocker blockRemind(remind_);
    days_->setValue(reminders::ReadReminderDays(options_));
    remind_->setChecked(reminders::ReadReminderEnabled(options_));
  }
  setEnabled(true);
  if (reminded_) return;
  reminded_ = true;
  if (!remind_->isChecked()) return;
  auto due = reminders::DueBirthdays(store, QDate::currentDate(), days_->value());
  if (due.empty()) return;
  if (!reminder_) reminder_ = new BirthdayReminder(store, dialogs_, this);
  reminder_->SetReminders(std::move(due));
  // At start-up the gate opens while the main window is being shown: shown at once, the reminder
  // would end up beneath it. Once the main window is up, it goes on top of it.
  QMetaObject::invokeMethod(
      reminder_,
      [reminder = reminder_] {
        reminder->show();
        reminder->raise();
      },
      Qt::QueuedConnection);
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

}  // namespace tools
