// The birthday reminder as the user meets it: shown when the database page opens with the
// birthdays within the days set on the "工具" page, a click makes that person current, and the
// options chosen there hold at the next start.

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include "birthdayreminder.h"
#include "contactschema.h"
#include "dbcontrols.h"
#include "gbtext.h"
#include "inifile.h"
#include "programfiles.h"
#include "toolspage.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;
using publicfunction::ToGb;

// A birth date in 1980 (a leap year, so every day exists) whose birthday is that many days away.
std::string BornDaysAhead(int days) {
  const QDate day = QDate::currentDate().addDays(days);
  return QDate(1980, day.month(), day.day()).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

class BirthdayReminderWindow : public testsupport::WindowTest {
 protected:
  BirthdayReminderWindow() {
    // 李四 comes first in the store, so 张三 is not current before the click.
    WithContacts({{{data::kFieldName, Gb(u8"张三")}, {data::kFieldBirthDate, BornDaysAhead(3)}},
                  {{data::kFieldName, Gb(u8"李四")}, {data::kFieldSpouseBirthDate, BornDaysAhead(30)}}});
  }
  // What the reminder lists; empty when it is not shown.
  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    tools::BirthdayReminder* reminder = Form().ToolsPage1->Reminder();
    if (!reminder || !reminder->isVisible()) return rows;
    for (int i = 0; i < reminder->List()->count(); ++i) rows.push_back(ToGb(reminder->List()->item(i)->text()));
    return rows;
  }
  std::string Option(const std::string& key) {
    return platform::IniFile(File(data::kOptionsFileName)).ReadString(data::kOptionsSection, key, "<none>");
  }
  static std::string MonthDay(int daysAhead) {
    return QDate::currentDate().addDays(daysAhead).toString(QStringLiteral("MM-dd")).toStdString();
  }
};

TEST_F(BirthdayReminderWindow, ShowsTheComingBirthdayAndAClickMakesThatPersonCurrent) {
  TForm1& form = Open();
  ASSERT_EQ(form.PageControl1->count(), 3);
  EXPECT_EQ(form.PageControl1->tabText(2), QStr(u8"工具"));
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);

  ASSERT_EQ(Shown(), std::vector<std::string>{Gb(u8"张三  ") + MonthDay(3) + Gb(u8"  还有 3 天")});
  EXPECT_EQ(ToGb(form.DBEdit1->text()), Gb(u8"李四"));

  QListWidget* list = form.ToolsPage1->Reminder()->List();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(ToGb(form.DBEdit1->text()), Gb(u8"张三"));
  EXPECT_EQ(form.ClientDataSet1.FieldByName(data::kFieldName).AsString(), Gb(u8"张三"));
}

TEST_F(BirthdayReminderWindow, DaysSetOnTheToolsPageAreKeptForTheNextStart) {
  TForm1& form = Open();
  form.PageControl1->setCurrentWidget(form.ToolsPage1);
  QSpinBox* days = form.ToolsPage1->DaysBox();
  EXPECT_EQ(days->value(), 7);
  days->selectAll();
  testsupport::TypeText(days, QStringLiteral("40"));
  EXPECT_EQ(Option(Gb(u8"生日提醒天数")), "40");
  Close();

  Open();
  EXPECT_EQ(Form().ToolsPage1->DaysBox()->value(), 40);
  EXPECT_EQ(Shown(), (std::vector<std::string>{Gb(u8"张三  ") + MonthDay(3) + Gb(u8"  还有 3 天"),
                                               Gb(u8"李四  ") + MonthDay(30) + Gb(u8" (配偶)  还有 30 天")}));
}

TEST_F(BirthdayReminderWindow, TurnedOffThereIsNoReminderAtTheNextStart) {
  TForm1& form = Open();
  form.PageControl1->setCurrentWidget(form.ToolsPage1);
  QCheckBox* remind = form.ToolsPage1->RemindBox();
  ASSERT_TRUE(remind->isChecked());
  QTest::mouseClick(remind, Qt::LeftButton, {}, QPoint(4, remind->height() / 2));
  EXPECT_EQ(Option(Gb(u8"生日提醒")), "0");
  Close();

  Open();
  EXPECT_FALSE(Form().ToolsPage1->RemindBox()->isChecked());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BirthdayReminderWindow, NoBirthdayWithinTheDaysShowsNothing) {
  WithContacts({{{data::kFieldName, Gb(u8"李四")}, {data::kFieldBirthDate, BornDaysAhead(30)}}});
  Open();
  EXPECT_EQ(Form().ToolsPage1->Reminder(), nullptr);
}

TEST_F(BirthdayReminderWindow, TheToolsPageWaitsForThePassword) {
  WithPassword("secret");
  TForm1& form = Open();
  EXPECT_FALSE(form.ToolsPage1->isEnabled());
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
