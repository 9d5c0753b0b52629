#include "birthdays.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <optional>

#include "contactschema.h"
#include "gbtext.h"
#include "inifile.h"
#include "inparts.h"
#include "programfiles.h"
#include "recordstore.h"

namespace reminders {

using publicfunction::Gb;

namespace {

QDate InYear(const QDate& birth, int year) {
  const int day = (birth.month() == 2 && birth.day() == 29 && !QDate::isLeapYear(year)) ? 28 : birth.day();
  return QDate(year, birth.month(), day);
}

// The day a birth date field holds: read from the stored value for a date field, from its text
// for any other (a foreign file may keep dates as text).
QDate BirthDateAt(const data::RecordStore& store, size_t row, size_t field, bool isDate) {
  if (!isDate) return ParseBirthDate(store.TextAt(row, field));
  const std::optional<data::CalendarDay> day = store.CalendarDayAt(row, field);
  // A year before 1 does not read back from the text as a date.
  if (!day || day->year < 1 || day->year > std::numeric_limits<int>::max()) return {};
  return QDate(static_cast<int>(day->year), day->month, day->day);
}

// Which month and day of birth can fall within the coming days: a quick look at a record's
// stored date rules out almost all of a large store before any date arithmetic.
class CandidateDays {
 public:
  CandidateDays(const QDate& today, int days) {
    for (int i = 0; i <= std::min(days, 366); ++i) {
      const QDate d = today.addDays(i);
      can_[d.month()][d.day()] = true;
    }
    can_[2][29] = true;  // in years without it, 29 February falls on the 28th: always looked at
  }
  bool Can(int month, int day) const { return month >= 1 && month <= 12 && day >= 1 && day <= 31 && can_[month][day]; }

 private:
  bool can_[13][32] = {};
};

void Collect(const data::RecordStore& store, size_t row, size_t field, bool isDate, size_t nameField, Whose whose,
             const QDate& today, int days, const CandidateDays& candidates, std::vector<BirthdayReminder>& out) {
  if (isDate) {
    const std::optional<data::CalendarDay> day = store.CalendarDayAt(row, field);
    if (!day || !candidates.Can(day->month, day->day)) return;
  }
  const QDate birth = BirthDateAt(store, row, field, isDate);
  if (!birth.isValid()) return;
  const QDate next = NextBirthday(birth, today);
  const qint64 left = today.daysTo(next);
  if (left > days) return;
  out.push_back({row, store.TextAt(row, nameField), whose, next, static_cast<int>(left)});
}

}  // namespace

QDate NextBirthday(const QDate& birth, const QDate& today) {
  const QDate thisYear = InYear(birth, today.year());
  return thisYear >= today ? thisYear : InYear(birth, today.year() + 1);
}

QDate ParseBirthDate(std::string_view text) {
  const QString whole = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  const QString datePart = whole.section(QLatin1Char(' '), 0, 0);
  const QStringList parts = datePart.split(datePart.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
  if (parts.size() != 3) return {};
  bool okY = false, okM = false, okD = false;
  const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
  if (!okY || !okM || !okD) return {};
  return QDate(y, m, d);  // invalid when the numbers make no date
}

std::vector<BirthdayReminder> DueBirthdays(const data::RecordStore& store, const QDate& today, int days) {
  std::vector<BirthdayReminder> out;
  const auto nameField = store.FindField(data::kFieldName);
  if (!nameField || !today.isValid() || days < 0) return out;
  const auto own = store.FindField(data::kFieldBirthDate);
  const auto spouse = store.FindField(data::kFieldSpouseBirthDate);
  const auto isDate = [&](const std::optional<size_t>& field) {
    const data::FieldType type = store.FieldDefs()[*field].type;
    return type == data::FieldType::DateTime || type == data::FieldType::Date;
  };
  const bool ownIsDate = own && isDate(own);
  const bool spouseIsDate = spouse && isDate(spouse);
  const CandidateDays candidates(today, days);
  // At a large store the records are read in parts side by side.
  out = publicfunction::InParts<BirthdayReminder>(
      static_cast<size_t>(store.RecordCount()), [&](size_t begin, size_t end, std::vector<BirthdayReminder>& part) {
        for (size_t row = begin; row < end; ++row) {
          if (own) Collect(store, row, *own, ownIsDate, *nameField, Whose::Self, today, days, candidates, part);
          if (spouse)
            Collect(store, row, *spouse, spouseIsDate, *nameField, Whose::Spouse, today, days, candidates, part);
        }
      });
  // Stable: a person's own birthday stays before the spouse's on the same day.
  std::stable_sort(out.begin(), out.end(), [](const BirthdayReminder& a, const BirthdayReminder& b) {
    if (a.daysLeft != b.daysLeft) return a.daysLeft < b.daysLeft;
    return a.name < b.name;
  });
  return out;
}

std::string ReminderText(const BirthdayReminder& reminder) {
  std::string text = reminder.name + "  " + reminder.date.toString(QStringLiteral("MM-dd")).toStdString();
  if (reminder.whose == Whose::Spouse) text += Gb(u8" (配偶)");
  text += "  ";
  text += reminder.daysLeft == 0 ? Gb(u8"今天") : Gb(u8"还有 ") + std::to_string(reminder.daysLeft) + Gb(u8" 天");
  return text;
}

const std::string& DaysKey() {
  static const std::string key = Gb(u8"生日提醒天数");
  return key;
}

const std::string& EnabledKey() {
  static const std::string key = Gb(u8"生日提醒");
  return key;
}

int ReadReminderDays(const platform::IniFile& options) {
  bool ok = false;
  const int days =
      QString::fromStdString(options.ReadString(data::kOptionsSection, DaysKey(), "")).toInt(&ok);
  return ok ? std::clamp(days, 0, kMaxDays) : kDefaultDays;
}

void WriteReminderDays(const platform::IniFile& options, int days) {
  options.WriteString(data::kOptionsSection, DaysKey(), std::to_string(std::clamp(days, 0, kMaxDays)));
}

bool ReadReminderEnabled(const platform::IniFile& options) {
  return options.ReadString(data::kOptionsSection, EnabledKey(), "1") != "0";
}

void WriteReminderEnabled(const platform::IniFile& options, bool enabled) {
  options.WriteString(data::kOptionsSection, EnabledKey(), enabled ? "1" : "0");
}

}  // namespace reminders
