// The window does what the user did: typed text is searched as typed, Enter on a history entry
// searches, a right-click keeps the selection, a click on the selected name locates it, values
// are shown from their start, and the grid can be widened and stays so.

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QSplitter>
#include <QTest>

#include "contactschema.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "gbtext.h"
#include "inifile.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;

// Shared by the first contact and the editor test, which compares the phone editor's text against
// it and checks that the editor shows it from its first character.
const std::string kLongPhone = Gb(u8"13900000001 / 0755-88886666 转 123");

// Each test starts from three contacts: two names begin with 张三, so a search matching that start
// finds two records; only 张三丰 has hobbies, and only the other two have phones.
class Interaction : public testsupport::WindowTest {
 protected:
  Interaction() {
    // The records are in place before any test adds its own files and opens the window.
    WithContacts({{{data::kFieldName, Gb(u8"张三")}, {data::kFieldPhone, kLongPhone}},
                  {{data::kFieldName, Gb(u8"张三丰")}, {data::kFieldHobbies, Gb(u8"太极")}},
                  {{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "222"}}});
  }
  // The entries of ListBox4, which these tests read both as the search result and as a loaded name
  // list.
  std::vector<std::string> Working() { return app::Entries(Form().ListBox4); }
  std::string Current() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }
  QRect RowRect(QListWidget* box, int row) { return box->visualItemRect(box->item(row)); }
  // visualRect is in viewport coordinates, so the click goes to the viewport at the centre of the
  // row's first cell.
  void ClickGridRow(int row) {
    const QRect cell = Form().DBGrid1->visualRect(Form().DBGrid1->Model()->index(row, 0));
    QTest::mouseClick(Form().DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }
};

}  // namespace

TEST_F(Interaction, TypedTextIsSearchedAsTypedInBothBoxes) {
  WithFile(data::kSearchHistoryFileName, "zsf\r\n");
  TForm1& form = Open();
  // A prefix of a history entry is not completed to it.
  testsupport::TypeText(form.ComboBox2->lineEdit(), QStringLiteral("zs"));
  // Return searches the typed "zs" as it stands: it finds two records, where the history entry
  // "zsf" would find only one.
  QTest::keyClick(form.ComboBox2->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Working(), (std::vector<std::string>{Gb(u8"张三"), Gb(u8"张三丰")}));

  // "姓" stays "姓" (not "姓名"), which is no field: all fields are searched.
  form.ComboBox1->lineEdit()->clear();
  testsupport::TypeText(form.ComboBox1->lineEdit(), QStr(u8"姓"));
  EXPECT_EQ(form.ComboBox1->currentText(), QStr(u8"姓"));
  form.ComboBox2->lineEdit()->clear();
  testsupport::TypeText(form.ComboBox2->lineEdit(), QStr(u8"太极"));
  // With no field chosen, every field is searched, so the hobbies value finds 张三丰.
  QTest::keyClick(form.ComboBox2->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张三丰")});
}

TEST_F(Interaction, EnterOnAHistoryEntrySearchesOnceWithIt) {
  WithFile(data::kSearchHistoryFileName, "ls\r\nzsf\r\n");
  TForm1& form = Open();
  form.ComboBox2->showPopup();
  QAbstractItemView* view = form.ComboBox2->view();
  ASSERT_TRUE(view->isVisible());
  // Starting from entry 0, Down moves the popup's current item to "zsf" and Return picks it and
  // closes the popup.
  view->setCurrentIndex(form.ComboBox2->model()->index(0, 0));
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("zsf"));
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张三丰")});
  EXPECT_EQ(Current(), Gb(u8"张三丰"));
  // The entry was already in the history, so the search leaves the list as it was.
  EXPECT_EQ(form.SearchHistory(), (std::vector<std::string>{"ls", "zsf"}));  // not added a second time
}

TEST_F(Interaction, RightClickKeepsTheSelectionForTheContextMenu) {
  // The list file gives ListBox4 the three entries a, b and c when the window opens.
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"空.txt"), lists::FormatListText({"a", "b", "c"}));
  TForm1& form = Open();
  QTest::mouseClick(form.ListBox4->viewport(), Qt::LeftButton, {}, RowRect(form.ListBox4, 0).center());
  // Rows 0 and 2 are selected with a Ctrl-click, so row 1 ("b") stays unselected.
  QTest::mouseClick(form.ListBox4->viewport(), Qt::LeftButton, Qt::ControlModifier, RowRect(form.ListBox4, 2).center());
  const QPoint onB = RowRect(form.ListBox4, 1).center();
  // Right-clicking the unselected "b" must leave the selection alone, so the menu acts on a and c.
  QTest::mouseClick(form.ListBox4->viewport(), Qt::RightButton, {}, onB);
  EXPECT_FALSE(form.ListBox4->item(1)->isSelected());
  EXPECT_TRUE(form.ListBox4->item(0)->isSelected());
  EXPECT_TRUE(form.ListBox4->item(2)->isSelected());
  // The menu's delete removes the selected entries, a and c, leaving only b.
  form.N4->trigger();  // "删除姓名" from the menu the right-click opened
  EXPECT_EQ(Working(), std::vector<std::string>{"b"});

  // In the grid, the record the user is on stays current.
  ClickGridRow(0);
  const std::string before = Current();
  const QRect other = form.DBGrid1->visualRect(form.DBGrid1->Model()->index(2, 0));
  // A right-click on another row must not make that record current.
  QTest::mouseClick(form.DBGrid1->viewport(), Qt::RightButton, {}, other.center());
  EXPECT_EQ(Current(), before);
}

