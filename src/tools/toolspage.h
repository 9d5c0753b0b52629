#pragma once
// The "工具" page: commands beyond the database and settings pages. For now the birthday
// reminder's options, kept in the options file, and the reminder itself.

#include <QWidget>
#include <string>

#include "inifile.h"

class QCheckBox;
class QSpinBox;

namespace data {
class RecordStore;
}
namespace platform {
class Dialogs;
}

namespace tools {

class BirthdayReminder;

class ToolsPage : public QWidget {
  Q_OBJECT

 public:
  // optionsPath: the options file; nothing is read from it before GateOpened.
  ToolsPage(std::string optionsPath, platform::Dialogs& dialogs, QWidget* parent = nullptr);

  // The database page has opened: the options are read and shown, the page can be used, and the
  // first time the coming birthdays are shown when the user wants them and there are any.
  void GateOpened(data::RecordStore& store);

  QSpinBox* DaysBox() const { return days_; }
  QCheckBox* RemindBox() const { return remind_; }
  // The reminder window; null until it was first needed.
  BirthdayReminder* Reminder() const { return reminder_; }

 private:
  void SaveDays(int days);
  void SaveEnabled(bool enabled);

  platform::IniFile options_;
  platform::Dialogs& dialogs_;
  QSpinBox* days_ = nullptr;
  QCheckBox* remind_ = nullptr;
  BirthdayReminder* reminder_ = nullptr;
  bool reminded_ = false;
};

}  // namespace tools
