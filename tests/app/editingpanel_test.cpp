#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "contactschema.h"
#include "gbtext.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "listentries.h"
#include "programfiles.h"
#include "recordstore.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;

Contact Named(const std::string& name, const std::string& phone = "") {
  Contact c{{data::kFieldName, name}};
  if (!phone.empty()) c[data::kFieldPhone] = phone;
  return c;
}

class EditingPanel : public testsupport::WindowTest {
 protected:
  data::RecordStore& Store() { return Form().ClientDataSet1; }
  std::string Text(const std::string& field) { return Store().FieldByName(field).AsString(); }
  // Field values of every record, in record order.
  std::vector<std::string> Column(const std::string& field) {
    std::vector<std::string> values;
    const size_t f = *Store().FindField(field);
    for (size_t row = 0; row < static_cast<size_t>(Store().RecordCount()); ++row) values.push_back(Store().TextAt(row, f));
    return values;
  }
  static std::vector<std::string> FileColumn(const std::string& path, const std::string& field) {
    data::RecordStore store;
    store.LoadFromFile(path);
    std::vector<std::string> values;
    const size_t f = *store.FindField(field);
    for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) values.push_back(store.TextAt(row, f));
    return values;
  }
  void ClickRow(int row) {
    const QRect cell = Form().DBGrid1->visualRect(Form().DBGrid1->Model()->index(row, 0));
    QTest::mouseClick(Form().DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }
  std::vector<std::string> Lookup() { return app::Entries(Form().ListBox3); }
};

}  // namespace

