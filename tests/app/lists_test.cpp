/*
 * Drives the main window through its list features and checks the results on screen, in the list
 * files and in the options file. Each test seeds a temporary folder with contacts, library files
 * and options through the fixture, opens the window, acts with simulated clicks, keys or triggered
 * actions, and then inspects the working list, the library and the bytes on disk. Close() is what
 * makes the window write the working list, the options keys and the current-list copy. The
 * dialogs_ stub hands out scripted yes/no and file answers in order and records every question
 * asked, so tests check both the effect of an answer and the exact prompt.
 */
#include <QDir>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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
// Builds a contact holding only a name; tests that need no other field use it to seed records for
// locating and listing.
Contact Named(const std::string& name) { return {{data::kFieldName, name}}; }

// The helpers read the window's list boxes as byte strings and click rows at their on-screen
// centres, so each test speaks in entries: ListBox4 is read as the working list and ListBox1 as
// the library.
class Lists : public testsupport::WindowTest {
 protected:
  // Full path of a file inside the list library under the test folder, the form WorkingListFile is
  // compared against.
  std::string Lib(const char8_t* name) { return data::InListLibrary(Dir(), Gb(name)); }
  // Writes a list file into the library folder in the line format lists::FormatListText produces,
  // so a test starts from a list as the program itself would have saved it.
  void WithList(const char8_t* name, const std::vector<std::string>& entries) {
    WithFile(data::kListLibraryDirName + "/" + Gb(name), lists::FormatListText(entries));
  }
  // Reads a list file back as entries, so the checks compare names rather than line-end bytes.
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
  // Clicks the centre of a row's rectangle, so the row must be on screen for the click to hit it;
  // the long-library test asserts this before clicking.
  void ClickLibrary(int row) {
    QListWidget* box = Form().ListBox1;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
  }
  // Modifiers allow a Ctrl-click, which adds a row to the selection instead of replacing it.
  void ClickWorking(int row, Qt::KeyboardModifiers modifiers = {}) {
    QListWidget* box = Form().ListBox4;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, modifiers, box->visualItemRect(box->item(row)).center());
  }
  std::string CurrentName() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }
  // Finds a library entry by its shown name, or -1 when absent; the library is read afresh on each
  // call, so rows that shift as lists come and go are found at their current place.
  int RowOf(const char8_t* listName) {
    const std::vector<std::string> names = Library();
    const auto at = std::find(names.begin(), names.end(), Gb(listName));
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  }
  // ASSERT_GE returns only from this helper on failure, so a missing entry is reported and the
  // caller's later checks then fail as well.
  void ClickList(const char8_t* listName) {
    const int row = RowOf(listName);
    ASSERT_GE(row, 0) << "no library entry " << Gb(listName);
    ClickLibrary(row);
  }
  // Focus changes reach the window only while it is the active one.
  void Activate() {
    // activateWindow only requests activation; the wait blocks until the window is reported
    // active, so later setFocus calls actually deliver focus events.
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  }
};

std::string Utf8(std::u8string_view text) { return testsupport::Utf8Bytes(text); }
// With the byte order mark, as Notepad's "Unicode" saves.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The byte order mark matching the chosen byte order goes first, so the file starts as marked
  // UTF-16 text.
  return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + testsupport::Utf16Bytes(text, bigEndian);
}

}  // namespace

// With no remembered list, the working list is bound to the library's 空.txt and its entries,
// tooltip and library mark follow it; the library shows two entries, the search-results entry
// first, and the grid starts on the first record.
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

