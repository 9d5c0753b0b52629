/*
 * Drives the main window's search panel. Searches run from the text and field boxes into the
 * working list, ListBox4. Each test opens over four contacts and a list-library file holding only
 * zz, which starts as the working list. A search first writes the list it replaces to that list's
 * own file. Only then does it fill the working list, make a matching record current and keep the
 * text in the history. The helpers set both boxes and press Return as a user would. They read the
 * working list entries, the current name and the results file path.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "contactschema.h"
#include "gbtext.h"
#include "filesystem.h"
#include "dbcontrols.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;

// Empty relation or introducer leaves that field out rather than storing an empty value.
Contact Person(const std::string& name, const std::string& relation = "", const std::string& introducer = "") {
  Contact c{{data::kFieldName, name}};
  if (!relation.empty()) c[data::kFieldRelationship] = relation;
  if (!introducer.empty()) c[data::kFieldIntroducer] = introducer;
  return c;
}

class SearchPanel : public testsupport::WindowTest {
 protected:
  SearchPanel() {
    // 张三 and 张三丰 share the initials zs, and 张三 is 张三丰's introducer. 张三 and 李四 have relation A,
    // while 张三丰 has lowercase b.
    WithContacts({Person(Gb(u8"张三"), "A"), Person(Gb(u8"张三丰"), "b", Gb(u8"张三")), Person(Gb(u8"李四"), "A"),
                  Person("zz")});
    WithFile(data::kListLibraryDirName + "/" + Gb(u8"空.txt"), "zz\r\n");
  }
  // The field defaults to 姓名.
  void Search(const QString& text, const char8_t* field = u8"姓名") {
    Form().ComboBox1->setCurrentText(QStr(field));
    Form().ComboBox2->setCurrentText(text);
    QTest::keyClick(Form().ComboBox2, Qt::Key_Return);  // where the focused box receives it
  }
  std::vector<std::string> Working() { return app::Entries(Form().ListBox4); }
  std::string Current() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }
  std::string ResultsFile() { return data::InListLibrary(Dir(), data::kSearchResultsFileName); }
};

}  // namespace

TEST_F(SearchPanel, EnterSearchesByInitialsAndMakesTheFirstResultCurrent) {
  TForm1& form = Open();
  // Set to the not-found grey first, so the test can see a search put the button face colour back.
  form.SetPanel6Colour(TForm1::kNotFoundGrey);
  form.ComboBox2->setCurrentText(QString());
  // Typed key by key into the line edit, the way a user enters the text.
  testsupport::TypeText(form.ComboBox2->lineEdit(), QStringLiteral("zs"));
  EXPECT_EQ(Working(), std::vector<std::string>{"zz"}) << "typing alone searches nothing";
  QTest::keyClick(form.ComboBox2->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Working(), (std::vector<std::string>{Gb(u8"张三"), Gb(u8"张三丰")}));
  EXPECT_EQ(Current(), Gb(u8"张三"));
  EXPECT_EQ(form.ListBox4->currentRow(), 0);
  EXPECT_TRUE(form.ListBox4->item(0)->isSelected());
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"搜索结果"));
  EXPECT_EQ(form.WorkingListFile, ResultsFile());
  EXPECT_EQ(form.Panel6Colour(), TForm1::ButtonFace());
  // The list left behind was written to its own file; the results file is empty until the next write.
  EXPECT_EQ(testsupport::ReadBytes(data::InListLibrary(Dir(), Gb(u8"空.txt"))), "zz\r\n");
  EXPECT_EQ(testsupport::ReadBytes(ResultsFile()), "");
  // ListBox2 lists those introduced by the current record, and 张三 introduced 张三丰.
  EXPECT_EQ(app::Entries(form.ListBox2), std::vector<std::string>{Gb(u8"张三丰")}) << "the introducer tree follows";
  const auto selected = form.ListBox1->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front()->text(), QStr(u8"搜索结果"));
  // The typed text is kept as typed, not the names found.
  EXPECT_EQ(form.SearchHistory(), std::vector<std::string>{"zs"});
  // Controls are enabled again once the search is over.
  EXPECT_FALSE(form.ClientDataSet1.ControlsDisabled());
}

TEST_F(SearchPanel, FruitlessSearchKeepsTheCurrentRecordAndSaysNothing) {
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  Search(QStringLiteral("nobody"));
  // An empty result empties the working list, yet 李四 stays current and no dialog appears.
  EXPECT_TRUE(Working().empty());
  EXPECT_EQ(Current(), Gb(u8"李四"));
  EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(SearchPanel, RefineKeepsListedNamesOrRestoresThemWithAMessage) {
  TForm1& form = Open();
  Search(QStr(u8"张"));
  ASSERT_EQ(Working().size(), 2U);
  form.ComboBox2->setCurrentText(QStr(u8"丰"));
  // BitBtn4 narrows the listed names by the box's text. Of 张三 and 张三丰, only the second contains 丰.
  QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张三丰")});
  EXPECT_EQ(Current(), Gb(u8"张三丰"));
  // The results list was written to the results file before being emptied and refilled.
  EXPECT_EQ(testsupport::ReadBytes(ResultsFile()), "");

  form.ComboBox2->setCurrentText(QStr(u8"李"));
  // No listed name contains 李, so the list is restored unchanged and a message says so.
  QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
  EXPECT_EQ(dialogs_.Texts("message"), std::vector<std::string>{Gb(u8"找到不匹配的记录!!")});
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张三丰")});
  EXPECT_EQ(form.WorkingListFile, ResultsFile());
}

TEST_F(SearchPanel, RefineOnAnEmptyListDoesNothing) {
  TForm1& form = Open();
  form.SetWorkingList({});
  form.ComboBox2->setCurrentText(QStringLiteral("new text"));
  QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
  EXPECT_TRUE(form.SearchHistory().empty()) << "not even the history changes";
  EXPECT_EQ(form.WorkingListFile, data::InListLibrary(Dir(), Gb(u8"空.txt")));
}

TEST_F(SearchPanel, Return) {
  TForm1& form = Open();
  QTest::mouseClick(form.BitBtn9, Qt::LeftButton);  // before any search: nothing
  EXPECT_EQ(Working(), std::vector<std::string>{"zz"});
  Search(QStringLiteral("zs"));
  Search(QStringLiteral("nobody"));  // started on the results list
  Search(QStringLiteral("nobody2"));  // started on an empty list: the saved text stays
  // BitBtn9 brings back the two names zs found, not the empty lists of the later searches.
  QTest::mouseClick(form.BitBtn9, Qt::LeftButton);
  EXPECT_EQ(Working(), (std::vector<std::string>{Gb(u8"张三"), Gb(u8"张三丰")}));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"搜索结果"));
}

TEST_F(SearchPanel, FieldChoiceFallsBackToAllAndDoubleClickResetsIt) {
  TForm1& form = Open();
  // 姓 is not offered as a field, so the box falls back to 全部, and zz is found by searching every
  // field.
  Search(QStringLiteral("zz"), u8"姓");
  EXPECT_EQ(form.ComboBox1->currentText(), QStr(u8"全部"));
  EXPECT_EQ(Working(), std::vector<std::string>{"zz"});
  // A double-click in the field box sets it back to 姓名.
  QTest::mouseDClick(form.ComboBox1->lineEdit(), Qt::LeftButton);
  EXPECT_EQ(form.ComboBox1->currentText(), QStr(u8"姓名"));
}

TEST_F(SearchPanel, LevelButtonsSearchTheRelationship) {
  TForm1& form = Open();
  // BitBtn10 searches relationship A and lists 李四 before 张三.
  QTest::mouseClick(form.BitBtn10, Qt::LeftButton);
  EXPECT_EQ(form.ComboBox1->currentText(), QStr(u8"关系"));
  EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("A"));
  EXPECT_EQ(Working(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"张三")}));
  // BitBtn11 searches B and finds 张三丰, whose relationship is lowercase b, so the match ignores
  // case. The history holds the newest text first.
  QTest::mouseClick(form.BitBtn11, Qt::LeftButton);
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张三丰")});
  EXPECT_EQ(form.SearchHistory(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(SearchPanel, PinAndGoBack) {
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  form.N2->trigger();
  // Moves the data set away from 李四 between the two triggers.
  form.ClientDataSet1.Last();
  form.N3->trigger();
  EXPECT_EQ(Current(), Gb(u8"李四"));
}

TEST_F(SearchPanel, HistoryIsReadAtStartAndItsFirst22WrittenAtClose) {
  std::vector<std::string> thirty;
  // Thirty entries, t0 to t29, written as the history file before the window opens.
  for (int i = 0; i < 30; ++i) thirty.push_back("t" + std::to_string(i));
  WithFile(data::kSearchHistoryFileName, lists::FormatListText(thirty));
  TForm1& form = Open();
  EXPECT_EQ(form.ComboBox2->count(), 30);
  EXPECT_TRUE(form.ComboBox2->currentText().isEmpty()) << "the search box starts empty";
  Search(QStringLiteral("T3"));  // present in another case: not moved, not added
  Search(QStringLiteral("  t3"));  // leading spaces: a new entry
  Close();
  const auto saved = lists::ReadListFile(File(data::kSearchHistoryFileName));
  // 31 entries in all, of which the first 22 are written: the new "  t3" in front, then t0
  // onwards.
  ASSERT_EQ(saved.size(), 22U);
  EXPECT_EQ(saved[0], "  t3");
  EXPECT_EQ(saved[1], "t0");
}

TEST_F(SearchPanel, MissingHistoryFileIsAnEmptyHistory) {
  // The history file must exist beforehand for the remove to succeed, so the window starts without
  // one.
  ASSERT_TRUE(QFile::remove(platform::NativePath(File(data::kSearchHistoryFileName))));
  TForm1& form = Open();
  EXPECT_TRUE(dialogs_.asked.empty());
  EXPECT_EQ(form.ComboBox2->count(), 0);
  EXPECT_TRUE(form.GateOpen()) << "start-up went on to the gate";
  Close();
  // The close writes an empty history file in place of the missing one.
  EXPECT_EQ(testsupport::ReadBytes(File(data::kSearchHistoryFileName)), "");
}

TEST_F(SearchPanel, UnwritableResultsFileLeavesTheWorkingListAlone) {
  TForm1& form = Open();
  QFile::remove(platform::NativePath(ResultsFile()));
  QDir(platform::NativePath(Dir())).mkpath(platform::NativePath(ResultsFile()));  // a folder in its way
  Search(QStringLiteral("zs"));
  // Exactly one error, and neither the working list nor its file changed.
  EXPECT_EQ(dialogs_.Texts("error").size(), 1U);
  EXPECT_EQ(Working(), std::vector<std::string>{"zz"});
  EXPECT_EQ(form.WorkingListFile, data::InListLibrary(Dir(), Gb(u8"空.txt")));
  EXPECT_FALSE(form.ClientDataSet1.ControlsDisabled());
}

TEST_F(SearchPanel, TheRecordThatMatchedBecomesCurrentNotTheFirstOfItsName) {
  // Two records with the same name that differ only in phone.
  Contact first = Person(Gb(u8"张伟"));
  first[data::kFieldPhone] = "13900000001";
  Contact second = Person(Gb(u8"张伟"));
  second[data::kFieldPhone] = "13900000002";
  WithContacts({first, second, Person(Gb(u8"李四"))});
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  // Searched by phone, so only the second 张伟 matches.
  Search(QStringLiteral("13900000002"), u8"电话");
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张伟")});
  EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("13900000002")) << "the editor shows the second 张伟";
  EXPECT_EQ(Current(), Gb(u8"张伟"));
  // A click on the name still goes by the name: the first 张伟.
  QTest::mouseClick(form.ListBox4->viewport(), Qt::LeftButton, {},
                    form.ListBox4->visualItemRect(form.ListBox4->item(0)).center());
  EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("13900000001"));
  // Found by the pinyin of the name, the first one that matched.
  Search(QStringLiteral("zhangw"));
  // Both records match by name, so the name is listed twice and the first match becomes current.
  EXPECT_EQ(Working(), (std::vector<std::string>{Gb(u8"张伟"), Gb(u8"张伟")}));
  EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("13900000001"));
}