TEST_F(Interaction, ClickOnTheSelectedNameLocatesItAgain) {
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"空.txt"), lists::FormatListText({Gb(u8"李四")}));
  TForm1& form = Open();
  QTest::mouseClick(form.ListBox4->viewport(), Qt::LeftButton, {}, RowRect(form.ListBox4, 0).center());
  EXPECT_EQ(Current(), Gb(u8"李四"));
  ClickGridRow(1);
  ASSERT_NE(Current(), Gb(u8"李四"));
  ASSERT_TRUE(form.ListBox4->item(0)->isSelected());
  // The item is already selected, so this click changes no selection, yet it still moves the store
  // to 李四.
  QTest::mouseClick(form.ListBox4->viewport(), Qt::LeftButton, {}, RowRect(form.ListBox4, 0).center());
  EXPECT_EQ(Current(), Gb(u8"李四"));
}

TEST_F(Interaction, EditorsShowAValueFromItsStart) {
  TForm1& form = Open();
  // Moving to 李四 first means the editors are refilled when 张三 becomes current, rather than keeping
  // the text of the opening record.
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"张三")});
  const auto* phone = form.findChild<app::DBEdit*>(QStringLiteral("DBEdit7"));
  ASSERT_NE(phone, nullptr);
  ASSERT_EQ(phone->text(), publicfunction::ToQString(kLongPhone));
  // Cursor position 0 means the editor is scrolled to show the value from its start.
  EXPECT_EQ(phone->cursorPosition(), 0);
  EXPECT_EQ(form.DBEdit1->cursorPosition(), 0);
}

TEST_F(Interaction, WidenedGridIsRememberedAndAnUntouchedOneWritesNoKey) {
  const auto stored = [this] {
    // The empty default stands for a missing key.
    return platform::IniFile(File(data::kOptionsFileName)).ReadString(data::kOptionsSection, data::kGridWidthKey, "");
  };
  TForm1& form = Open();
  EXPECT_EQ(form.Panel5->width(), TForm1::kGridWidth);
  Close();
  // A window closed with the grid at its default width writes no key at all.
  EXPECT_EQ(stored(), "");

  TForm1& again = Open();
  again.resize(1100, again.height());  // room for a wider grid, as a maximised window has
  QApplication::processEvents();
  // The user drags the border between the grid and the introducer lists.
  QSplitterHandle* handle = again.Splitter1->handle(1);
  const QPoint grip = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  // A move event with the left button held, sent between press and release, drags the handle 120
  // pixels to the right.
  QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(120, 0)), handle->mapToGlobal(QPointF(grip + QPoint(120, 0))),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(120, 0));
  const int widened = again.Panel5->width();
  // Above kGridWidth + 100 and not the full 120, because the splitter may give the grid less than
  // the whole drag.
  EXPECT_GT(widened, TForm1::kGridWidth + 100);
  Close();
  // Close stores the widened width as decimal text under the grid width key.
  EXPECT_EQ(stored(), std::to_string(widened));
  TForm1& third = Open();
  third.resize(1100, third.height());
  // The width is waited for, since the remembered value may be applied only after pending events
  // run.
  QTRY_COMPARE(third.Panel5->width(), widened);
}

TEST_F(Interaction, BeforeTheGateTheIntroducerListsStandAtTheLeft) {
  // With a password set, the window opens before the gate, which keeps Panel5 hidden.
  WithPassword("secret");
  TForm1& form = Open();
  form.PageControl1->setCurrentWidget(form.TabSheet2);  // the user looks at the database page
  QApplication::processEvents();
  ASSERT_TRUE(form.ListBox2->isVisible());
  ASSERT_FALSE(form.Panel5->isVisible());
  EXPECT_LE(form.ListBox2->mapTo(form.TabSheet2, QPoint(0, 0)).x(), 8);
  // ListBox3 starts exactly where ListBox2 ends, so the two lists sit side by side from the left
  // edge.
  EXPECT_EQ(form.ListBox3->mapTo(form.TabSheet2, QPoint(0, 0)).x(),
            form.ListBox2->mapTo(form.TabSheet2, QPoint(0, 0)).x() + form.ListBox2->width());
}

TEST_F(Interaction, FieldChoiceShowsEveryNameWhole) {
  TForm1& form = Open();
  const QFontMetrics metrics(form.ComboBox1->view()->font());
  // The popup must be wider than the caption 配偶出生日期 as drawn in the popup's font.
  EXPECT_GT(form.ComboBox1->view()->minimumWidth(), metrics.horizontalAdvance(QStr(u8"配偶出生日期")));
}

TEST_F(Interaction, APhoneNumberTypedIntoTheSearchBoxIsReadWhole) {
  TForm1& form = Open();
  QLineEdit* box = form.ComboBox2->lineEdit();
  box->setFocus();
  testsupport::TypeText(box, QStringLiteral("13900000001"));
  // The first digit is still at the left edge while the cursor stands after the last one.
  EXPECT_EQ(box->cursorPosition(), 11);
  // A point 4 pixels from the left edge maps to position 0: typing eleven digits scrolled nothing
  // out of view.
  EXPECT_EQ(box->cursorPositionAt(QPoint(4, box->height() / 2)), 0);
}

TEST_F(Interaction, TheBusyCursorEndsWithTheWorkAlsoWhenItFails) {
  TForm1& form = Open();
  testsupport::TypeText(form.ComboBox2->lineEdit(), QStringLiteral("zs"));
  QTest::keyClick(form.ComboBox2->lineEdit(), Qt::Key_Return);
  // After a search that succeeds, no override cursor is left behind.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Writing the data file now fails as a full disk would, so the next Save takes its error path.
  platform::InjectFault(File(data::kDataFileName), platform::FaultOn::Write, platform::ErrorCause::DiskFull);
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);  // Save fails and says so
  EXPECT_EQ(dialogs_.Texts("error").size(), 1U);
  // The cursor is restored even though Save ended in an error.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
