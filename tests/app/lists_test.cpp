#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QMimeData>
#include <QDropEvent>
#include <QScrollBar>
#include <QFontMetrics>
#include <set>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "contactschema.h"
#include "gbtext.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "inifile.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "windowfixture.h"
#include "worklistbox.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;
Contact Named(const std::string& name) { return {{data::kFieldName, name}}; }

class Lists : public testsupport::WindowTest {
 protected:
  std::string Lib(const char8_t* name) { return data::InListLibrary(Dir(), Gb(name)); }
  void WithList(const char8_t* name, const std::vector<std::string>& entries) {
    WithFile(data::kListLibraryDirName + "/" + Gb(name), lists::FormatListText(entries));
  }
  std::vector<std::string> ListFile(const std::string& path) { return lists::ReadListFile(path); }
  std::vector<std::string> Working() { return app::Entries(Form().ListBox4); }
  std::vector<std::string> Library() { return app::Entries(Form().ListBox1); }
  std::string SelectedLibraryEntry() {
    const auto selected = Form().ListBox1->selectedItems();
    return selected.isEmpty() ? "<none>" : app::EntryBytes(selected.front());
  }
  std::string Option(const std::string& key) {
    return platform::IniFile(File(data::kOptionsFileName)).ReadString(data::kOptionsSection, key, "<none>");
  }
  void ClickLibrary(int row) {
    QListWidget* box = Form().ListBox1;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
  }
  void ClickWorking(int row, Qt::KeyboardModifiers modifiers = {}) {
    QListWidget* box = Form().ListBox4;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, modifiers, box->visualItemRect(box->item(row)).center());
  }
  std::string CurrentName() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }
};

}  // namespace

TEST_F(Lists, FirstStartLoadsTheEmptyListAndMarksIt) {
  WithContacts({Named("a"), Named("b")});
  WithList(u8"空.txt", {"b", "c"});
  TForm1& form = Open();
  EXPECT_EQ(Working(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt"));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"空.txt"));
  EXPECT_EQ(Library(), (std::vector<std::string>{Gb(u8"搜索结果"), Gb(u8"空")}));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"空"));
  EXPECT_EQ(CurrentName(), "a");
}

TEST_F(Lists, RememberedListFromAnotherFolderIsLookedUpByItsName) {
  WithList(u8"会员.txt", {"x"});
  WithList(u8"VIP.txt", {"v"});
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=D:\\备份\\会员.txt\r\n"));
  TForm1& form = Open();
  EXPECT_EQ(Working(), std::vector<std::string>{"x"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"会员.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"会员"));
  form_.reset();

  // The exact match ignores ASCII case and wins over the marking by substring.
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=e:\\old\\vip.TXT\r\n"));
  Open();
  EXPECT_EQ(Working(), std::vector<std::string>{}) << "no file named vip.TXT in the library here";
  EXPECT_EQ(SelectedLibraryEntry(), "VIP");
}

TEST_F(Lists, MissingRememberedListLeavesTheWorkingListWithoutAFile) {
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=/gone/旧.txt\r\n当前姓名=x\r\n"));
  TForm1& form = Open();
  EXPECT_TRUE(form.WorkingListFile.empty());
  form.AddToWorkingList("n");
  Close();
  EXPECT_EQ(Option(data::kListNameKey), "/gone/" + Gb(u8"旧.txt"));
  EXPECT_EQ(testsupport::ReadBytes(File(data::kCurrentListCopyFileName)), "n\r\n");
}

TEST_F(Lists, ShutdownWritesTheListTheKeysAndTheCopyAndTheNextStartFindsThem) {
  WithContacts({Named("a"), Named("b"), Named("c")});
  WithList(u8"客户.txt", {"a"});
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=客户.txt\r\n"));
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {"c"});
  QTest::keyClick(form.DBGrid1, Qt::Key_F5);
  Close();
  EXPECT_EQ(ListFile(Lib(u8"客户.txt")), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ListFile(File(data::kCurrentListCopyFileName)), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Option(data::kListNameKey), Lib(u8"客户.txt"));
  EXPECT_EQ(Option(data::kCurrentNameKey), "c");

  Open();
  EXPECT_EQ(Working(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(CurrentName(), "c");
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"客户"));
}

TEST_F(Lists, EntriesKeepBytesThatAreNotGbk) {
  const std::vector<std::string> odd = {std::string("\x80\xFF"), "", std::string("a\xD5"), Gb(u8"张三")};
  WithList(u8"空.txt", odd);
  Open();
  EXPECT_EQ(Working(), odd);
  Close();
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), odd);
}

