/*
 * Drives the main window's print dialog through its UI to test the preview button. WithPeople
 * fills the contact store and the working list, and Open shows the main window. WithDialog queues
 * the user's steps on a zero-delay timer and then triggers the menu action, so the steps run from
 * the event loop with the dialog already opened. The checks compare the preview's page count with
 * print::SheetPages for the sheet file that confirming writes, and they use the fixture's recorded
 * shell and error dialogs.
 */
#include <QAction>
#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "contactschema.h"
#include "filesystem.h"
#include "printpreview.h"
#include "programfiles.h"
#include "tform2.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

class PrintPreview : public testsupport::WindowTest {
 protected:
  // Opens the print dialog through the menu and, once it is up, runs what the user does in it.
  void WithDialog(const std::function<void(TForm2&)>& user) {
    // The timer is set before trigger() so that the user's steps run from the event loop after the
    // menu action, when Form2 is already open.
    QTimer::singleShot(0, &Form(), [this, user] { user(*Form().Form2); });
    Form().N11->trigger();
  }
  // n people with a phone and long remarks, all on the working list.
  void WithPeople(int n) {
    std::vector<Contact> people;
    std::string list;
    std::string remarks;
    // Forty repeats make the remarks long enough to wrap, so ticking remarks adds rows and pages
    // to the sheet.
    for (int i = 0; i < 40; ++i) remarks += Gb(u8"跟进");
    for (int i = 0; i < n; ++i) {
      const std::string name = Gb(u8"张") + std::to_string(i);
      people.push_back({{data::kFieldName, name}, {data::kFieldPhone, "1380000" + std::to_string(i)},
                        {data::kFieldRemarks, remarks}});
      list += name + "\r\n";
    }
    WithContacts(people);
    WithFile(data::kListLibraryDirName + "/" + data::kEmptyListFileName, list);
  }
  std::string Sheet() { return testsupport::ReadBytes(File(data::kPrintSheetFileName)); }
  // Takes the page count from the QPrintPreviewWidget inside the preview dialog.
  static int PreviewPages(QPrintPreviewDialog& preview) {
    return preview.findChild<QPrintPreviewWidget*>()->pageCount();
  }
};

}  // namespace

TEST_F(PrintPreview, ShowsTheSheetOfTheTickedFieldsAndConfirmStillWritesIt) {
  WithPeople(70);
  Open();
  int plain = 0;
  int withRemarks = 0;
  QPrinter* printer = nullptr;
  WithDialog([&](TForm2& dialog) {
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Button3")), dialog.Button3);
    EXPECT_EQ(dialog.Button3->text(), publicfunction::QStr(u8"预 览"));
    QTest::mouseClick(dialog.Button3, Qt::LeftButton);
    ASSERT_TRUE(dialog.Preview);
    EXPECT_TRUE(dialog.Preview->isVisible());
    EXPECT_EQ(dialog.Preview->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.Preview->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    plain = PreviewPages(*dialog.Preview);
    // Rejecting the preview is the user closing it: the print dialog must stay open and no sheet
    // file may appear.
    dialog.Preview->reject();
    EXPECT_TRUE(dialog.isVisible()) << "the preview closes, the print dialog stays";
    EXPECT_FALSE(platform::FileExists(File(data::kPrintSheetFileName))) << "a preview writes nothing";

    // Ticking remarks and previewing again rebuilds the preview from the current ticks; the
    // printer pointer is kept so the written file can later be paginated with the same page
    // settings.
    QTest::mouseClick(dialog.CheckBoxes[21], Qt::LeftButton);  // 备注
    QTest::mouseClick(dialog.Button3, Qt::LeftButton);
    ASSERT_TRUE(dialog.Preview);
    withRemarks = PreviewPages(*dialog.Preview);
    printer = dialog.Preview->printer();
    dialog.Preview->reject();
    // Button2 confirms, which closes the dialog, writes the sheet file and hands it to the shell
    // dialog recorded by the fixture.
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
  });
  EXPECT_FALSE(Form().Form2->isVisible());
  ASSERT_NE(printer, nullptr);
  EXPECT_GE(plain, 2) << "70 names fill more than a page";
  EXPECT_GT(withRemarks, plain) << "the long remarks are on the sheet";
  // The preview showed what 确 定 wrote, page for page.
  const std::string sheet = Sheet();
  EXPECT_NE(sheet.find(Gb(u8"备注:跟进")), std::string::npos);
  // SheetPages on the preview's printer repaginates the bytes that were written, tying the
  // preview's page count to the file's content.
  EXPECT_EQ(withRemarks, print::SheetPages(sheet, *printer).Count());
  EXPECT_EQ(dialogs_.Texts("shell"), std::vector<std::string>{File(data::kPrintSheetFileName)});
}

TEST_F(PrintPreview, PrintsFromThePreviewToAPdfFileOrShowsWhyNot) {
  WithPeople(3);
  Open();
  const std::string pdf = File(Gb(u8"名单.pdf"));
  const std::string unreachable = File(Gb(u8"没有/名单.pdf"));
  WithDialog([&](TForm2& dialog) {
    // The same steps run twice, first printing to a PDF in the temporary folder and then to one
    // inside a folder that does not exist; only the second should produce an error message.
    for (const std::string& target : {pdf, unreachable}) {
      QTest::mouseClick(dialog.Button3, Qt::LeftButton);
      ASSERT_TRUE(dialog.Preview);
      // What the print dialog's "print to file" leaves the preview to do.
      QPrinter& printer = *dialog.Preview->printer();
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(platform::NativePath(target));
      dialog.Preview->findChild<QPrintPreviewWidget*>()->print();
      dialog.Preview->reject();
    }
    dialog.reject();
  });
  const std::string bytes = testsupport::ReadBytes(pdf);
  // rfind starting at position 0 only checks for a %PDF prefix.
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0U);
  const auto errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_NE(errors[0].find(unreachable), std::string::npos) << errors[0];
  // Printing from the preview writes no sheet file; only confirming does.
  EXPECT_FALSE(platform::FileExists(File(data::kPrintSheetFileName)));
}
