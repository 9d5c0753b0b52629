/*
 * Tests the print dialog and the data merge from the main window, through the same fixture that
 * seeds files and records dialogs and shell opens. WithDialog queues the user's steps on a
 * zero-delay timer before triggering the menu action, because the dialog is modal and the steps
 * can only run inside its event loop. Results are checked as the raw bytes of the print sheet, as
 * the names in the store in row order, and as the files left on disk after Close.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "contactschema.h"
#include "gbtext.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "inifile.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "tform2.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using publicfunction::QStr;
// The byte prefix of every line of the print sheet, kept as raw bytes so that the sheet compares
// byte for byte.
const std::string kDots = "\xA1\xF1\xA1\xF1";

class PrintAndMerge : public testsupport::WindowTest {
 protected:
  // Opens the dialog through the menu and, once it is up, runs what the user does in it.
  void WithDialog(const std::function<void(TForm2&)>& user) {
    // The timer fires only after the modal dialog's event loop is running, so user sees the dialog
    // up; the lambda must end the dialog itself or trigger never returns.
    QTimer::singleShot(0, &Form(), [this, user] { user(*Form().Form2); });
    Form().N11->trigger();
  }
  std::string Sheet() { return testsupport::ReadBytes(File(data::kPrintSheetFileName)); }
  std::string Current() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }
  // Gives a file of a folder of the program directory its name in GBK bytes, as a Windows
  // archive unpacked here would have left it; Qt does not see such a name.
  void MoveToGbkName(const std::string& folder, const std::string& fileName) {
    const std::filesystem::path utf8 = publicfunction::FileSystemPath(File(folder + "/" + fileName));
    const std::filesystem::path gbk = publicfunction::FileSystemPath(File(folder)) / fileName;
    // If both paths were the same the rename would change nothing, and the test would not exercise
    // a GBK file name at all.
    ASSERT_NE(utf8, gbk);
    std::filesystem::rename(utf8, gbk);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Dereferences the field lookup, which assumes the name field exists; TextAt then reads by row
    // index, so the list follows store order regardless of the cursor.
    const size_t f = *Form().ClientDataSet1.FindField(data::kFieldName);
    for (size_t row = 0; row < static_cast<size_t>(Form().ClientDataSet1.RecordCount()); ++row)
      names.push_back(Form().ClientDataSet1.TextAt(row, f));
    return names;
  }
};

}  // namespace

TEST_F(PrintAndMerge, UntouchedDialogPrintsNameAndPhoneAndOpensTheSheet) {
  WithContacts({{{data::kFieldName, "a"}, {data::kFieldPhone, "1"}}, {{data::kFieldName, "b"}}});
  // The list holds b, a name with no record, then a; the sheet follows the list's order and skips
  // the missing name.
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"空.txt"), "b\r\nghost\r\na\r\n");
  TForm1& form = Open();
  form.ClientDataSet1.Last();
  WithDialog([](TForm2& dialog) {
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStr(u8"请选择打印项目"));
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
  });
  // Each line is the prefix, the name and a space, then for each ticked field its label, its value
  // and a space; b has no phone, so only that field's space remains, giving two spaces after b.
  EXPECT_EQ(Sheet(), kDots + "b  \r\n" + kDots + "a " + Gb(u8"电话:") + "1 \r\n");
  EXPECT_EQ(dialogs_.Texts("shell"), std::vector<std::string>{File(data::kPrintSheetFileName)});
  EXPECT_FALSE(form.Form2->isVisible());
  // The cursor was moved to b by Last, and printing leaves it there.
  EXPECT_EQ(Current(), "b") << "the record that was current stays current";
  EXPECT_FALSE(form.ClientDataSet1.ControlsDisabled());
}

TEST_F(PrintAndMerge, SelectAllAndClearAllAndTicksKeptWithinARun) {
  WithContacts({{{data::kFieldName, "a"}, {data::kFieldCategory, "vip"}}});
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"空.txt"), "a\r\n");
  TForm1& form = Open();
  WithDialog([](TForm2& dialog) {
    // Box 10 toggles every other box from index 1 on; the first click ticks them all, the second
    // clears them all.
    QTest::mouseClick(dialog.CheckBoxes[10], Qt::LeftButton);
    for (size_t i = 1; i < dialog.CheckBoxes.size(); ++i) EXPECT_TRUE(dialog.CheckBoxes[i]->isChecked()) << i;
    QTest::mouseClick(dialog.CheckBoxes[10], Qt::LeftButton);
    for (size_t i = 1; i < dialog.CheckBoxes.size(); ++i) EXPECT_FALSE(dialog.CheckBoxes[i]->isChecked()) << i;
    QTest::mouseClick(dialog.CheckBoxes[4], Qt::LeftButton);  // 类别
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
  });
  // The stored vip comes out as VIP on the sheet.
  EXPECT_EQ(Sheet(), kDots + "a VIP \r\n") << "the name is printed whether ticked or not";
  // Cancel writes nothing; the ticks are still those of the last use.
  QFile::remove(platform::NativePath(File(data::kPrintSheetFileName)));
  WithDialog([](TForm2& dialog) {
    EXPECT_FALSE(dialog.CheckBoxes[1]->isChecked());
    EXPECT_TRUE(dialog.CheckBoxes[4]->isChecked());
    // Button1 cancels: no sheet is written, the dialog returns Rejected, and the ticks from the
    // previous run are still set when it opens again.
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
  });
  EXPECT_FALSE(platform::FileExists(File(data::kPrintSheetFileName)));
  EXPECT_EQ(form.Form2->result(), QDialog::Rejected);
}

TEST_F(PrintAndMerge, EmptyWorkingListGivesAnEmptySheetStillOpened) {
  Open();
  WithDialog([](TForm2& dialog) { QTest::mouseClick(dialog.Button2, Qt::LeftButton); });
  // With no names in the working list the sheet is written empty and still opened once.
  EXPECT_EQ(Sheet(), "");
  EXPECT_EQ(dialogs_.Texts("shell").size(), 1U);
}

TEST_F(PrintAndMerge, UnwritableSheetKeepsTheDialogOpenAndTheDisplayResumed) {
  WithContacts({{{data::kFieldName, "a"}}});
  // A directory with the sheet's name makes writing the sheet fail.
  QDir(platform::NativePath(Dir())).mkdir(publicfunction::ToQString(data::kPrintSheetFileName));
  TForm1& form = Open();
  bool stillOpen = false;
  WithDialog([&](TForm2& dialog) {
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    // Visibility is taken right after the failed print, then the dialog is rejected so its modal
    // loop ends and the test can go on.
    stillOpen = dialog.isVisible();
    dialog.reject();
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(dialogs_.Texts("error").size(), 1U);
  EXPECT_TRUE(dialogs_.Texts("shell").empty());
  EXPECT_FALSE(form.ClientDataSet1.ControlsDisabled());
}

TEST_F(PrintAndMerge, MergeAsksFirstAndEndsOnTheFirstRecord) {
  WithContacts({{{data::kFieldName, "b"}, {data::kFieldPhone, "1"}}, {{data::kFieldName, "c"}}});
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/" + Gb(u8"老数据.cds")),
                             {{{data::kFieldName, "a"}}, {{data::kFieldName, "b"}, {data::kFieldPhone, "2"}}});
  TForm1& form = Open();
  form.ClientDataSet1.Last();
  // Answers are used in order: the first merge is answered No, the second Yes.
  dialogs_.yesNoAnswers = {false, true};
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Current(), "c") << "No changes nothing, not even the current record";
  EXPECT_EQ(dialogs_.asked.back().text, Gb(u8"请确定[更新数据]目录中的数据是最新的(Y/N)?"));
  EXPECT_EQ(dialogs_.asked.back().caption, Gb(u8"提示!"));
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  // After Yes, a is added, b takes the phone 2 from the update file, and the cursor is on the
  // first record.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 1);
  EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("a"));
  form.ClientDataSet1.Locate(data::kFieldName, {"b"});
  EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("2"));
}

TEST_F(PrintAndMerge, MergeErrorIsShownAndKeepsWhatWasMerged) {
  WithContacts({{{data::kFieldName, "b"}}});
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/1.cds"), {{{data::kFieldName, "a"}}});
  WithFile(data::kUpdateDirName + "/2.cds", "junk");
  TForm1& form = Open();
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  const auto errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  // The single error names the file that failed, while the record merged from 1.cds stays in the
  // store.
  EXPECT_NE(errors[0].find("2.cds"), std::string::npos) << errors[0];
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(form.ClientDataSet1.ControlsDisabled());
}

#ifndef Q_OS_WIN
TEST_F(PrintAndMerge, AListAndAnUpdateFileNamedInGbkAreListedReadAndMerged) {
  WithContacts({{{data::kFieldName, "b"}, {data::kFieldPhone, "1"}}});
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"客户.txt"), "a\r\nb\r\n");
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/" + Gb(u8"老数据.cds")),
                             {{{data::kFieldName, "a"}}, {{data::kFieldName, "b"}, {data::kFieldPhone, "2"}}});
  MoveToGbkName(data::kListLibraryDirName, Gb(u8"客户.txt"));
  MoveToGbkName(data::kUpdateDirName, Gb(u8"老数据.cds"));
  TForm1& form = Open();

  // Clicking the list in the library loads its names into the working list, which shows the file
  // was found under its GBK name.
  const std::vector<std::string> library = app::Entries(form.ListBox1);
  const auto entry = std::find(library.begin(), library.end(), Gb(u8"客户"));
  ASSERT_NE(entry, library.end()) << "the list is not in the library";
  QListWidgetItem* item = form.ListBox1->item(static_cast<int>(entry - library.begin()));
  QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, form.ListBox1->visualItemRect(item).center());
  EXPECT_EQ(app::Entries(form.ListBox4), (std::vector<std::string>{"a", "b"}));

  dialogs_.yesNoAnswers = {true};
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Texts("error").empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  form.ClientDataSet1.Locate(data::kFieldName, {"b"});
  EXPECT_EQ(form.ClientDataSet1.FieldByName(data::kFieldPhone).AsString(), "2");

  // The close writes the working list back into that file, not into a second one spelt in UTF-8.
  form.AddToWorkingList("c");
  Close();
  int copies = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(publicfunction::FileSystemPath(File(data::kListLibraryDirName))))
    if (publicfunction::FileSystemName(file.path().filename()) == Gb(u8"客户.txt")) ++copies;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(testsupport::ReadBytes(data::InListLibrary(Dir(), Gb(u8"客户.txt"))), "a\r\nb\r\nc\r\n");
}
#endif

TEST_F(PrintAndMerge, AHiddenFolderInTheUpdateFolderIsNoUpdateFile) {
  WithContacts({{{data::kFieldName, "b"}}});
  ASSERT_TRUE(platform::MakeDirectory(File(data::kUpdateDirName + "/.sync")));
  // The record named inside lies in a hidden folder; it is never merged and causes no error.
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/.sync/" + Gb(u8"副本.cds")),
                             {{{data::kFieldName, "inside"}}});
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/1.cds"), {{{data::kFieldName, "a"}}});
  TForm1& form = Open();
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  EXPECT_TRUE(dialogs_.Texts("error").empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

// The whole road of a working day, then every file it touched.
TEST_F(PrintAndMerge, TheTypicalRoadEndToEnd) {
  WithContacts({{{data::kFieldName, Gb(u8"张三")}, {data::kFieldPhone, "111"}},
                {{data::kFieldName, Gb(u8"张三丰")}, {data::kFieldPhone, "222"}},
                {{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "333"}}});
  WithFile(data::kListLibraryDirName + "/" + Gb(u8"空.txt"), Gb(u8"李四\r\n"));
  TForm1& form = Open();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  // Type 张 into the search box and press Enter.
  form.ComboBox2->lineEdit()->setFocus();
  testsupport::TypeText(form.ComboBox2->lineEdit(), QStr(u8"张"));
  QTest::keyClick(form.ComboBox2->lineEdit(), Qt::Key_Return);
  // Searching 张 puts both names that contain it into the working list, in this order.
  ASSERT_EQ(app::Entries(form.ListBox4), (std::vector<std::string>{Gb(u8"张三"), Gb(u8"张三丰")}));
  // Click another name in the working list.
  QTest::mouseClick(form.ListBox4->viewport(), Qt::LeftButton, {},
                    form.ListBox4->visualItemRect(form.ListBox4->item(1)).center());
  ASSERT_EQ(form.DBEdit1->text(), QStr(u8"张三丰"));
  // Change the phone and Save.
  form.DBEdit7->setFocus();
  form.DBEdit7->selectAll();
  testsupport::TypeText(form.DBEdit7, QStringLiteral("999"));
  // Save writes the changed phone for 张三丰.
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  // Make the print sheet.
  WithDialog([](TForm2& dialog) { QTest::mouseClick(dialog.Button2, Qt::LeftButton); });
  // Close the window.
  Close();
  EXPECT_TRUE(dialogs_.Texts("error").empty());

  data::RecordStore saved;
  saved.LoadFromFile(File(data::kDataFileName));
  ASSERT_TRUE(saved.Locate(data::kFieldName, {Gb(u8"张三丰")}));
  EXPECT_EQ(saved.FieldByName(data::kFieldPhone).AsString(), "999");
  EXPECT_EQ(saved.RecordCount(), 3);
  const std::string results = Gb(u8"张三\r\n张三丰\r\n");
  // After Close the search results are in their own library file, the list 空.txt is untouched, the
  // current-list copy matches the results, the options name that list and 张三丰, the search history
  // holds 张, and the sheet lists both results with the new phone.
  EXPECT_EQ(testsupport::ReadBytes(data::InListLibrary(Dir(), data::kSearchResultsFileName)), results);
  EXPECT_EQ(testsupport::ReadBytes(data::InListLibrary(Dir(), Gb(u8"空.txt"))), Gb(u8"李四\r\n"));
  EXPECT_EQ(testsupport::ReadBytes(File(data::kCurrentListCopyFileName)), results);
  EXPECT_EQ(testsupport::ReadBytes(File(data::kOptionsFileName)),
            Gb(u8"[选项]\r\n列表名=") + data::InListLibrary(Dir(), data::kSearchResultsFileName) + Gb(u8"\r\n当前姓名=张三丰\r\n"));
  EXPECT_EQ(testsupport::ReadBytes(File(data::kSearchHistoryFileName)), Gb(u8"张\r\n"));
  EXPECT_EQ(testsupport::ReadBytes(File(data::kPrintSheetFileName)),
            kDots + Gb(u8"张三 电话:111 \r\n") + kDots + Gb(u8"张三丰 电话:999 \r\n"));
}
