// Whose birthday comes within the next days, counted from a fixed today so every case holds on
// any day the tests run; and the two options in the options file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "birthdays.h"
#include "contactschema.h"
#include "inifile.h"
#include "programfiles.h"
#include "recordstore.h"
#include "testsupport.h"

using testsupport::Gb;

namespace {

// One contact to store: the name, the person's own birth date and the spouse's birth date, all as
// text.
struct Person {
  std::string name;
  std::string birth;   // "" for unset
  std::string spouse;  // "" for unset
};

// Gives the store the contact fields, then appends and posts one record per person. A date is set
// only when its text is non-empty, so an empty date leaves the field unset rather than holding
// empty text.
void Fill(data::RecordStore& store, const std::vector<Person>& people) {
  data::CreateContactStore(store);
  for (const Person& person : people) {
    store.Append();
    store.FieldByName(data::kFieldName).SetAsString(person.name);
    if (!person.birth.empty()) store.FieldByName(data::kFieldBirthDate).SetAsString(person.birth);
    if (!person.spouse.empty()) store.FieldByName(data::kFieldSpouseBirthDate).SetAsString(person.spouse);
    store.Post();
  }
}

// Today is fixed in each case, so the outcome never depends on the day the tests run; expectedDate
// is checked only when expectedLeft is not -1.
struct DueCase {
  const char* what;
  QDate today;
  const char* birth;
  int days;
  int expectedLeft;  // -1: not due
  QDate expectedDate;
};

// Lets GoogleTest print a failing parameter by its description instead of dumping the struct's
// bytes.
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.what; }

class NextBirthdayCases : public ::testing::TestWithParam<DueCase> {};

TEST_P(NextBirthdayCases, FallsOnTheRightDayAndIsDueOnlyWithinTheDays) {
  const DueCase& c = GetParam();
  data::RecordStore store;
  Fill(store, {{Gb(u8"张三"), c.birth, ""}});
  const auto due = reminders::DueBirthdays(store, c.today, c.days);
  // A case with expectedLeft below zero only checks that nothing is listed.
  if (c.expectedLeft < 0) {
    EXPECT_TRUE(due.empty()) << c.what;
    return;
  }
  ASSERT_EQ(due.size(), 1u) << c.what;
  EXPECT_EQ(due[0].daysLeft, c.expectedLeft) << c.what;
  EXPECT_EQ(due[0].date, c.expectedDate) << c.what;
  EXPECT_EQ(due[0].whose, reminders::Whose::Self) << c.what;
  EXPECT_EQ(due[0].name, Gb(u8"张三")) << c.what;
}

// Worked cases: 28 Dec 2026 to 2 Jan 2027 is 5 days. A 29 Feb birthday falls on 28 Feb in a common
// year (25 to 28 Feb 2026 is 3 days) and is not due again from 1 Mar. 30 Dec 2027 to 29 Feb 2028
// is 1 + 31 + 29 = 61 days. A birthday one day back is 364 days away.
INSTANTIATE_TEST_SUITE_P(
    Birthdays, NextBirthdayCases,
    ::testing::Values(
        DueCase{"over the year end", QDate(2026, 12, 28), "1980-01-02", 7, 5, QDate(2027, 1, 2)},
        DueCase{"the day itself", QDate(2026, 6, 15), "1990-06-15", 7, 0, QDate(2026, 6, 15)},
        DueCase{"today only, on the day", QDate(2026, 6, 15), "1990-06-15", 0, 0, QDate(2026, 6, 15)},
        DueCase{"today only, tomorrow is not", QDate(2026, 6, 15), "1990-06-16", 0, -1, {}},
        DueCase{"yesterday is a year away", QDate(2026, 6, 15), "1990-06-14", 7, -1, {}},
        DueCase{"the last day counted", QDate(2026, 6, 15), "1990-06-22", 7, 7, QDate(2026, 6, 22)},
        DueCase{"one day past the last", QDate(2026, 6, 15), "1990-06-23", 7, -1, {}},
        DueCase{"a whole year ahead", QDate(2026, 6, 15), "1990-06-14", 366, 364, QDate(2027, 6, 14)},
        DueCase{"29 Feb on 28 Feb in a common year", QDate(2026, 2, 25), "1988-02-29", 7, 3, QDate(2026, 2, 28)},
        DueCase{"29 Feb on 29 Feb in a leap year", QDate(2028, 2, 25), "1988-02-29", 7, 4, QDate(2028, 2, 29)},
        DueCase{"29 Feb passed on 28 Feb, not due on 1 Mar", QDate(2026, 3, 1), "1988-02-29", 7, -1, {}},
        DueCase{"29 Feb in next year's leap day", QDate(2027, 12, 30), "1988-02-29", 366, 61, QDate(2028, 2, 29)},
        DueCase{"slashes and a time", QDate(2026, 6, 15), "1990/6/17 08:30", 7, 2, QDate(2026, 6, 17)},
        DueCase{"unset", QDate(2026, 6, 15), "", 366, -1, {}}));