TEST_F(EditingPanel, SavePurgesEmptyRecords) {
  // Records with equal (blank) names keep their stored order, so empty ones can stand anywhere.
  const Contact empty{{data::kFieldName, ""}, {data::kFieldSex, Gb(u8"男")}, {data::kFieldIntroducer, "x"}};
  const Contact spaces{{data::kFieldName, "  "}, {data::kFieldAddress, Gb(u8"北京")}};
  struct Case {
    const char* what;
    std::vector<Contact> contacts;
    int currentRecNo;  // before Save
    std::vector<std::string> phonesAfter;
    std::string currentPhoneAfter;
    int recNoAfter;
  } cases[] = {
      {"a run of empty records and an empty last record", {Named("", "1"), empty, empty, empty, Named("", "2"), empty}, 1,
       {"1", "2"}, "1", 1},
      {"the current record purged: the last record becomes current", {Named("", "1"), empty, Named("", "2"), empty}, 2,
       {"1", "2"}, "2", 2},
      {"a name of spaces with only an address is empty", {spaces, Named("a", "1")}, 2, {"1"}, "1", 1},
      {"same name and phone: the first of them is current", {Named("a", "7"), Named("a", "7"), empty}, 2, {"7", "7"}, "7", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithContacts(c.contacts);
    TForm1& form = Open();
    Store().SetRecNo(c.currentRecNo);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(Column(data::kFieldPhone), c.phonesAfter);
    EXPECT_EQ(Text(data::kFieldPhone), c.currentPhoneAfter);
    EXPECT_EQ(FileColumn(File(data::kDataFileName), data::kFieldPhone), c.phonesAfter);
    EXPECT_EQ(Store().RecNo(), c.recNoAfter);
    form_.reset();
  }
}

TEST_F(EditingPanel, SaveOnAnEmptyStoreWritesOneEmptyRecord) {
  TForm1& form = Open();
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(FileColumn(File(data::kDataFileName), data::kFieldName), std::vector<std::string>{""});
  // The next Save removes it and stores a fresh one.
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(Store().RecordCount(), 1);
  EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(EditingPanel, FailedSaveKeepsRecordsAndColourAndNamesThePath) {
  WithContacts({Named(Gb(u8"张三"), "1")});
  TForm1& form = Open();
  form.SetPanel6Colour(TForm1::kNotFoundGrey);
  const std::string unwritable = File("gone/telvo_data.cds");
  Store().SetFileName(unwritable);
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  const auto errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_NE(errors[0].find(unwritable), std::string::npos);
  EXPECT_EQ(form.Panel6Colour(), TForm1::kNotFoundGrey);
  EXPECT_EQ(Store().RecordCount(), 1);
}

TEST_F(EditingPanel, AddFillsTheDefaultsAndStoresTheRecordOnEnteringTheName) {
  WithContacts({Named(Gb(u8"张三"), "1")});
  TForm1& form = OpenActive();
  form.SetPanel6Colour(TForm1::kNotFoundGrey);
  form.Edit1->setText(QStr(u8"一二三四五六七八九十一二三"));  // 26 bytes; "介绍人" holds 20
  form.Edit3->setText(QStringLiteral(" street "));
  QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(form.DBEdit1->hasFocus());
  EXPECT_EQ(Store().RecordCount(), 2) << "entering the name editor stored the new record";
  EXPECT_EQ(Store().GetState(), data::RecordStore::State::Browse);
  EXPECT_EQ(Text(data::kFieldIntroducer), Gb(u8"一二三四五六七八九十"));
  EXPECT_EQ(Text(data::kFieldSeniorDirector), "");
  EXPECT_EQ(Text(data::kFieldAddress), " street ");
  EXPECT_EQ(form.Panel6Colour(), TForm1::ButtonFace());

  // Left without a name, phone or notes, it is empty and goes at the next Save.
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(Store().RecordCount(), 1);
}

TEST_F(EditingPanel, DeleteOnAnEmptyStoreShowsTheEnginesMessage) {
  TForm1& form = Open();
  form.N1->trigger();
  EXPECT_EQ(dialogs_.Texts("error"), std::vector<std::string>{"Cannot perform this operation on an empty dataset"});
  EXPECT_EQ(Store().RecordCount(), 0);
}

TEST_F(EditingPanel, DeleteWhileInsertingDropsOnlyTheNewRecord) {
  WithContacts({Named("a", "1"), Named("b", "2")});
  TForm1& form = Open();
  Store().Append();
  form.N1->trigger();
  EXPECT_EQ(Column(data::kFieldName), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(EditingPanel, ClickingTheGridWhileAnUntouchedRecordIsOpenDropsIt) {
  WithContacts({Named("a"), Named("b")});
  TForm1& form = Open();
  Store().Append();
  QApplication::processEvents();
  ASSERT_EQ(form.DBGrid1->Model()->rowCount(), 3) << "the new record has its row while it is open";
  ClickRow(1);
  EXPECT_EQ(form.DBGrid1->Model()->rowCount(), 2);
  EXPECT_EQ(Store().RecordCount(), 2);
  EXPECT_EQ(Text(data::kFieldName), "b");
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), 1);
  // Typed into, it is stored instead.
  Store().Append();
  Store().FieldByName(data::kFieldName).SetAsString("c");
  ClickRow(0);
  EXPECT_EQ(Column(data::kFieldName), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Text(data::kFieldName), "a");
}

TEST_F(EditingPanel, AnUntouchedNewRecordGoesWhenTheGridLosesTheFocus) {
  WithContacts({Named("a")});
  TForm1& form = OpenActive();
  form.DBGrid1->setFocus();
  Store().Append();
  form.Edit1->setFocus();
  EXPECT_EQ(Store().GetState(), data::RecordStore::State::Browse);
  EXPECT_EQ(Store().RecordCount(), 1);
  // One with something in it stays open.
  form.DBGrid1->setFocus();
  Store().Append();
  Store().FieldByName(data::kFieldPhone).SetAsString("1");
  form.Edit1->setFocus();
  EXPECT_EQ(Store().GetState(), data::RecordStore::State::Insert);
}

TEST_F(EditingPanel, DeleteKeysInTheGrid) {
  WithContacts({Named("a"), Named("b"), Named("c")});
  TForm1& form = Open();
  dialogs_.okCancelAnswers = {false, true};
  QTest::keyClick(form.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);  // asked, cancelled
  EXPECT_EQ(Store().RecordCount(), 3);
  QTest::keyClick(form.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);  // asked, confirmed: one record
  EXPECT_EQ(Column(data::kFieldName), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(dialogs_.Texts("okcancel"), (std::vector<std::string>{Gb(u8"删除这条记录吗?"), Gb(u8"删除这条记录吗?")}));
  QTest::keyClick(form.DBGrid1, Qt::Key_Delete);  // at once, without a question
  EXPECT_EQ(Column(data::kFieldName), std::vector<std::string>{"c"});
  EXPECT_EQ(dialogs_.Texts("okcancel").size(), 2U);
  // Deleting asks nothing of the disk.
  EXPECT_EQ(FileColumn(File(data::kDataFileName), data::kFieldName), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(EditingPanel, CloseWritesTheDataFileAndTheScratchFileWithTheSameRecords) {
  WithContacts({Named(Gb(u8"张三"), "1"), Named(Gb(u8"李四"), "2")});
  TForm1& form = Open();
  Store().Last();
  form.N1->trigger();  // in memory only, until the close
  Close();
  const auto names = FileColumn(File(data::kDataFileName), data::kFieldName);
  EXPECT_EQ(names, std::vector<std::string>{Gb(u8"李四")});
  EXPECT_EQ(FileColumn(File(data::kScratchFileName), data::kFieldName), names);
  EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(EditingPanel, CloseWithAnEmptyStoreWritesTheTemplate) {
  Open();
  Close();
  EXPECT_EQ(testsupport::ReadBytes(File(data::kDataFileName)), data::EmptyContactPacket());
  EXPECT_EQ(testsupport::ReadBytes(File(data::kScratchFileName)), data::EmptyContactPacket());
  EXPECT_EQ(data::EmptyContactPacket().size(), 605U);
}

TEST_F(EditingPanel, CloseDropsFractionsOfASecond) {
  data::RecordStore store;
  data::CreateContactStore(store);
  store.Append();
  store.FieldByName(data::kFieldName).SetAsString("a");
  store.FieldByName(data::kFieldBirthDate).SetAsString("2001-05-04 10:20:30.500");
  store.Post();
  store.SaveToFile(File(data::kDataFileName));
  store.SetFileName("");
  Open();
  Close();
  EXPECT_EQ(FileColumn(File(data::kDataFileName), data::kFieldBirthDate),
            std::vector<std::string>{"2001-05-04 10:20:30"});
}

TEST_F(EditingPanel, CloseRewritesADataFileThatVanished) {
  WithContacts({Named("a", "1")});
  Open();
  QFile::remove(platform::NativePath(File(data::kDataFileName)));
  Close();
  EXPECT_TRUE(dialogs_.asked.empty());
  EXPECT_EQ(FileColumn(File(data::kDataFileName), data::kFieldPhone), std::vector<std::string>{"1"});
}

TEST_F(EditingPanel, CloseStillSavesWhenTheScratchFileCannotBeWritten) {
  WithContacts({Named("a", "1")});
  QDir(platform::NativePath(Dir())).mkdir(QStringLiteral("k.cds"));  // nothing can replace a folder
  TForm1& form = Open();
  Store().Edit();
  Store().FieldByName(data::kFieldPhone).SetAsString("2");
  Store().Post();
  form.close();
  form_.reset();
  const auto errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U) << "the failed rewrite is reported";
  EXPECT_NE(errors[0].find(File(data::kScratchFileName)), std::string::npos) << errors[0];
  EXPECT_EQ(FileColumn(File(data::kDataFileName), data::kFieldPhone), std::vector<std::string>{"2"});
}

TEST_F(EditingPanel, QuickSetButtons) {
  WithContacts({Named("a"), Named("b")});
  TForm1& form = Open();
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);  // 男
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);  // 是
  EXPECT_EQ(form.DBEdit2->text(), QStr(u8"男"));
  Store().Next();  // the move stores them
  EXPECT_EQ(Column(data::kFieldSex), (std::vector<std::string>{Gb(u8"男"), ""}));
  EXPECT_EQ(Column(data::kFieldMarried), (std::vector<std::string>{Gb(u8"是"), ""}));
  QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  Store().First();
  EXPECT_EQ(Column(data::kFieldSex), (std::vector<std::string>{Gb(u8"男"), Gb(u8"女")}));
  EXPECT_EQ(Column(data::kFieldMarried), (std::vector<std::string>{Gb(u8"是"), Gb(u8"否")}));
}

TEST_F(EditingPanel, QuickSetOnAnEmptyStoreStartsARecord) {
  TForm1& form = Open();
  QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(Store().GetState(), data::RecordStore::State::Insert);
  EXPECT_EQ(Text(data::kFieldSex), Gb(u8"女"));
}

TEST_F(EditingPanel, DatePickers) {
  const QDate back = QDate::currentDate().addDays(-9131);
  WithContacts({
      {{data::kFieldName, "a"}, {data::kFieldBirthDate, "1970-01-02"}, {data::kFieldSpouseBirthDate, "1971-03-04"}},
      {{data::kFieldName, "b"}, {data::kFieldBirthDate, "1970-01-02"}},
      {{data::kFieldName, "c"}},
  });
  TForm1& form = Open();
  EXPECT_EQ(form.DateTimePicker1->date(), QDate(1970, 1, 2));
  EXPECT_EQ(form.DateTimePicker2->date(), QDate(1971, 3, 4));
  // Same birth-date text: only the spouse editor changes, and its picker reads the unset value.
  Store().Next();
  EXPECT_EQ(form.DateTimePicker1->date(), QDate(1970, 1, 2));
  EXPECT_EQ(form.DateTimePicker2->date(), QDate(1899, 12, 30));
  // No dates at all: both pickers open about 25 years back.
  Store().Next();
  EXPECT_EQ(form.DateTimePicker1->date(), back);
  EXPECT_EQ(form.DateTimePicker2->date(), back);
  EXPECT_EQ(Store().GetState(), data::RecordStore::State::Browse) << "setting the pickers wrote nothing";

  // The user picks a date: it is written as that day, without a time.
  form.DateTimePicker1->setDate(QDate(2001, 5, 4));
  EXPECT_EQ(Text(data::kFieldBirthDate), "2001-05-04");
  EXPECT_EQ(form.DBEdit4->text(), QStringLiteral("2001-05-04"));
  form.DateTimePicker2->setDate(QDate(2002, 6, 7));
  EXPECT_EQ(Text(data::kFieldSpouseBirthDate), "2002-06-07");
}

TEST_F(EditingPanel, ReloadingTheStoreUnderTheEditorsRaisesNoError) {
  WithContacts({{{data::kFieldName, "a"}, {data::kFieldBirthDate, "1970-01-02"}, {data::kFieldSpouseBirthDate, "1971-01-02"}}});
  TForm1& form = Open();
  ASSERT_FALSE(form.DBEdit5->text().isEmpty());
  Store().LoadFromFile(File(data::kDataFileName));  // closes the store first: every editor empties
  EXPECT_TRUE(dialogs_.asked.empty());
  EXPECT_EQ(form.DBEdit5->text(), QStringLiteral("1971-01-02"));
}

TEST_F(EditingPanel, InvalidDateTextIsRefusedAndKeepsTheFocus) {
  WithContacts({{{data::kFieldName, "a"}, {data::kFieldBirthDate, "1970-01-02"}}, Named("b")});
  TForm1& form = OpenActive();
  form.DBEdit4->setFocus();
  form.DBEdit4->selectAll();
  testsupport::TypeText(form.DBEdit4, QStringLiteral("1970-13-45"));
  form.DBEdit7->setFocus();
  const auto errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_NE(errors[0].find("1970-13-45"), std::string::npos) << errors[0];
  EXPECT_TRUE(form.DBEdit4->hasFocus());
  EXPECT_EQ(Text(data::kFieldBirthDate), "1970-01-02");
  // Moving to another record is refused the same way; nothing is stored.
  ClickRow(1);
  EXPECT_EQ(Store().RecNo(), 1);
  EXPECT_EQ(Store().TextAt(0, *Store().FindField(data::kFieldBirthDate)), "1970-01-02");
  EXPECT_EQ(dialogs_.Texts("error").size(), 2U);
}

TEST_F(EditingPanel, NameLookupListsEveryNameContainingTheText) {
  WithContacts({Named(Gb(u8"张三")), Named(Gb(u8"张三丰")), Named(Gb(u8"李四")), Named("xAbCx"), Named("ABD"),
                Named(Gb(u8"李四")), Named("  ")});
  TForm1& form = OpenActive();
  form.ListBox2->addItem(QStringLiteral("stale"));
  form.DBEdit1->setFocus();
  // The lookup holds the trimmed, non-blank names in record order, duplicates included.
  EXPECT_EQ(form.NameLookup().size(), 6U);
  form.DBEdit1->selectAll();
  testsupport::TypeText(form.DBEdit1, QStr(u8"张三"));
  EXPECT_EQ(Lookup(), (std::vector<std::string>{Gb(u8"张三"), Gb(u8"张三丰")}));
  EXPECT_EQ(form.ListBox2->count(), 0);
  form.DBEdit1->selectAll();
  testsupport::TypeText(form.DBEdit1, QStringLiteral("abc"));
  EXPECT_EQ(Lookup(), std::vector<std::string>{"xAbCx"});
  form.DBEdit1->selectAll();
  testsupport::TypeText(form.DBEdit1, QStr(u8"李"));
  EXPECT_EQ(Lookup(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"李四")}));
  // Leaving the editor ends the lookup; the list keeps what it last showed.
  form.DBEdit7->setFocus();
  EXPECT_TRUE(form.NameLookup().empty());
  EXPECT_EQ(Lookup().size(), 2U);
}

// The lookup reads the names as they are stored at each letter: a name posted from inside the
// editor (Down moves on and posts the record) is found by its new text, not the old.
TEST_F(EditingPanel, NameLookupFindsANamePostedFromInsideTheEditor) {
  WithContacts({Named("aa"), Named("cc")});
  TForm1& form = OpenActive();
  form.DBEdit1->setFocus();
  form.DBEdit1->selectAll();
  testsupport::TypeText(form.DBEdit1, QStringLiteral("bb"));
  QTest::keyClick(form.DBEdit1, Qt::Key_Down);
  ASSERT_EQ(Text(data::kFieldName), "cc");
  form.DBEdit1->selectAll();
  testsupport::TypeText(form.DBEdit1, QStringLiteral("b"));
  EXPECT_EQ(Lookup(), std::vector<std::string>{"bb"});
  form.DBEdit1->selectAll();
  testsupport::TypeText(form.DBEdit1, QStringLiteral("a"));
  EXPECT_TRUE(Lookup().empty());
}

TEST_F(EditingPanel, EnteringTheNameEditorOnAnEmptyStoreCreatesARecord) {
  TForm1& form = OpenActive();
  form.DBEdit1->setFocus();
  EXPECT_EQ(Store().RecordCount(), 1);
  EXPECT_EQ(form.Label30->text(), QStr(u8"记录总数: 1   当前记录: 1"));
}

TEST_F(EditingPanel, ArrowKeysInTheNameEditorBrowseOnRelease) {
  WithContacts({Named("a"), Named("b"), Named("c")});
  TForm1& form = OpenActive();
  form.DBEdit1->setFocus();
  QTest::keyClick(form.DBEdit1, Qt::Key_Down);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("b"));
  EXPECT_EQ(form.Label30->text(), QStr(u8"记录总数: 3   当前记录: 2"));
  // A held key repeats; only the final release moves.
  QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(form.DBEdit1, &repeatedRelease);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("b"));
  QTest::keyClick(form.DBEdit1, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("a"));
  EXPECT_TRUE(form.DBEdit1->hasFocus());
}