TEST_F(Lists, SwitchingWithArrowKeysWritesEachListBack) {
  WithContacts({Named("a")});
  WithList(u8"一.txt", {"1"});
  WithList(u8"二.txt", {"2"});
  WithList(u8"三.txt", {"3"});
  TForm1& form = Open();
  ClickLibrary(0);
  ASSERT_EQ(SelectedLibraryEntry(), Gb(u8"一"));
  EXPECT_EQ(Working(), std::vector<std::string>{"1"});
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"一"));
  form.AddToWorkingList("a");
  QTest::keyClick(form.ListBox1, Qt::Key_Down);
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"三"));
  EXPECT_EQ(ListFile(Lib(u8"一.txt")), (std::vector<std::string>{"1", "a"}));
  form.AddToWorkingList("b");
  QTest::keyClick(form.ListBox1, Qt::Key_Down);
  EXPECT_EQ(ListFile(Lib(u8"三.txt")), (std::vector<std::string>{"3", "b"}));
  EXPECT_EQ(form.WorkingListFile, Lib(u8"二.txt"));
}

TEST_F(Lists, LibraryEntryWithoutATextFileOnlyResetsThePanelColour) {
  WithList(u8"名单.doc", {"d"});
  WithList(u8"空.txt", {"e"});
  TForm1& form = Open();
  ASSERT_EQ(Library()[0], Gb(u8"名单"));
  form.SetPanel6Colour(TForm1::kNotFoundGrey);
  ClickLibrary(0);
  EXPECT_EQ(form.Panel6Colour(), TForm1::ButtonFace());
  EXPECT_EQ(Working(), std::vector<std::string>{"e"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt"));
}

TEST_F(Lists, DeletingAListWritesTheWorkingListFirstAndSwitchesToTheFirstEntry) {
  WithList(u8"甲.txt", {"first"});
  WithList(u8"乙.txt", {"second"});
  WithList(u8"空.txt", {"e"});
  TForm1& form = Open();  // working list: 空.txt
  form.AddToWorkingList("added");
  // Library order: 乙 甲 搜索结果 空 (by character code). Select 甲 and press Delete.
  const std::vector<std::string> library = Library();
  ASSERT_EQ(library.front(), Gb(u8"乙"));
  form.ListBox1->setCurrentRow(static_cast<int>(std::find(library.begin(), library.end(), Gb(u8"甲")) - library.begin()));
  dialogs_.yesNoAnswers = {false, true};
  QTest::keyClick(form.ListBox1, Qt::Key_Delete);
  EXPECT_TRUE(platform::FileExists(Lib(u8"甲.txt"))) << "No keeps the file";
  QTest::keyClick(form.ListBox1, Qt::Key_Delete);
  EXPECT_FALSE(platform::FileExists(Lib(u8"甲.txt")));
  EXPECT_EQ(dialogs_.asked.back().caption, Gb(u8"确认!"));
  EXPECT_EQ(dialogs_.Texts("yesno"), (std::vector<std::string>{Gb(u8"是否要删除列表?"), Gb(u8"是否要删除列表?")}));
  // The list left behind kept its new name; the first library entry is the working list now.
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), (std::vector<std::string>{"e", "added"}));
  EXPECT_EQ(Working(), std::vector<std::string>{"second"});
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"乙.txt"));
  EXPECT_EQ(form.WorkingListFile, Lib(u8"乙.txt"));
}

TEST_F(Lists, ChangeListBindsTheFileOnlyOnceItIsRead) {
  WithList(u8"空.txt", {"e"});
  WithList(u8"客户.txt", {"k"});
  TForm1& form = Open();
  form.AddToWorkingList("x");
  dialogs_.fileAnswers = {Lib(u8"客户.txt")};
  form.N6->trigger();
  EXPECT_EQ(dialogs_.asked.back().request.initialDirectory, data::ListLibraryDirectory(Dir()));
  EXPECT_EQ(dialogs_.asked.back().request.fileName, Lib(u8"空.txt"));
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), (std::vector<std::string>{"e", "x"}));
  EXPECT_EQ(Working(), std::vector<std::string>{"k"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"客户.txt"));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"客户.txt"));
}

TEST_F(Lists, ChangeListToAFileThatCannotBeReadKeepsTheOldBinding) {
  WithList(u8"空.txt", {"e"});
  TForm1& form = Open();
  dialogs_.fileAnswers = {Lib(u8"没有.txt")};
  form.N6->trigger();
  ASSERT_EQ(dialogs_.Texts("error").size(), 1U);
  EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt"));
  EXPECT_EQ(Working(), std::vector<std::string>{"e"});
  EXPECT_FALSE(platform::FileExists(Lib(u8"没有.txt")));
}

