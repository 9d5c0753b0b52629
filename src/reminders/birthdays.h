#pragma once
// Birthday reminders: whose birthday, or whose spouse's, comes within the next days, and the two
// options that say how far ahead to look and whether to remind at all. No window here.

#include <QDate>
#include <string>
#include <vector>

namespace data {
class RecordStore;
}
namespace platform {
class IniFile;
}

namespace reminders {

enum class Whose { Self, Spouse };

struct BirthdayReminder {
  size_t row = 0;    // 0-based row in the store
  std::string name;  // "姓名", GB18030
  Whose whose = Whose::Self;
  QDate date;        // the coming birthday itself
  int daysLeft = 0;  // 0: today
};

// The next birthday on or after today of someone born on birth. A 29 February birthday falls on
// 28 February in years without one.
QDate NextBirthday(const QDate& birth, const QDate& today);

// Reads a date-time field's text ("YYYY-MM-DD", "Y/M/D", a time after a space allowed); an
// invalid date for text that is empty or not a date.
QDate ParseBirthDate(std::string_view text);

// The birthdays (own and spouse's) within the next days (0: today only), by days left, then name.
// Reads by row: the store's cursor does not move.
std::vector<BirthdayReminder> DueBirthdays(const data::RecordStore& store, const QDate& today, int days);

// "张三  12-20 (配偶)  还有 3 天", "今天" on the day itself; GB18030.
std::string ReminderText(const BirthdayReminder& reminder);

// ---- options in "选项.ini", section "选项"
inline constexpr int kDefaultDays = 7;
inline constexpr int kMaxDays = 366;
const std::string& DaysKey();     // "生日提醒天数"
const std::string& EnabledKey();  // "生日提醒"

// Days ahead, default 7; values outside 0..366 are brought to the nearest bound.
int ReadReminderDays(const platform::IniFile& options);
void WriteReminderDays(const platform::IniFile& options, int days);
// On unless the file says 0.
bool ReadReminderEnabled(const platform::IniFile& options);
void WriteReminderEnabled(const platform::IniFile& options, bool enabled);

}  // namespace reminders