// The options file remembers a path in another folder; only the file name is used to find the list
// in the library.
TEST_F(Lists, RememberedListFromAnotherFolderIsLookedUpByItsName) {
  WithList(u8"会员.txt", {"x"});
  WithList(u8"VIP.txt", {"v"});
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=D:\\备份\\会员.txt\r\n"));
  TForm1& form = Open();
  EXPECT_EQ(Working(), std::vector<std::string>{"x"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"会员.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"会员"));
  // Destroys the first window so that the second Open reads the newly written options file.
  form_.reset();

  // The file is found ignoring ASCII case, and its own entry is marked.
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=e:\\old\\vip.TXT\r\n"));
  // A different drive, folder and letter case than the library's VIP.txt: the lookup ignores ASCII
  // case, and WorkingListFile takes the library file's own spelling.
  TForm1& again = Open();
  EXPECT_EQ(Working(), std::vector<std::string>{"v"});
  EXPECT_EQ(again.WorkingListFile, Lib(u8"VIP.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), "VIP");
}

// When the remembered list is not in the library, WorkingListFile stays empty; at close the option
// keeps the remembered path as it was, and the entries still reach the current-list copy, here one
// added name ending in CRLF.
TEST_F(Lists, MissingRememberedListLeavesTheWorkingListWithoutAFile) {
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=/gone/旧.txt\r\n当前姓名=x\r\n"));
  TForm1& form = Open();
  EXPECT_TRUE(form.WorkingListFile.empty());
  form.AddToWorkingList("n");
  Close();
  EXPECT_EQ(Option(data::kListNameKey), "/gone/" + Gb(u8"旧.txt"));
  EXPECT_EQ(testsupport::ReadBytes(File(data::kCurrentListCopyFileName)), "n\r\n");
}

// F5 in the grid adds the current record's name; Close writes the list file, the copy and both
// option keys, and a second Open restores the same list, current record and library mark from
// them.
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

  // This Open uses the files Close just wrote, not the ones the fixture seeded.
  Open();
  EXPECT_EQ(Working(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(CurrentName(), "c");
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"客户"));
}

// Entries are kept as raw bytes: bytes that form no valid text, an empty line, a cut-off character
// and a normal name must all come back unchanged on screen and after the close writes the file.
TEST_F(Lists, EntriesKeepBytesThatAreNotGbk) {
  const std::vector<std::string> odd = {std::string("\x80\xFF"), "", std::string("a\xD5"), Gb(u8"张三")};
  WithList(u8"空.txt", odd);
  Open();
  EXPECT_EQ(Working(), odd);
  Close();
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), odd);
}

// Each switch writes the list being left before the next is loaded; the assertions show the
// library order 一, 三, 二, so Down from 一 reaches 三 and the next Down reaches 二.
TEST_F(Lists, SwitchingWithArrowKeysWritesEachListBack) {
  WithContacts({Named("a")});
  WithList(u8"一.txt", {"1"});
  WithList(u8"二.txt", {"2"});
  WithList(u8"三.txt", {"3"});
  TForm1& form = Open();
  // Row 0 is 一 in that order; the ASSERT stops the test if the order differs.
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

// 名单.doc shows as 名单 in the library but has no .txt file, so a click on it only resets the panel
// colour and leaves the working list bound to 空.txt.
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
  // 甲 is selected by its computed row, since the library order follows character codes, not the
  // order the files were written.
  form.ListBox1->setCurrentRow(static_cast<int>(std::find(library.begin(), library.end(), Gb(u8"甲")) - library.begin()));
  // The first Delete is answered No and keeps the file, the second Yes; both ask the same
  // question, as the Texts check shows.
  dialogs_.yesNoAnswers = {false, true};
  QTest::keyClick(form.ListBox1, Qt::Key_Delete);
  EXPECT_TRUE(platform::FileExists(Lib(u8"甲.txt"))) << "No keeps the file";
  QTest::keyClick(form.ListBox1, Qt::Key_Delete);
  EXPECT_FALSE(platform::FileExists(Lib(u8"甲.txt")));
  EXPECT_EQ(dialogs_.asked.back().caption, Gb(u8"确认!"));
  EXPECT_EQ(dialogs_.Texts("yesno"),
            (std::vector<std::string>{Gb(u8"是否要删除列表 \"甲\"?"), Gb(u8"是否要删除列表 \"甲\"?")}));
  // The list left behind kept its new name; the first library entry is the working list now.
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), (std::vector<std::string>{"e", "added"}));
  // Unlike a library click, whose tooltip shows the entry name, the switch after a deletion shows
  // the file name with its extension.
  EXPECT_EQ(Working(), std::vector<std::string>{"second"});
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"乙.txt"));
  EXPECT_EQ(form.WorkingListFile, Lib(u8"乙.txt"));
}