TEST_F(Lists, SaveListAs) {
  WithList(u8"空.txt", {"e"});
  WithList(u8"旧.txt", {"old"});
  TForm1& form = Open();
  dialogs_.fileAnswers = {Lib(u8"旧.txt"), Lib(u8"旧.txt"), Lib(u8"新.txt")};
  dialogs_.yesNoAnswers = {false, true};
  QTest::mouseClick(form.BitBtn7, Qt::LeftButton);  // exists, No: nothing happens
  EXPECT_EQ(ListFile(Lib(u8"旧.txt")), std::vector<std::string>{"old"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt"));
  EXPECT_EQ(dialogs_.asked.back().text, Gb(u8"文件已经存在,是否覆盖?"));
  EXPECT_EQ(dialogs_.asked.back().caption, Gb(u8"提示!"));
  form.N5->trigger();  // exists, Yes
  EXPECT_EQ(ListFile(Lib(u8"旧.txt")), std::vector<std::string>{"e"});
  form.N5->trigger();  // a new file: no question
  EXPECT_EQ(ListFile(Lib(u8"新.txt")), std::vector<std::string>{"e"});
  EXPECT_EQ(dialogs_.Texts("yesno").size(), 2U);
  EXPECT_EQ(form.WorkingListFile, Lib(u8"新.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"新"));
}

TEST_F(Lists, AppendAddsNamesNotThereInAnyCaseAndKeepsTheFile) {
  WithList(u8"空.txt", {"tom", "ann"});
  WithList(u8"另.txt", {"Tom", "TOM", "bob", "bob"});
  TForm1& form = Open();
  dialogs_.fileAnswers = {Lib(u8"另.txt")};
  form.N7->trigger();
  EXPECT_EQ(Working(), (std::vector<std::string>{"tom", "ann", "bob"}));
  EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt"));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"空.txt"));
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), (std::vector<std::string>{"tom", "ann"})) << "nothing written yet";
}

TEST_F(Lists, ClearAsksAndTheFileIsEmptiedAtShutdown) {
  WithList(u8"空.txt", {"a", "b"});
  TForm1& form = Open();
  dialogs_.yesNoAnswers = {false, true};
  form.N10->trigger();
  EXPECT_EQ(Working().size(), 2U);
  form.N10->trigger();
  EXPECT_TRUE(Working().empty());
  EXPECT_EQ(dialogs_.Texts("yesno").back(), Gb(u8"清空后不能复原,是不真的清空(Y/N)?"));
  Close();
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"空.txt")), "");
}

TEST_F(Lists, GridF5AddsTheCurrentNameUnlessListedInAnyCase) {
  WithContacts({Named("Tom"), Named("ann")});
  WithList(u8"空.txt", {"tom"});
  TForm1& form = Open();
  QTest::keyClick(form.DBGrid1, Qt::Key_F5);  // Tom comes first (T < a): listed as tom already
  EXPECT_EQ(Working(), std::vector<std::string>{"tom"});
  form.ClientDataSet1.Last();
  QTest::keyClick(form.DBGrid1, Qt::Key_F5);
  form.F51->trigger();
  EXPECT_EQ(Working(), (std::vector<std::string>{"tom", "ann"}));
  EXPECT_EQ(CurrentName(), "ann");
}

TEST_F(Lists, RemovingNamesTakesExactlyTheSelectedOnes) {
  WithList(u8"空.txt", {"a", "x@x", "b", "c"});
  TForm1& form = Open();
  ClickWorking(2);
  ClickWorking(3, Qt::ControlModifier);
  QTest::keyClick(form.ListBox4, Qt::Key_Delete);
  EXPECT_EQ(Working(), (std::vector<std::string>{"a", "x@x"}));
  EXPECT_TRUE(form.ListBox4->selectedItems().isEmpty());
}

TEST_F(Lists, DropThroughTheListBox) {
  WithList(u8"空.txt", {"A", "B", "C", "D", "E"});
  TForm1& form = Open();
  QListWidget* box = form.ListBox4;
  box->item(1)->setSelected(true);
  box->item(3)->setSelected(true);
  form.ListBox4DragDrop(box->visualItemRect(box->item(0)).center());
  EXPECT_EQ(Working(), (std::vector<std::string>{"B", "D", "A", "C", "E"}));
  ASSERT_EQ(box->selectedItems().size(), 1);
  EXPECT_EQ(box->selectedItems().front()->text(), QStringLiteral("B"));

  box->clearSelection();
  box->item(1)->setSelected(true);  // D
  box->item(2)->setSelected(true);  // A
  form.ListBox4DragDrop(QPoint(5, box->visualItemRect(box->item(4)).bottom() + 20));
  EXPECT_EQ(Working(), (std::vector<std::string>{"B", "C", "E", "D", "A"}));
  EXPECT_TRUE(box->selectedItems().isEmpty());
}