TEST(DueBirthdays, SpouseBirthdaysCountAndTheListIsByDaysThenName) {
  data::RecordStore store;
  const QDate today(2026, 6, 15);
  // The store keeps its records by name: 李四 (row 0), 王五 (row 1), 张三 (row 2).
  Fill(store, {{Gb(u8"张三"), "1980-06-17", "1982-06-15"},
               {Gb(u8"李四"), "", "1979-06-17"},
               {Gb(u8"王五"), "1970-01-01", ""}});
  // Moves the cursor off the first row, so the last check can show that DueBirthdays leaves it
  // where it was.
  store.SetRecNo(2);
  // The 1 Jan date is far off. The spouse date that is today comes first, and the two dates two
  // days away tie and are ordered by name.
  const auto due = reminders::DueBirthdays(store, today, 7);
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[0].name, Gb(u8"张三"));
  EXPECT_EQ(due[0].whose, reminders::Whose::Spouse);
  EXPECT_EQ(due[0].daysLeft, 0);
  EXPECT_EQ(due[0].row, 2u);
  // Same day: by name bytes (GB18030 order: 李 before 张).
  EXPECT_EQ(due[1].name, Gb(u8"李四"));
  EXPECT_EQ(due[1].whose, reminders::Whose::Spouse);
  EXPECT_EQ(due[1].row, 0u);
  EXPECT_EQ(due[2].name, Gb(u8"张三"));
  EXPECT_EQ(due[2].whose, reminders::Whose::Self);
  EXPECT_EQ(due[2].daysLeft, 2);
  EXPECT_EQ(store.RecNo(), 2) << "reading the birthdays moved the cursor";

  // The text joins the name, the month and day, a spouse mark for a spouse's date, and either a
  // today part or the days left.
  EXPECT_EQ(reminders::ReminderText(due[0]), Gb(u8"张三  06-15 (配偶)  今天"));
  EXPECT_EQ(reminders::ReminderText(due[2]), Gb(u8"张三  06-17  还有 2 天"));
}

// An empty store lists nothing even over a whole year, and a negative span lists nothing even for
// a birthday that is today.
TEST(DueBirthdays, AnEmptyStoreOrNegativeDaysRemindOfNothing) {
  data::RecordStore store;
  data::CreateContactStore(store);
  EXPECT_TRUE(reminders::DueBirthdays(store, QDate(2026, 6, 15), 366).empty());
  Fill(store, {{Gb(u8"张三"), "1980-06-15", ""}});
  EXPECT_TRUE(reminders::DueBirthdays(store, QDate(2026, 6, 15), -1).empty());
}

// Each Options() call opens the file anew, so a read after a write sees what that write left on
// disk.
class ReminderOptions : public ::testing::Test {
 protected:
  platform::IniFile Options() const { return platform::IniFile(dir_.File(data::kOptionsFileName)); }
  void Write(const std::string& bytes) const { testsupport::WriteBytes(dir_.File(data::kOptionsFileName), bytes); }
  testsupport::TempDir dir_;
};

TEST_F(ReminderOptions, DaysDefaultToSevenAndStayWithinBounds) {
  struct Case {
    const char* stored;  // nullptr: no file
    int expected;
  };
  // A missing file, text that is no number and empty text all give the default 7; numbers are
  // clamped to 0..366.
  for (const Case& c : {Case{nullptr, 7}, Case{"0", 0}, Case{"40", 40}, Case{"366", 366}, Case{"367", 366},
                        Case{"-3", 0}, Case{"abc", 7}, Case{"", 7}}) {
    // All rounds share one directory, so each round either writes its own file or removes the file
    // the last round wrote.
    if (c.stored)
      Write(Gb(u8"[选项]\r\n生日提醒天数=") + c.stored + "\r\n");
    else
      std::remove(dir_.File(data::kOptionsFileName).c_str());
    EXPECT_EQ(reminders::ReadReminderDays(Options()), c.expected) << (c.stored ? c.stored : "no file");
  }
}