// The old working list is written back first; the binding, entries and tooltip change only once
// the chosen file has been read.
TEST_F(Lists, ChangeListBindsTheFileOnlyOnceItIsRead) {
  WithList(u8"空.txt", {"e"});
  WithList(u8"客户.txt", {"k"});
  TForm1& form = Open();
  form.AddToWorkingList("x");
  dialogs_.fileAnswers = {Lib(u8"客户.txt")};
  // The recorded request shows the file dialog opened in the library folder with the current
  // working file as its default name.
  form.N6->trigger();
  EXPECT_EQ(dialogs_.asked.back().request.initialDirectory, data::ListLibraryDirectory(Dir()));
  EXPECT_EQ(dialogs_.asked.back().request.fileName, Lib(u8"空.txt"));
  EXPECT_EQ(ListFile(Lib(u8"空.txt")), (std::vector<std::string>{"e", "x"}));
  EXPECT_EQ(Working(), std::vector<std::string>{"k"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"客户.txt"));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"客户.txt"));
}

// An unreadable choice reports one error and keeps the old binding and entries; the chosen file
// must not be created either.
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

// Three file answers are used in order: 旧 with No to the overwrite question, 旧 with Yes, then 新,
// which does not exist and so asks nothing; only the saves that happen move the binding and the
// library mark.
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
  // Only the two saves onto an existing file asked, so the count stays at two.
  EXPECT_EQ(dialogs_.Texts("yesno").size(), 2U);
  EXPECT_EQ(form.WorkingListFile, Lib(u8"新.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"新"));
}

// Appending adds names that differ from every present one ignoring case and drops repeats within
// the appended file: Tom and TOM match tom, and bob is added once. The binding stays on 空.txt, and
// nothing is written until the list is left or the window closes.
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

// No leaves both entries; Yes empties the list, and the close writes the empty list as a zero-byte
// file.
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
  // On ann, F5 in the grid and the F51 trigger both try to add ann; the list holds it once, so the
  // second attempt changes nothing.
  form.ClientDataSet1.Last();
  QTest::keyClick(form.DBGrid1, Qt::Key_F5);
  form.F51->trigger();
  EXPECT_EQ(Working(), (std::vector<std::string>{"tom", "ann"}));
  EXPECT_EQ(CurrentName(), "ann");
}

// The Ctrl-click extends the selection to rows 2 and 3; Delete removes exactly those two and
// clears the selection.
TEST_F(Lists, RemovingNamesTakesExactlyTheSelectedOnes) {
  WithList(u8"空.txt", {"a", "x@x", "b", "c"});
  TForm1& form = Open();
  ClickWorking(2);
  ClickWorking(3, Qt::ControlModifier);
  QTest::keyClick(form.ListBox4, Qt::Key_Delete);
  EXPECT_EQ(Working(), (std::vector<std::string>{"a", "x@x"}));
  EXPECT_TRUE(form.ListBox4->selectedItems().isEmpty());
}

// B and D dropped on A's row are put before A in list order and B stays selected: A B C D E
// becomes A C E without them, then B D A C E.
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
  // Twenty pixels under the last row lies on no item, and the drop puts D and A at the end: B D A
  // C E becomes B C E D A.
  form.ListBox4DragDrop(QPoint(5, box->visualItemRect(box->item(4)).bottom() + 20));
  EXPECT_EQ(Working(), (std::vector<std::string>{"B", "C", "E", "D", "A"}));
  EXPECT_TRUE(box->selectedItems().isEmpty());
}

// The drag events are sent by hand with the list's own MIME type, so the box's drop handling runs
// without a real drag: C dropped on A gives C, A, B.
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