TEST_F(Lists, ADropEventOfTheListsOwnNamesMovesThem) {
  WithList(u8"空.txt", {"A", "B", "C"});
  TForm1& form = Open();
  QListWidget* box = form.ListBox4;
  box->item(2)->setSelected(true);
  QMimeData own;
  own.setData(QString::fromLatin1(app::WorkingListBox::kMimeType), QByteArray());
  const QPoint onA = box->visualItemRect(box->item(0)).center();
  QDragEnterEvent enter(onA, Qt::CopyAction | Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &enter);
  QDragMoveEvent move(onA, Qt::CopyAction | Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(QPointF(onA), Qt::CopyAction | Qt::MoveAction, &own, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &drop);
  EXPECT_EQ(Working(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the view must not remove the dragged names again";

  // Text dragged in from elsewhere is not the list's own: nothing moves.
  QMimeData foreign;
  foreign.setText(QStringLiteral("x"));
  QDropEvent other(QPointF(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &other);
  EXPECT_EQ(Working(), (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(Lists, LibraryScrollsSidewaysAsFarAsItsWidestEntry) {
  WithList(u8"一个很长很长很长很长的名单名字.txt", {});
  TForm1& form = Open();
  const QFontMetrics metrics(form.ListBox1->font());
  int widest = 0;
  for (int i = 0; i < form.ListBox1->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(form.ListBox1->item(i)->text()));
  for (int i = 0; i < form.ListBox1->count(); ++i) EXPECT_EQ(form.ListBox1->item(i)->sizeHint().width(), widest + 25);
  EXPECT_GT(form.ListBox1->horizontalScrollBar()->maximum(), 0) << "wider than the 86-pixel box";
}

TEST_F(Lists, ClickingANameLocatesItOrGreysThePanel) {
  WithContacts({Named("a"), Named("b"), Named("b")});
  WithList(u8"空.txt", {"b", "nobody"});
  TForm1& form = Open();
  ClickWorking(0);
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 2) << "the first of two records with that name";
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("b"));
  EXPECT_EQ(form.Panel6Colour(), TForm1::ButtonFace());
  ClickWorking(1);
  EXPECT_EQ(form.Panel6Colour(), TForm1::kNotFoundGrey);
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 2) << "the current record stays";
  // A click in the list library turns it back.
  ClickLibrary(0);
  EXPECT_EQ(form.Panel6Colour(), TForm1::ButtonFace());
}

TEST_F(Lists, GreyDisplayDrawsNamesWithoutRecordsGreyAndNeverMovesTheCursor) {
  WithContacts({Named("a"), Named("b"), Named("c")});
  WithList(u8"空.txt", {"c", "ghost", "a"});
  TForm1& form = Open();
  form.ClientDataSet1.SetRecNo(2);
  form.ClientDataSet1.Edit();
  form.ClientDataSet1.FieldByName(data::kFieldPhone).SetAsString("pending");
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
  ASSERT_TRUE(form.GreyDisplay());
  QListWidget* box = form.ListBox4;
  box->item(2)->setSelected(true);
  const QImage image = box->viewport()->grab().toImage();
  // Text is drawn smoothed, so look at the darkest pixel of a row and at the colours it holds.
  const auto darkest = [&](int row) {
    int dark = 255;
    const QRect r = box->visualItemRect(box->item(row));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) dark = std::min(dark, qGray(image.pixel(x, y)));
    return dark;
  };
  const auto holds = [&](int row, QRgb colour) {
    const QRect r = box->visualItemRect(box->item(row));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == colour) return true;
    return false;
  };
  EXPECT_EQ(box->visualItemRect(box->item(0)).height(), 13);
  EXPECT_LT(darkest(0), 60) << "a name with a record is black";
  EXPECT_GE(darkest(1), 150) << "a name without a record is grey";
  EXPECT_LE(darkest(1), 165);
  EXPECT_TRUE(holds(2, 0x0000FF)) << "the selected entry is on pure blue";
  EXPECT_TRUE(holds(2, 0xFFFFFF)) << "in white";
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 2);
  EXPECT_EQ(form.ClientDataSet1.GetState(), data::RecordStore::State::Edit) << "painting posts nothing";
  // Switching it off clears the selection and keeps the entries.
  QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
  EXPECT_TRUE(box->selectedItems().isEmpty());
  EXPECT_EQ(Working().size(), 3U);
}
