/*
 * Drives the main contact window through a fixture that seeds the data, password and options
 * files, opens the form and records every dialog, message and shell open in dialogs_. Each test
 * seeds its files with the With helpers before calling Open, because the expectations concern what
 * the form does while starting. A test that opens a second time first resets form_ or calls Close.
 * Results are read back from the widgets, from the form's record store ClientDataSet1, or from the
 * files that Close leaves on disk.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "contactschema.h"
#include "gbtext.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "tform2.h"
#include "inifile.h"
#include "programfiles.h"
#include "recordstore.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;

// True only when all four working areas are shown; the password tests use it as the sign that the
// gate has opened, since these panels stay hidden until then.
bool WorkingAreasVisible(TForm1& form) {
  return form.Panel5->isVisible() && form.Panel6->isVisible() && form.Panel1->isVisible() &&
         form.ListBox4->isVisible();
}

// Three records listed out of name order, so the grid's sorting shows. The second has a follow-up
// holding a CR LF break, and the third alone has a birth date, so the editors can be seen to clear
// between records.
const std::vector<Contact> kThree = {
    {{data::kFieldName, Gb(u8"王五")}, {data::kFieldPhone, "333"}},
    {{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "222"}, {data::kFieldFollowUp, "a\r\nb"}},
    {{data::kFieldName, Gb(u8"张三")}, {data::kFieldPhone, "111"}, {data::kFieldBirthDate, "1980-02-03"}},
};

class MainWindow : public testsupport::WindowTest {
 protected:
  // The focus steps that follow (typing into a focused editor, handing text in when focus moves)
  // need an active window, so this waits until the window really is active.
  void Activate() {
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  }
  // Clicks the centre of column 0 of a zero-based row, so the grid's own mouse handling moves the
  // record cursor; row 2 becomes RecNo 3.
  void ClickRow(int row) {
    const QRect cell = Form().DBGrid1->visualRect(Form().DBGrid1->Model()->index(row, 0));
    QTest::mouseClick(Form().DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Returns the stored string of a field of the current record, in which line breaks appear as CR
  // LF.
  std::string Field(const std::string& name) { return Form().ClientDataSet1.FieldByName(name).AsString(); }
  std::string OptionsValue(const std::string& key) {
    return platform::IniFile(File(data::kOptionsFileName)).ReadString(data::kOptionsSection, key, "<none>");
  }
};

}  // namespace

TEST_F(MainWindow, FirstStartOpensByItselfAndShowsRecordsInNameOrder) {
  WithContacts(kThree);
  TForm1& form = Open();
  EXPECT_TRUE(WorkingAreasVisible(form));
  // Nothing has been typed, yet the working page is current and no dialog was raised.
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
  EXPECT_TRUE(dialogs_.asked.empty());

  auto* model = form.DBGrid1->Model();
  ASSERT_EQ(model->rowCount(), 3);
  // Twenty columns for the store's 22 fields; the loop checks that the two left out are the ones
  // titled 介绍人 and 高级主任.
  ASSERT_EQ(model->columnCount(), 20);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStr(u8"姓名"));
  for (int c = 0; c < 20; ++c) {
    const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_NE(title, QStr(u8"介绍人"));
    EXPECT_NE(title, QStr(u8"高级主任"));
  }
  // Ascending by the bytes of the name: 李 (C0EE) < 王 (CDF5) < 张 (D5C5).
  EXPECT_EQ(model->index(0, 0).data().toString(), QStr(u8"李四"));
  EXPECT_EQ(model->index(1, 0).data().toString(), QStr(u8"王五"));
  EXPECT_EQ(model->index(2, 0).data().toString(), QStr(u8"张三"));
  // The cursor is on the first record and the editors show it.
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"李四"));
  // The CR LF stored in the follow-up field appears in the memo as a single newline.
  EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 0);
}

TEST_F(MainWindow, FieldChoiceListHoldsAllAndTheFieldNames) {
  TForm1& form = Open();
  // 23 entries: 全部 at index 0, then field i of ContactFields at index i + 1, for 22 fields.
  ASSERT_EQ(form.ComboBox1->count(), 23);
  EXPECT_EQ(form.ComboBox1->itemText(0), QStr(u8"全部"));
  for (size_t i = 0; i < data::ContactFields().size(); ++i)
    EXPECT_EQ(form.ComboBox1->itemText(static_cast<int>(i) + 1),
              publicfunction::ToQString(data::ContactFields()[i].name));
  EXPECT_EQ(form.ComboBox1->currentText(), QStr(u8"姓名"));
}

TEST_F(MainWindow, StoredPasswordKeepsSettingsPageUntilTypedWithEnter) {
  WithContacts(kThree);
  WithPassword(Gb(u8"密码abc"));
  TForm1& form = Open();
  EXPECT_FALSE(WorkingAreasVisible(form));
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);

  // A wrong password does nothing at all, and says nothing.
  testsupport::TypeText(form.MaskEdit1, QStr(u8"密码ab"));
  QTest::keyClick(form.MaskEdit1, Qt::Key_Return);
  EXPECT_FALSE(WorkingAreasVisible(form));
  // The wrong text stays in the box, so the next key press extends it instead of starting over.
  EXPECT_EQ(form.MaskEdit1->text(), QStr(u8"密码ab"));
  EXPECT_TRUE(dialogs_.asked.empty());

  QTest::keyClick(form.MaskEdit1, Qt::Key_C);  // the box now holds 密码abc
  // The keypad Enter key is accepted just as Return was refused only for the wrong text.
  QTest::keyClick(form.MaskEdit1, Qt::Key_Enter);
  EXPECT_TRUE(WorkingAreasVisible(form));
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
  // Once the password matches, the box is emptied.
  EXPECT_TRUE(form.MaskEdit1->text().isEmpty());
}

TEST_F(MainWindow, ConfirmButtonEntersThePassword) {
  WithPassword("xyz");
  TForm1& form = Open();
  form.MaskEdit1->setText(QStringLiteral("xyz"));
  // SpeedButton5 performs the same check as pressing Enter in the box.
  QTest::mouseClick(form.SpeedButton5, Qt::LeftButton);
  EXPECT_TRUE(WorkingAreasVisible(form));
}

// With no password file the gate stays shut even for an empty entry, SpeedButton6 creates no file
// although both new boxes agree, and nothing is reported.
TEST_F(MainWindow, WithoutPasswordFileTheGateNeverOpens) {
  QFile::remove(platform::NativePath(File(data::kPasswordFileName)));
  TForm1& form = Open();
  EXPECT_FALSE(WorkingAreasVisible(form));
  form.MaskEdit1->setText(QString());
  QTest::keyClick(form.MaskEdit1, Qt::Key_Return);
  form.MaskEdit2->setText(QStringLiteral("new"));
  form.MaskEdit3->setText(QStringLiteral("new"));
  QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
  EXPECT_FALSE(WorkingAreasVisible(form));
  EXPECT_FALSE(platform::FileExists(File(data::kPasswordFileName)));
  EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(MainWindow, PasswordFileWithoutALineIsAnEmptyPassword) {
  WithFile(data::kPasswordFileName, "");
  TForm1& form = Open();
  EXPECT_TRUE(dialogs_.asked.empty()) << "no error box for an empty password file";
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
  QTest::keyClick(form.MaskEdit1, Qt::Key_Return);  // the empty box matches
  EXPECT_TRUE(WorkingAreasVisible(form));
}

TEST_F(MainWindow, SetPassword) {
  // One row per rule: the password stored before the test, the three boxes, the messages expected
  // in order, and the password expected afterwards. In the last row "ab579c" contains 579, so an
  // empty current box is enough to change it to 新的.
  struct Case {
    const char* what;
    std::string stored;  // plain text of the stored password
    QString current, first, second;
    std::vector<std::string> messages;
    std::string storedAfter;  // plain text
  } cases[] = {
      {"a part of the current password no longer suffices", "abc", "a", "new", "new",
       {Gb(u8"请输入原始密码!")}, "abc"},
      {"an empty box is not the password", "abc", "", "new", "new", {Gb(u8"请输入原始密码!")}, "abc"},
      {"spaces only are refused without a message", "abc", "abc", "   ", "   ", {}, "abc"},
      {"the two boxes must agree", "abc", "abc", "new", "neW", {Gb(u8"两次输入的密码对不上!")}, "abc"},
      {"accepted, trailing space kept", "abc", "abc", "new ", "new ", {Gb(u8"密码设置成功!")}, "new "},
      {"579 inside lets it change without the current one", Gb(u8"ab579c"), "", QStr(u8"新的"), QStr(u8"新的"),
       {Gb(u8"密码设置成功!")}, Gb(u8"新的")},
  };
  // Each case writes its own password file and clears the recorded dialogs before opening; form_
  // is reset at the end so the next case starts from a newly opened form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithPassword(c.stored);
    dialogs_.asked.clear();
    TForm1& form = Open();
    form.MaskEdit1->setText(c.current);
    form.MaskEdit2->setText(c.first);
    form.MaskEdit3->setText(c.second);
    QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(dialogs_.Texts("message"), c.messages);
    // Compares the file byte for byte with the scrambled content that PasswordFileContent makes of
    // the expected plain text, so a refused change must leave the file exactly as it was.
    EXPECT_EQ(testsupport::ReadBytes(File(data::kPasswordFileName)), data::PasswordFileContent(c.storedAfter));
    // Only when the password changed: the current box is emptied while the new boxes keep what was
    // typed.
    if (c.storedAfter != c.stored) {
      EXPECT_TRUE(form.MaskEdit1->text().isEmpty());
      EXPECT_EQ(form.MaskEdit2->text(), c.first);  // the new password boxes keep their text
    }
    form_.reset();
  }
}

TEST_F(MainWindow, MovingThroughTheGridUpdatesEveryEditor) {
  WithContacts(kThree);
  TForm1& form = Open();
  ClickRow(2);
  // Row 2 in name order is 张三, and RecNo counts from 1.
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 3);
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"张三"));
  EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("111"));
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("1980-02-03"));
  // 张三 has no follow-up, so the memo that showed 李四's is emptied.
  EXPECT_TRUE(form.DBMemo1->toPlainText().isEmpty());

  QTest::keyClick(form.DBGrid1, Qt::Key_Up);
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 2);
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"王五"));
  // 王五 has no birth date, so DBEdit4 is cleared rather than keeping 1980-02-03.
  EXPECT_TRUE(form.DBEdit4->text().isEmpty());

  // Every editor follows the store's cursor, however it moves.
  form.ClientDataSet1.First();
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"李四"));
  EXPECT_EQ(form.DBMemo1->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 0);
}

TEST_F(MainWindow, TypedTextIsStoredWhenAnotherRecordBecomesCurrent) {
  WithContacts(kThree);
  TForm1& form = Open();
  Activate();
  form.DBEdit7->setFocus();
  // Selecting all first makes the typed 999 replace 李四's phone 222 instead of being appended to
  // it.
  form.DBEdit7->selectAll();
  testsupport::TypeText(form.DBEdit7, QStringLiteral("999"));
  // Typing alone puts the store into Edit state.
  EXPECT_EQ(form.ClientDataSet1.GetState(), data::RecordStore::State::Edit);
  form.DBMemo2->setFocus();  // leaving the editor hands its text in
  form.DBMemo2->insertPlainText(QStringLiteral("line1\nline2"));
  ClickRow(2);
  // Moving to another record posts the pending edit, which returns the store to Browse.
  EXPECT_EQ(form.ClientDataSet1.GetState(), data::RecordStore::State::Browse);
  form.ClientDataSet1.First();
  EXPECT_EQ(Field(data::kFieldPhone), "999");
  // The memo's newline is stored as CR LF.
  EXPECT_EQ(Field(data::kFieldFeedback), "line1\r\nline2");
}

TEST_F(MainWindow, EditorsAcceptNoMoreBytesThanTheField) {
  WithContacts(kThree);
  TForm1& form = Open();
  form.DBEdit1->clear();
  // The 16th character would go past the field's byte length, so it is refused and 15 remain.
  testsupport::TypeText(form.DBEdit1, QStr(u8"一二三四五六七八九十一二三四五六"));  // 16 characters, 32 bytes
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"一二三四五六七八九十一二三四五"));
  form.DBEdit2->clear();
  testsupport::TypeText(form.DBEdit2, QStr(u8"男女"));  // "性别" holds 4 bytes
  // A fifth byte does not fit the 4 bytes of 性别, so the x is dropped.
  testsupport::TypeText(form.DBEdit2, QStringLiteral("x"));
  EXPECT_EQ(form.DBEdit2->text(), QStr(u8"男女"));
}

TEST_F(MainWindow, SuspendedDisplayDoesNotFollowUntilResumed) {
  WithContacts(kThree);
  TForm1& form = Open();
  {
    // While this scope lives, the editors and the grid stay on the first record although the store
    // moves to the last record and posts a change; leaving the scope at its closing brace brings
    // them to 张三 and the new phone.
    data::ControlsDisabledScope suspended(form.ClientDataSet1);
    form.ClientDataSet1.Last();
    form.ClientDataSet1.Edit();
    form.ClientDataSet1.FieldByName(data::kFieldPhone).SetAsString("777");
    form.ClientDataSet1.Post();
    // Queued events are delivered before checking, so the unchanged display shows that updates are
    // held back, not merely late.
    QApplication::processEvents();
    EXPECT_EQ(form.DBEdit1->text(), QStr(u8"李四"));
    EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("222"));
    EXPECT_EQ(form.DBGrid1->currentIndex().row(), 0);
  }
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"张三"));
  EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("777"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 2);
}

TEST_F(MainWindow, RemembersCurrentNameAtStartUp) {
  WithContacts(kThree);
  // The options file names 王五 as the current name, and the form starts on that record.
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n当前姓名=王五\r\n"));
  EXPECT_EQ(Open().DBEdit1->text(), QStr(u8"王五"));
  form_.reset();
  // A name with no record falls back to the first record in name order, 李四.
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n当前姓名=没有这个人\r\n"));
  EXPECT_EQ(Open().DBEdit1->text(), QStr(u8"李四"));
}

TEST_F(MainWindow, CloseWritesOptionKeysOnlyWhenTheWorkingListHasAFile) {
  WithContacts(kThree);
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=old\r\n当前姓名=old\r\n"));
  // With no working list file set, Close leaves both keys at their old values.
  Open();
  Close();
  EXPECT_EQ(OptionsValue(data::kListNameKey), "old");
  EXPECT_EQ(OptionsValue(data::kCurrentNameKey), "old");

  TForm1& form = Open();
  // Row 1 in name order is 王五, which Close then writes as the current name next to the list file
  // name.
  ClickRow(1);
  form.WorkingListFile = data::InListLibrary(Dir(), Gb(u8"客户.txt"));
  Close();
  EXPECT_EQ(OptionsValue(data::kListNameKey), data::InListLibrary(Dir(), Gb(u8"客户.txt")));
  EXPECT_EQ(OptionsValue(data::kCurrentNameKey), Gb(u8"王五"));
}

TEST_F(MainWindow, CloseHandsInTheFocusedEditorAndWritesTheRecords) {
  WithContacts(kThree);
  TForm1& form = Open();
  Activate();
  // DBEdit13 edits the hobbies field; closing without leaving it still hands its text in, and the
  // records are written to the data file.
  form.DBEdit13->setFocus();
  testsupport::TypeText(form.DBEdit13, QStr(u8"钓鱼"));
  Close();
  data::RecordStore store;
  store.LoadFromFile(File(data::kDataFileName));
  ASSERT_TRUE(store.Locate(data::kFieldName, {Gb(u8"李四")}));
  EXPECT_EQ(store.FieldByName(data::kFieldHobbies).AsString(), Gb(u8"钓鱼"));
}

TEST_F(MainWindow, CloseBeforeTheGateOpensStillEnds) {
  WithContacts(kThree);
  WithPassword("secret");
  TForm1& form = Open();
  EXPECT_FALSE(WorkingAreasVisible(form));
  // Closing while the gate is shut hides the window without any dialog and leaves the data file
  // with its three records.
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs_.asked.empty());
  form_.reset();
  data::RecordStore store;
  store.LoadFromFile(File(data::kDataFileName));
  EXPECT_EQ(store.RecordCount(), 3);
}

TEST_F(MainWindow, MissingDataFileIsAnEmptyStoreWithoutAMessage) {
  TForm1& form = Open();
  EXPECT_TRUE(dialogs_.asked.empty());
  EXPECT_EQ(form.ClientDataSet1.RecordCount(), 0);
  // Even without a file the store has its 22 fields and carries the data file's name.
  EXPECT_EQ(form.ClientDataSet1.FieldCount(), 22U);
  EXPECT_EQ(form.ClientDataSet1.FileName(), File(data::kDataFileName));
}

TEST_F(MainWindow, DamagedDataFileIsMovedAsideAndTheProgramRunsOnAnEmptyStore) {
  // A six-byte prefix followed by text too short to make a whole packet, so loading fails partway.
  const std::string damaged = std::string("\x96\x19\xE0\xBD\x01\x00", 6) + "not a whole packet";
  WithFile(data::kDataFileName, damaged);
  TForm1& form = Open();
  const std::vector<std::string> errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  // Exactly one error is shown, and it names the data file; afterwards the data file no longer
  // exists under its own name.
  EXPECT_NE(errors[0].find(File(data::kDataFileName)), std::string::npos) << errors[0];
  EXPECT_EQ(form.ClientDataSet1.RecordCount(), 0);
  EXPECT_FALSE(platform::FileExists(File(data::kDataFileName)));

  // The file was renamed in the program directory to a name matching this pattern; exactly one
  // such file exists, its bytes are unchanged, and the error message names it too.
  const QStringList aside = QDir(platform::NativePath(Dir()))
                                .entryList({QStringLiteral("telvo_data.cds.damaged-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(testsupport::ReadBytes(Dir() + publicfunction::ToGb(aside[0])), damaged);
  EXPECT_NE(errors[0].find(publicfunction::ToGb(aside[0])), std::string::npos);

  // The user carries on; closing leaves the damaged file alone.
  Close();
  EXPECT_EQ(testsupport::ReadBytes(Dir() + publicfunction::ToGb(aside[0])), damaged);
}

TEST_F(MainWindow, WebButtonsOpenTheirAddresses) {
  TForm1& form = Open();
  for (QPushButton* b : {form.BitBtn8, form.BitBtn15, form.BitBtn16, form.BitBtn14})
    QTest::mouseClick(b, Qt::LeftButton);
  const std::vector<std::string> opened = dialogs_.Texts("shell");
  ASSERT_EQ(opened.size(), 4U);
  EXPECT_EQ(opened[0].rfind("https://", 0), 0U);
  EXPECT_EQ(opened[1], opened[0]);
  EXPECT_EQ(opened[2], opened[0]);
  EXPECT_NE(opened[3].find(Gb(u8"帮助.html")), std::string::npos);
}

TEST_F(MainWindow, ControlsHaveTheirNamesCaptionsAndStartState) {
  TForm1& form = Open();
  struct Expect {
    const char* name;
    QString text;
  } buttons[] = {{"BitBtn1", QStr(u8"保 存")},        {"BitBtn2", QStr(u8"添  加")},   {"BitBtn3", QStr(u8"搜  索")},
                 {"BitBtn4", QStr(u8"再 搜")},        {"BitBtn9", QStr(u8"<----  返 回")}, {"BitBtn5", QStr(u8"更新数据")},
                 {"BitBtn7", QStr(u8"另存列表->")},  {"BitBtn8", QStr(u8"主页")},     {"BitBtn14", QStr(u8"帮助")},
                 {"BitBtn15", QStr(u8"下载其它实用软件")}, {"BitBtn16", QStr(u8"作 者 博 客")}};
  for (const Expect& e : buttons) {
    // Looking up each button by object name checks that the object name matches the member as well
    // as the caption.
    auto* b = form.findChild<QPushButton*>(QString::fromLatin1(e.name));
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_EQ(b->text(), e.text) << e.name;
  }
  // isVisibleTo is relative to Panel1, so these hold whether or not the window itself is shown.
  EXPECT_FALSE(form.BitBtn6->isVisibleTo(form.Panel1));
  EXPECT_FALSE(form.Label24->isVisibleTo(form.Panel1));
  EXPECT_EQ(form.BitBtn1->size(), QSize(67, 67));
  EXPECT_EQ(form.Panel5->width(), 81);
  EXPECT_EQ(form.Panel6->width(), 447);
  EXPECT_EQ(form.Panel1->width(), TForm1::kSearchPanelWidth);
  EXPECT_EQ(form.ListBox2->width(), 67);
  EXPECT_EQ(form.ListBox3->width(), 64);
  EXPECT_EQ(form.Panel4->height(), 18);
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 5);
  EXPECT_EQ(form.Label27->text(), QStr(u8"密码为 '579' 时自动进入系统"));
  QStringList popup;
  // Separators are recorded as "-" so the whole menu, separators included, is compared as one
  // list.
  for (QAction* a : form.PopupMenu2->actions()) popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(popup, (QStringList{QStr(u8"删除姓名"), "-", QStr(u8"更换列表"), QStr(u8"另存列表"), QStr(u8"追加列表"),
                                QStr(u8"生成打印"), "-", QStr(u8"清空")}));
  // The print dialog is created with the form but stays hidden until it is asked for.
  ASSERT_NE(form.Form2, nullptr);
  EXPECT_EQ(form.Form2->windowTitle(), QStr(u8"请选择打印项目"));
  EXPECT_FALSE(form.Form2->isVisible());
}