// Each library item's size hint is the widest text advance plus 25 pixels, so the horizontal
// scroll range reaches the longest name; the long file name pushes it past the box width.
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

// A click on a listed name moves to the first record with that name; a name with no record greys
// the panel and keeps the current record; any library click restores the colour.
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

// The record is left in Edit with an unposted change before grey display goes on, so the RecNo and
// GetState checks prove that painting the list neither moves the cursor nor posts the edit.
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
  // The viewport is grabbed into an image so the painted colours can be read back pixel by pixel.
  const QImage image = box->viewport()->grab().toImage();
  // Text is drawn smoothed, so look at the darkest pixel of a row and at the colours it holds.
  const auto darkest = [&](int row) {
    int dark = 255;
    const QRect r = box->visualItemRect(box->item(row));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) dark = std::min(dark, qGray(image.pixel(x, y)));
    return dark;
  };
  // Masks off the alpha byte so only the RGB value is compared.
  const auto holds = [&](int row, QRgb colour) {
    const QRect r = box->visualItemRect(box->item(row));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == colour) return true;
    return false;
  };
  // The scans below cover each row's whole rectangle, 13 pixels high.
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

// Every refused path must be turned away by both actions with a message quoting the path, leaving
// entries, binding and tooltip as they were.
TEST_F(Lists, ChangeAndAppendRefuseFilesThatAreNoList) {
  WithContacts({Named("a"), Named("b")});
  WithList(u8"空.txt", {"e"});
  // The explicit length of 25 keeps the embedded zero bytes, which the char-pointer constructor
  // alone would stop at.
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"名单.doc"),
           std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0Word\0\0\0\0\0\0x", 25));
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"网页.htm"), "<html><body>a</body></html>\r\n");
  // A list-shaped file outside the library, in the backup folder, is refused too.
  ASSERT_TRUE(platform::MakeDirectory(File(data::kBackupDirName)));
  WithFile(data::kBackupDirName + "/" + Gb(u8"旧名单.txt"), "a\r\nb\r\n");
  const std::string dataFile = File(data::kDataFileName);
  // A copy of the records under a list's name is still no list.
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"旧数据.txt"), testsupport::ReadBytes(dataFile));
  // The close rewrites the data file and its scratch copy itself; the others it leaves alone.
  const std::vector<std::string> untouched = {Lib(u8"名单.doc"), File(Gb(u8"帮助.html")), Lib(u8"网页.htm"),
                                              File(data::kBackupDirName + "/" + Gb(u8"旧名单.txt")),
                                              Lib(u8"旧数据.txt")};
  std::vector<std::string> refused = untouched;
  // The data file and its scratch copy are refused as well but kept out of untouched, since Close
  // rewrites them.
  refused.push_back(dataFile);
  refused.push_back(File(data::kScratchFileName));
  std::vector<std::string> before;
  // Snapshots the untouched files' bytes to compare after the close.
  for (const std::string& path : untouched) before.push_back(testsupport::ReadBytes(path));

  TForm1& form = Open();
  for (QAction* action : {form.N6, form.N7}) {
    for (const std::string& path : refused) {
      dialogs_.asked.clear();
      dialogs_.fileAnswers = {path};
      action->trigger();
      // Two questions per trigger: the file dialog, then the refusal message.
      ASSERT_EQ(dialogs_.asked.size(), 2U) << path;
      EXPECT_EQ(dialogs_.asked.back().kind, "message") << path;
      EXPECT_NE(dialogs_.asked.back().text.find("\"" + path + "\""), std::string::npos) << dialogs_.asked.back().text;
      EXPECT_EQ(Working(), std::vector<std::string>{"e"}) << path;
      EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt")) << path;
      EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"空.txt")) << path;
    }
  }
  // Nor does a click on such a file in the library bind the working list to it.
  ClickList(u8"旧数据");
  EXPECT_EQ(dialogs_.asked.back().kind, "message");
  EXPECT_EQ(form.WorkingListFile, Lib(u8"空.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"空")) << "the mark goes back to the working list";
  Close();

  // Byte for byte, each untouched file survives the session.
  for (size_t i = 0; i < untouched.size(); ++i) EXPECT_EQ(testsupport::ReadBytes(untouched[i]), before[i]) << untouched[i];
  data::RecordStore store;
  store.LoadFromFile(dataFile);
  // Loading the data file shows the refused choices left the records in it.
  EXPECT_EQ(store.RecordCount(), 2) << "the records are still in the data file";
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"空.txt")), "e\r\n");
}