TEST_F(EditingPanel, StatusLineFollowsTheCurrentRecord) {
  WithContacts({Named("a"), Named("a"), Named("b")});
  TForm1& form = Open();
  EXPECT_EQ(form.Label30->text(), QStr(u8"记录总数: 3   当前记录: 1"));
  Store().Next();  // the same name: the editor's text does not change, the number does
  EXPECT_EQ(form.Label30->text(), QStr(u8"记录总数: 3   当前记录: 2"));
  Store().Next();
  EXPECT_EQ(form.Label30->text(), QStr(u8"记录总数: 3   当前记录: 3"));
}

// The grid is told of each change by rows added or removed at its end and every row marked
// changed, not by a reset: after each of the user's ways of changing the records it must still
// show every record in its row, mark the current one and select it, and a row vanishing under
// the grid's current index must not move the store's cursor.
TEST_F(EditingPanel, TheGridShowsEveryRecordInItsRowAfterEachChange) {
  WithContacts({Named("b", "1"), Named("d", "2"), Named("f", "3")});
  TForm1& form = OpenActive();
  const auto& model = *form.DBGrid1->Model();
  int nameColumn = -1;
  for (int c = 0; c < model.columnCount(); ++c)
    if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStr(u8"姓名")) nameColumn = c;
  ASSERT_GE(nameColumn, 0);
  const auto typeName = [&](const char8_t* name) {
    form.DBEdit1->selectAll();
    testsupport::TypeText(form.DBEdit1, QStr(name));
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> names;  // the grid's rows, the open record's row last
    std::string current;
  } steps[] = {
      {"add: the new record's row at the end",
       [&] { Store().Append(); }, {"b", "d", "f", ""}, ""},
      {"cancelled: the row goes", [&] { Store().Cancel(); }, {"b", "d", "f"}, "b"},
      {"Add and enter the name editor: stored nameless, first",
       [&] { QTest::mouseClick(form.BitBtn2, Qt::LeftButton); }, {"", "b", "d", "f"}, ""},
      {"a name typed and saved: the record moves to its place",
       [&] {
         typeName(u8"e");
         QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
       },
       {"b", "d", "e", "f"}, "e"},
      {"renamed to the front",
       [&] {
         form.DBEdit1->setFocus();
         typeName(u8"a");
         QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
       },
       {"a", "b", "d", "f"}, "a"},
      {"the last record deleted",
       [&] {
         ClickRow(3);
         form.N1->trigger();
       },
       {"a", "b", "d"}, "d"},
      {"a middle record deleted",
       [&] {
         ClickRow(1);
         form.N1->trigger();
       },
       {"a", "d"}, "d"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    QApplication::processEvents();
    std::vector<std::string> shown;
    for (int r = 0; r < model.rowCount(); ++r)
      shown.push_back(publicfunction::ToGb(model.data(model.index(r, nameColumn), Qt::DisplayRole).toString()));
    EXPECT_EQ(shown, step.names);
    EXPECT_EQ(Text(data::kFieldName), step.current);
    const int row = Store().RecNo() - 1;
    EXPECT_EQ(form.DBGrid1->currentIndex().row(), row);
    EXPECT_TRUE(form.DBGrid1->selectionModel()->isRowSelected(row, {}));
    for (int r = 0; r < model.rowCount(); ++r)
      EXPECT_EQ(model.headerData(r, Qt::Vertical, Qt::DisplayRole).toString().isEmpty(), r != row) << "row " << r;
  }
}