// With no key present the reminder is on. Writes add their keys after the lines already there and
// keep those lines. A day count of 1000 is stored as 366, so the clamping happens when writing.
TEST_F(ReminderOptions, WrittenValuesReadBackBesideTheOtherOptions) {
  Write(Gb(u8"[选项]\r\n当前姓名=张三\r\n"));
  EXPECT_TRUE(reminders::ReadReminderEnabled(Options()));
  reminders::WriteReminderDays(Options(), 40);
  reminders::WriteReminderEnabled(Options(), false);
  EXPECT_EQ(reminders::ReadReminderDays(Options()), 40);
  EXPECT_FALSE(reminders::ReadReminderEnabled(Options()));
  reminders::WriteReminderDays(Options(), 1000);
  EXPECT_EQ(reminders::ReadReminderDays(Options()), 366);
  reminders::WriteReminderEnabled(Options(), true);
  EXPECT_TRUE(reminders::ReadReminderEnabled(Options()));
  EXPECT_EQ(testsupport::ReadBytes(dir_.File(data::kOptionsFileName)),
            Gb(u8"[选项]\r\n当前姓名=张三\r\n生日提醒天数=366\r\n生日提醒=1\r\n"));
}

}  // namespace

// Dates are read from the stored values without building their text; whatever the dates, the
// reminder must list what reading every date's text lists: the year's end, 29 February in leap
// and other years, the whole year ahead, the day itself.
TEST(DueBirthdays, ReadingStoredDatesListsWhatReadingTheirTextLists) {
  data::RecordStore store;
  std::vector<Person> people;
  // A fixed seed makes every run draw the same 3000 people.
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 3000; ++i) {
    char birth[32], spouse[32];
    // Days stop at 28, so every drawn date exists in every month.
    std::snprintf(birth, sizeof birth, "%04u-%02u-%02u", 1930 + next() % 90, 1 + next() % 12, 1 + next() % 28);
    // Years of the form 1932 + 4k are leap years, and days 27 to 29 put the spouse dates around 29
    // Feb, with a time after the date.
    std::snprintf(spouse, sizeof spouse, "%04u-02-%02u 10:30:00", 1932 + 4 * (next() % 22), 27 + next() % 3);  // leap years
    // Every seventh person has no own date and every fifth has no spouse date, so unset fields are
    // mixed in.
    people.push_back({"p" + std::to_string(i), i % 7 == 0 ? "" : birth, i % 5 == 0 ? "" : spouse});
  }
  // These fixed dates make sure each case below lists someone: a leap day, 31 Dec, new year's day
  // and 15 Jun.
  people.push_back({"leap", "2000-02-29", "1996-12-31"});
  people.push_back({"newyear", "1999-01-01", ""});
  people.push_back({"midsummer", "1988-06-15", ""});
  Fill(store, people);

  const struct {
    QDate today;
    int days;
  } cases[] = {{QDate(2026, 12, 28), 7}, {QDate(2027, 2, 25), 7},  {QDate(2028, 2, 25), 7},
               {QDate(2026, 6, 15), 0},  {QDate(2026, 3, 1), 366}, {QDate(2028, 2, 29), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " +" + std::to_string(c.days));
    std::vector<std::pair<size_t, int>> expected;  // row and days left, own before spouse
    // The expected list reads each date's text through ParseBirthDate and NextBirthday, one record
    // at a time.
    for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) {
      for (const std::string& field : {data::kFieldBirthDate, data::kFieldSpouseBirthDate}) {
        const QDate birth = reminders::ParseBirthDate(store.TextAt(row, *store.FindField(field)));
        if (!birth.isValid()) continue;
        const qint64 left = c.today.daysTo(reminders::NextBirthday(birth, c.today));
        if (left <= c.days) expected.emplace_back(row, static_cast<int>(left));
      }
    }
    std::vector<std::pair<size_t, int>> listed;
    for (const auto& due : reminders::DueBirthdays(store, c.today, c.days)) listed.emplace_back(due.row, due.daysLeft);
    // Both lists are sorted because DueBirthdays orders its entries by days left and then name,
    // while the expected list is built by row.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    // Without this check, both lists being empty would let the comparison pass.
    EXPECT_FALSE(listed.empty());
  }
}