// Each case is a two-name list in another encoding; viewing it must leave its bytes alone, and
// adding a name must rewrite it in the same encoding with CRLF after every line, the last
// included.
TEST_F(Lists, ListsInNotepadsEncodingsKeepTheirBytesAndAreWrittenInTheirOwn) {
  WithList(u8"空.txt", {"e"});
  struct Case {
    const char8_t* list;
    std::string bytes;         // as Notepad left them: LF line ends, no break after the last
    std::string afterAdding;  // once 王五 was added and the list left
  } cases[] = {
      {u8"十六位小端", Utf16(u"张三\n李四", false), Utf16(u"张三\r\n李四\r\n王五\r\n", false)},
      {u8"十六位大端", Utf16(u"张三\n李四", true), Utf16(u"张三\r\n李四\r\n王五\r\n", true)},
      {u8"八位带标记", "\xEF\xBB\xBF" + Utf8(u8"张三\n李四"), "\xEF\xBB\xBF" + Utf8(u8"张三\r\n李四\r\n王五\r\n")},
      {u8"八位", Utf8(u8"张三\n李四"), Utf8(u8"张三\r\n李四\r\n王五\r\n")},
      {u8"国标", Gb(u8"张三\n李四"), Gb(u8"张三\r\n李四\r\n王五\r\n")},
  };
  for (const Case& c : cases) WithFile(data::kListLibraryDirName + "/" + Gb(c.list) + ".txt", c.bytes);
  const auto path = [&](const Case& c) { return data::InListLibrary(Dir(), Gb(c.list) + ".txt"); };

  TForm1& form = Open();
  for (const Case& c : cases) {
    // Switching to a list and away again writes it back only when it changed; the first switch
    // away follows no edit.
    ClickList(c.list);
    EXPECT_EQ(Working(), (std::vector<std::string>{Gb(u8"张三"), Gb(u8"李四")})) << Gb(c.list);
    ClickList(u8"空");
    EXPECT_EQ(testsupport::Hex(testsupport::ReadBytes(path(c))), testsupport::Hex(c.bytes))
        << Gb(c.list) << ": looked at, not written";
    ClickList(c.list);
    form.AddToWorkingList(Gb(u8"王五"));
    ClickList(u8"空");
    EXPECT_EQ(testsupport::Hex(testsupport::ReadBytes(path(c))), testsupport::Hex(c.afterAdding)) << Gb(c.list);
  }
  // The shutdown writes in the list's own encoding too.
  ClickList(cases[0].list);
  form.AddToWorkingList(Gb(u8"赵六"));
  Close();
  EXPECT_EQ(testsupport::Hex(testsupport::ReadBytes(path(cases[0]))),
            testsupport::Hex(Utf16(u"张三\r\n李四\r\n王五\r\n赵六\r\n", false)));
  // None of the encodings led to an error dialog.
  EXPECT_TRUE(dialogs_.Texts("error").empty());
}