// The row header measures the record indicator once instead of a hundred rows at each move, and
// the column header keeps its measure: both must come out as Qt's own measuring makes them, the
// row header before and after the grid gets more records.
TEST_F(EditingPanel, TheRowHeaderIsAsWideAsTheRecordIndicatorNeeds) {
  WithContacts({Named("a"), Named("b")});
  TForm1& form = Open();
  QStandardItemModel reference(3, 1);
  reference.setVerticalHeaderItem(1, new QStandardItem(QStringLiteral("▶")));
  QTableView measuring;
  measuring.setModel(&reference);
  measuring.verticalHeader()->setFont(form.DBGrid1->verticalHeader()->font());
  const int width = measuring.verticalHeader()->sizeHint().width();
  EXPECT_EQ(form.DBGrid1->verticalHeader()->sizeHint().width(), width);
  QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(form.DBGrid1->verticalHeader()->sizeHint().width(), width);
  EXPECT_GE(form.DBGrid1->verticalHeader()->width(), width);

  // The column header keeps Qt's own measure of the captions.
  QHeaderView captions(Qt::Horizontal);
  captions.setModel(form.DBGrid1->model());
  captions.setFont(form.DBGrid1->horizontalHeader()->font());
  EXPECT_EQ(form.DBGrid1->horizontalHeader()->sizeHint(), captions.sizeHint());
}

