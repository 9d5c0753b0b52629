#pragma once
// The small list of coming birthdays shown when the database page opens. It does not hold the
// user up: it stays beside the main window, and a click on a row makes that person current.

#include <QDialog>
#include <vector>

#include "birthdays.h"

class QListWidget;

namespace data {
class RecordStore;
}
namespace platform {
class Dialogs;
}

namespace tools {

class BirthdayReminder : public QDialog {
  Q_OBJECT

 public:
  BirthdayReminder(data::RecordStore& store, platform::Dialogs& dialogs, QWidget* parent);

  // Shows these reminders, replacing what was shown.
  void SetReminders(std::vector<reminders::BirthdayReminder> due);
  const std::vector<reminders::BirthdayReminder>& Reminders() const { return due_; }

  QListWidget* List() const { return list_; }

 private:
  void RowClicked(int index);

  data::RecordStore& store_;
  platform::Dialogs& dialogs_;
  QListWidget* list_ = nullptr;
  std::vector<reminders::BirthdayReminder> due_;
};

}  // namespace tools