// A zero byte ends the reading, so only 张三 is loaded; leaving the list unchanged asks nothing and
// keeps the bytes, while leaving it after an edit asks first, with a question that names the file
// and contains 丢失.
TEST_F(Lists, AListCutShortByANulIsWrittenOnlyWithConsent) {
  WithList(u8"空.txt", {"e"});
  const std::string bytes = Gb(u8"张三\r\n") + std::string(1, '\0') + Gb(u8"李四\r\n");
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"断.txt"), bytes);
  TForm1& form = Open();
  ClickList(u8"断");
  EXPECT_EQ(Working(), std::vector<std::string>{Gb(u8"张三")});
  ClickList(u8"空");
  EXPECT_TRUE(dialogs_.Texts("yesno").empty()) << "unchanged: nothing to ask";
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"断.txt")), bytes);

  ClickList(u8"断");
  form.AddToWorkingList(Gb(u8"王五"));
  // No at the switch keeps the file as it was; Yes is left for the question at shutdown.
  dialogs_.yesNoAnswers = {false, true};
  ClickList(u8"空");
  ASSERT_EQ(dialogs_.Texts("yesno").size(), 1U);
  EXPECT_EQ(dialogs_.asked.back().caption, Gb(u8"提示!"));
  EXPECT_NE(dialogs_.asked.back().text.find("\"" + Lib(u8"断.txt") + "\""), std::string::npos);
  EXPECT_NE(dialogs_.asked.back().text.find(Gb(u8"丢失")), std::string::npos);
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"断.txt")), bytes) << "No: not written";
  EXPECT_EQ(Working(), std::vector<std::string>{"e"});

  ClickList(u8"断");
  form.AddToWorkingList(Gb(u8"王五"));
  Close();  // the shutdown asks too; Yes
  EXPECT_EQ(dialogs_.Texts("yesno").size(), 2U);
  // With consent, the file holds only the loaded name and the added one; 李四, after the zero byte,
  // is gone.
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"断.txt")), Gb(u8"张三\r\n王五\r\n"));
}

// BitBtn3 puts the combo box's name into the working list, which ends up in the search-results
// file; switching to 其他 and pressing BitBtn9 returns to 客户 with its entries, tooltip and mark, and
// at close each file holds its own entries.
TEST_F(Lists, ReturnAfterSwitchingListsLeavesBothListsAsTheyWere) {
  WithContacts({Named("a"), Named("b"), Named("zz")});
  WithList(u8"客户.txt", {"a", "b"});
  WithList(u8"其他.txt", {"x"});
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=客户.txt\r\n"));
  TForm1& form = Open();
  form.ComboBox2->setCurrentText(QStringLiteral("zz"));
  QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
  ASSERT_EQ(Working(), std::vector<std::string>{"zz"});
  ClickList(u8"其他");
  ASSERT_EQ(Working(), std::vector<std::string>{"x"});
  QTest::mouseClick(form.BitBtn9, Qt::LeftButton);
  EXPECT_EQ(Working(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(form.WorkingListFile, Lib(u8"客户.txt"));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"客户.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"客户"));  // the library marks the list the names went back to
  Close();
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"客户.txt")), "a\r\nb\r\n");
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"其他.txt")), "x\r\n");
  EXPECT_EQ(testsupport::ReadBytes(data::InListLibrary(Dir(), data::kSearchResultsFileName)), "zz\r\n");
  EXPECT_EQ(Option(data::kListNameKey), Lib(u8"客户.txt"));
}

// Focus moves away and back so the library refreshes on focus-in; the mark must stay on 客户 so
// Delete asks about and removes that list, while the list with a space in its name stays intact
// through the close.
TEST_F(Lists, DeleteAsksAboutAndDeletesTheListTheUserIsOn) {
  WithList(u8"空.txt", {"e"});
  WithList(u8"客户.txt", {"k"});
  WithList(u8"老客户 名单.txt", {"old"});
  TForm1& form = Open();
  Activate();
  ClickList(u8"客户");
  ASSERT_EQ(Working(), std::vector<std::string>{"k"});
  // Leaving the library and coming back refreshes it; the mark stays on the list itself.
  form.ListBox4->setFocus();
  form.ListBox1->setFocus();
  ASSERT_TRUE(form.ListBox1->hasFocus());
  EXPECT_EQ(SelectedLibraryEntry(), Gb(u8"客户"));
  QTest::keyClick(form.ListBox1, Qt::Key_Delete);
  EXPECT_EQ(dialogs_.Texts("yesno"), std::vector<std::string>{Gb(u8"是否要删除列表 \"客户\"?")});
  EXPECT_EQ(dialogs_.asked.back().caption, Gb(u8"确认!"));
  EXPECT_FALSE(platform::FileExists(Lib(u8"客户.txt")));
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"老客户 名单.txt")), "old\r\n");
  Close();
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"老客户 名单.txt")), "old\r\n");
  EXPECT_FALSE(platform::FileExists(Lib(u8"客户.txt"))) << "a list deleted as it was is not written again";
}