namespace {

// What the memo says above a note it shows only in part.
QString PartNotice(int characters) {
  return QStr(u8"（内容过长，这里只显示前 %1 个字，而且不能修改；全文仍完整保存在记录中，不会丢失。）").arg(characters) +
         QStringLiteral("\n\n");
}

// Texts of any size: where they part, rather than pages of bytes.
::testing::AssertionResult SameText(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " and " << want.size() << " bytes, apart from byte " << at
                                       << ": \"" << got.substr(at, 40) << "\" for \"" << want.substr(at, 40) << "\"";
}

::testing::AssertionResult SameText(const QString& got, const QString& want) {
  return SameText(got.toStdString(), want.toStdString());
}

::testing::AssertionResult SameTexts(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " texts for " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (auto same = SameText(got[i], want[i]); !same) return same << " (text " << i << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace

// A note is shown whole up to a line of DBMemo::kLongestShownLine characters and
// DBMemo::kMostShown in all; past either, the notice and the note's start up to the first limit
// reached, read-only, and whatever then happens to the editor's text, the stored note stays.
TEST(DBMemo, ShowsANoteWholeWithinTheLimitsAndOnlyItsStartPastThem) {
  testsupport::Application();
  const auto repeat = [](const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
  };
  const std::string longLine(10'000, 'a');
  const std::string han = Gb(u8"𠀀");  // one character, two UTF-16 units
  struct Case {
    const char* what;
    std::string stored;
    QString shown;  // with the notice when shown in part
    bool part;
  } cases[] = {
      {"an empty note", "", QString(), false},
      {"lines", "a\r\nb", QStringLiteral("a\nb"), false},
      {"a line at the limit", longLine, QString::fromLatin1(longLine), false},
      {"lines at the limit, as many as fit",
       repeat(std::string(9'999, 'b') + "\r\n", 20), QString::fromLatin1(repeat(std::string(9'999, 'b') + "\n", 20)), false},
      {"a line one over", longLine + "z", PartNotice(10'000) + QString::fromLatin1(longLine), true},
      {"the first long line ends what is shown",
       "x\r\n" + longLine + "zz\r\ny", PartNotice(10'002) + QStringLiteral("x\n") + QString::fromLatin1(longLine), true},
      {"short lines past the total",
       repeat(std::string(99, 'c') + "\r\n", 2'001), PartNotice(200'000) + QString::fromLatin1(repeat(std::string(99, 'c') + "\n", 2'000)),
       true},
      {"never half a character", "a" + repeat(han, 6'000),
       PartNotice(5'000) + QStringLiteral("a") + QString::fromStdU32String(std::u32string(4'999, U'\U00020000')), true},
      {"a note of megabytes in lines",
       repeat(std::string(49, 'd') + "\r\n", 40'000), PartNotice(200'000) + QString::fromLatin1(repeat(std::string(49, 'd') + "\n", 4'000)),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data::RecordStore store;
    data::CreateContactStore(store);
    store.Append();
    store.FieldByName(data::kFieldName).SetAsString("a");
    store.FieldByName(data::kFieldRemarks).SetAsString(c.stored);
    store.Post();
    app::DataSource source(store);
    std::vector<std::string> errors;
    app::DBMemo memo(source, data::kFieldRemarks, [&](const std::string& m) { errors.push_back(m); });
    EXPECT_TRUE(SameText(memo.toPlainText(), c.shown));
    EXPECT_EQ(memo.ShowsPart(), c.part);
    EXPECT_EQ(memo.isReadOnly(), c.part);
    // Text put in by code, where a user cannot type: a note shown in part never takes it.
    memo.moveCursor(QTextCursor::End);
    memo.insertPlainText(QStringLiteral("+"));
    memo.HandIn();
    EXPECT_EQ(store.GetState(), c.part ? data::RecordStore::State::Browse : data::RecordStore::State::Edit);
    if (!c.part) store.Post();
    EXPECT_TRUE(SameText(store.FieldByName(data::kFieldRemarks).AsString(), c.part ? c.stored : c.stored + "+"));
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(EditingPanel, ANoteOfAMegabyteInOneLineStaysWholeThroughPostsSavesAndMoves) {
  // Letters and digits without a space give the layout no place to break the line: the note
  // that held the window longest.
  std::string note = Gb(u8"开头");
  while (note.size() < (1u << 20)) note += "0123456789abcdef";
  WithContacts({{{data::kFieldName, "a"}, {data::kFieldRemarks, note}}, {{data::kFieldName, "b"}, {data::kFieldRemarks, "short"}}});
  TForm1& form = OpenActive();
  ASSERT_EQ(Text(data::kFieldName), "a");
  app::DBMemo& memo = *form.DBMemo3;
  EXPECT_TRUE(memo.ShowsPart());
  EXPECT_TRUE(memo.isReadOnly());
  const QString shown = memo.toPlainText();
  EXPECT_TRUE(shown.startsWith(PartNotice(10'000))) << shown.left(80).toStdString();
  EXPECT_TRUE(SameText(shown.mid(PartNotice(10'000).size()), publicfunction::ToQString(note).left(10'000)));
  // The grid's cell holds the start too, as much as a column can show.
  const auto& model = *form.DBGrid1->Model();
  int remarksColumn = -1;
  for (int c = 0; c < model.columnCount(); ++c)
    if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStr(u8"备注")) remarksColumn = c;
  ASSERT_GE(remarksColumn, 0);
  EXPECT_TRUE(SameText(model.data(model.index(0, remarksColumn), Qt::DisplayRole).toString(),
                       publicfunction::ToQString(note).left(1'000) + QStr(u8"…")));
  EXPECT_EQ(model.data(model.index(1, remarksColumn), Qt::DisplayRole).toString(), QStringLiteral("short"));

  // The user tries to type into it, and edits another field of the record, which is posted,
  // saved, left and come back to.
  memo.setFocus();
  testsupport::TypeText(&memo, QStringLiteral("x"));
  form.DBEdit7->setFocus();
  testsupport::TypeText(form.DBEdit7, QStringLiteral("123"));
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_TRUE(SameTexts(FileColumn(File(data::kDataFileName), data::kFieldRemarks), {note, "short"}));
  EXPECT_EQ(Column(data::kFieldPhone), (std::vector<std::string>{"123", ""}));
  ClickRow(1);
  EXPECT_EQ(Text(data::kFieldName), "b");
  EXPECT_FALSE(memo.ShowsPart());
  EXPECT_FALSE(memo.isReadOnly());
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("short"));

  // A note within the limits is edited as ever.
  memo.setFocus();
  memo.moveCursor(QTextCursor::End);
  testsupport::TypeText(&memo, QStringLiteral("er"));
  ClickRow(0);
  EXPECT_TRUE(memo.ShowsPart());
  EXPECT_TRUE(SameTexts(Column(data::kFieldRemarks), {note, "shorter"}));
  Close();
  EXPECT_TRUE(SameTexts(FileColumn(File(data::kDataFileName), data::kFieldRemarks), {note, "shorter"}));
  EXPECT_TRUE(dialogs_.asked.empty());
}