// The options name VIP.TXT and the library has vip.txt: the list is found, bound under its own
// spelling and written back under that spelling only.
TEST_F(Lists, RememberedListIsFoundWhateverItsLetterCase) {
  WithList(u8"vip.txt", {"v"});
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=D:\\x\\VIP.TXT\r\n"));
  TForm1& form = Open();
  EXPECT_EQ(Working(), std::vector<std::string>{"v"});
  EXPECT_EQ(form.WorkingListFile, Lib(u8"vip.txt"));
  EXPECT_EQ(form.ListBox4->toolTip(), QStr(u8"vip.txt"));
  EXPECT_EQ(SelectedLibraryEntry(), "vip");
  form.AddToWorkingList("w");
  Close();
  EXPECT_EQ(testsupport::ReadBytes(Lib(u8"vip.txt")), "v\r\nw\r\n");
  // Kept under its own name, and under no other: asked by name, Windows would find "VIP.TXT" too.
  const QStringList names = QDir(platform::NativePath(data::ListLibraryDirectory(Dir()))).entryList(QDir::Files);
  // The folder listing is checked for a second file that differs only in case.
  EXPECT_TRUE(names.contains(QStringLiteral("vip.txt"))) << names.join(u' ').toStdString();
  EXPECT_FALSE(names.contains(QStringLiteral("VIP.TXT"))) << names.join(u' ').toStdString();
}

// Forty lists, L00 to L39, make the library taller than its box; the click lands on a row seen
// only after scrolling to the bottom, and the refresh the click brings must still open that row.
TEST_F(Lists, AClickInALongLibraryOpensTheRowUnderTheMouse) {
  WithList(u8"空.txt", {"e"});
  for (int i = 0; i < 40; ++i) {
    // Zero-pads the first ten so the names sort in numeric order.
    const std::string name = (i < 10 ? "L0" : "L") + std::to_string(i);
    WithFile(data::kListLibraryDirName + "/" + name + ".txt", "n" + std::to_string(i) + "\r\n");
  }
  WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=L00.txt\r\n"));
  TForm1& form = Open();
  Activate();
  QListWidget* box = form.ListBox1;
  ASSERT_EQ(SelectedLibraryEntry(), "L00");
  // Focus leaves the library so the click brings it back and sets off a refresh.
  form.ListBox4->setFocus();
  box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  ASSERT_GT(box->verticalScrollBar()->value(), 0) << "the library is longer than its box";
  // A list added meanwhile shows up with the refresh the click's focus brings.
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"做客.txt"), "");
  const int row = RowOf(u8"L37");
  ASSERT_GE(row, 0);
  // The row's centre must be inside the viewport for the click to land on it.
  ASSERT_TRUE(box->viewport()->rect().contains(box->visualItemRect(box->item(row)).center()));
  ClickLibrary(row);
  EXPECT_GE(RowOf(u8"做客"), 0) << "the click refreshed the library";
  EXPECT_EQ(Working(), std::vector<std::string>{"n37"});
  EXPECT_EQ(form.ListBox4->toolTip(), QStringLiteral("L37"));
  EXPECT_EQ(SelectedLibraryEntry(), "L37");
  Close();
  EXPECT_EQ(Option(data::kListNameKey), data::InListLibrary(Dir(), "L37.txt"));
  // L00 was left unchanged and still holds its single line after the session.
  EXPECT_EQ(testsupport::ReadBytes(data::InListLibrary(Dir(), "L00.txt")), "n0\r\n");
}
