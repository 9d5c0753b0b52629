// Importing and exporting contacts as the user does it: the buttons of the "工具" page, the file
// dialogs, the CSV preview, the message afterwards, and the grid, the store and the files.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "contactschema.h"
#include "csv.h"
#include "csvmappingdialog.h"
#include "datafile.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "gbtext.h"
#include "programfiles.h"
#include "toolspage.h"
#include "vcard.h"
#include "windowfixture.h"

using testsupport::Gb;

namespace {

using publicfunction::QStr;
using publicfunction::ToGb;

class ExchangeWindow : public testsupport::WindowTest {
 protected:
  // The two records every test starts with: 张三 with the phone "1" and a remark, and 李四 with only a
  // name.
  ExchangeWindow() {
    WithContacts({{{data::kFieldName, Gb(u8"张三")}, {data::kFieldPhone, "1"}, {data::kFieldRemarks, Gb(u8"老客户")}},
                  {{data::kFieldName, Gb(u8"李四")}}});
  }
  // The window on the "工具" page, the working list wired as the main window does it.
  TForm1& OpenTools() {
    TForm1& form = Open();
    // The lambda captures the form by reference and runs only when the page asks for the working
    // list, so the list is read at that time, after any SetWorkingList in the test.
    form.ToolsPage1->SetWorkingList([&form] { return form.WorkingList(); });
    form.PageControl1->setCurrentWidget(form.ToolsPage1);
    // Lets the page switch take effect before any click, since Click requires the button to be
    // visible.
    QApplication::processEvents();
    return form;
  }
  template <class T>
  T* Control(const char* name) {
    // Looks up the control by its object name. A missing control is recorded as a failure and null
    // is returned, which Click then stops on.
    T* control = Form().ToolsPage1->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  void Click(const char* button) {
    QPushButton* b = Control<QPushButton>(button);
    // A click on a hidden or disabled button would do nothing, and later checks would then fail
    // far from the cause.
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // What the grid shows in its name column, row by row.
  std::vector<std::string> GridNames() {
    std::vector<std::string> names;
    const auto* model = Form().DBGrid1->Model();
    for (int row = 0; row < model->rowCount(); ++row)
      names.push_back(ToGb(model->data(model->index(row, 0), Qt::DisplayRole).toString()));
    return names;
  }
  std::string StoreText(const std::string& name, const std::string& field) {
    data::RecordStore& store = Form().ClientDataSet1;
    // Finds the record by name and answers "<no record>" when there is none. The field lookup is
    // dereferenced directly, so the field name must exist.
    const auto row = store.FindRecord(data::kFieldName, {name});
    return row ? store.TextAt(*row, *store.FindField(field)) : "<no record>";
  }
  // Runs the click while the CSV preview is up: `inPreview` acts in it once it is shown.
  void WithPreview(const char* button, const std::function<void(tools::CsvMappingDialog&)>& inPreview) {
    bool seen = false;
    // The zero-delay timer is queued before the click and fires from the event loop that runs
    // while the preview is up. If it fires with no preview shown, seen stays false and the test
    // fails.
    QTimer::singleShot(0, Form().ToolsPage1, [&] {
      if (tools::CsvMappingDialog* preview = Form().ToolsPage1->CsvPreview()) {
        seen = true;
        EXPECT_TRUE(preview->isVisible());
        inPreview(*preview);
      }
    });
    Click(button);
    EXPECT_TRUE(seen) << "the preview was shown";
    // Once the click has returned, the page must no longer hold a preview.
    EXPECT_EQ(Form().ToolsPage1->CsvPreview(), nullptr);
  }
  std::vector<std::string> SaveExtensions() const {
    std::vector<std::string> extensions;
    for (const auto& asked : dialogs_.asked)
      if (asked.kind == "save") extensions.push_back(asked.request.defaultExtension);
    return extensions;
  }
  std::vector<std::string> Messages() const { return dialogs_.Texts("message"); }
  std::vector<std::string> Errors() const { return dialogs_.Texts("error"); }
};

TEST_F(ExchangeWindow, ImportVCardUpdatesAndAddsAndTheGridShowsIt) {
  // A 2.1 card with its name in quoted-printable UTF-8 meets the stored 张三. A 3.0 card for 王五
  // carries a birthday with no year.
  WithFile(Gb(u8"手机.vcf"),
           "BEGIN:VCARD\r\nVERSION:2.1\r\n"
           "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89;;;\r\n"  // 张三
           "TEL;CELL:138-0013-8000\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE7\x8E\x8B\xE4\xBA\x94\r\nTEL;TYPE=CELL:13900139000\r\n"  // 王五
           "BDAY:--0501\r\nEND:VCARD\r\n");
  OpenTools();
  dialogs_.fileAnswers.push_back(File(Gb(u8"手机.vcf")));
  Click("ImportVCard");

  ASSERT_EQ(dialogs_.asked.front().kind, "open");
  EXPECT_EQ(dialogs_.asked.front().request.defaultExtension, "vcf");
  EXPECT_EQ(dialogs_.asked.front().request.filters, Gb(u8"vCard 名片 (*.vcf *.vcard);;所有文件 (*)"));
  // Before anything changes, the user is told what the file would do.
  EXPECT_EQ(dialogs_.Texts("okcancel"),
            std::vector<std::string>{Gb(u8"文件 \"") + File(Gb(u8"手机.vcf")) +
                                     Gb(u8"\" 中有 2 张名片。导入后将新增 1 人, 补充 1 人, 1 个值记入备注; "
                                        u8"1 个生日没有年份, 已记入备注。\r\n是否导入?")});
  EXPECT_EQ(Messages(), std::vector<std::string>{Gb(u8"导入完成: 新增 1 人, 补充 1 人, 1 个值记入备注; "
                                                    u8"1 个生日没有年份, 已记入备注")});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(GridNames(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"王五"), Gb(u8"张三")}));
  // The card's number, once its dashes are removed, is appended after the stored "1". The remark
  // stays as it was because the card brought none.
  EXPECT_EQ(StoreText(Gb(u8"张三"), data::kFieldPhone), "1 13800138000") << "a number added, none replaced";
  EXPECT_EQ(StoreText(Gb(u8"张三"), data::kFieldRemarks), Gb(u8"老客户"));
  EXPECT_EQ(StoreText(Gb(u8"王五"), data::kFieldPhone), "13900139000");

  // The imported records are kept with the data file when the program closes.
  Close();
  data::RecordStore saved;
  saved.LoadFromFile(File(data::kDataFileName));
  EXPECT_EQ(saved.RecordCount(), 3);
}

TEST_F(ExchangeWindow, ImportCsvThroughThePreviewWhereTheUserCorrectsAColumn) {
  // Saved by Excel on a Chinese Windows: GBK.
  WithFile(Gb(u8"客户.csv"), Gb(u8"名字,手机,QQ,地址\r\n"
                                u8"王五,13900139000,12345,\"深圳市,南山区\"\r\n"
                                u8"张三,,,广州\r\n"
                                u8",13700137000,,\r\n"));
  OpenTools();
  dialogs_.fileAnswers.push_back(File(Gb(u8"客户.csv")));
  WithPreview("ImportCsv", [](tools::CsvMappingDialog& preview) {
    // The preview guesses 名字 as 姓名, 手机 as 电话, QQ as 记入备注 and 地址 as 住址, and its counts already
    // include the QQ value and the skipped row with no name.
    EXPECT_EQ(preview.FieldBox(0)->currentText(), QStr(u8"姓名"));
    EXPECT_EQ(preview.FieldBox(1)->currentText(), QStr(u8"电话"));
    EXPECT_EQ(preview.FieldBox(2)->currentText(), QStr(u8"记入备注"));
    EXPECT_EQ(preview.Counts()->text(), QStr(u8"将新增 1 人, 补充 1 人, 1 个值记入备注; 1 个联系人没有姓名, 已跳过"));
    EXPECT_EQ(preview.FieldBox(3)->currentText(), QStr(u8"住址"));
    // Row 0 of the preview table holds the field choices, so row 1 is 王五's row, and the comma
    // inside the quoted address survives.
    EXPECT_EQ(preview.Preview()->item(1, 3)->text(), QStr(u8"深圳市,南山区"));
    EXPECT_EQ(preview.Preview()->rowCount(), 4) << "the choices and three rows";
    // The user keeps the QQ number in the remarks without its label; the counts follow.
    preview.FieldBox(2)->setCurrentIndex(preview.FieldBox(2)->findText(QStr(u8"备注")));
    // With QQ mapped to 备注 it is no longer a labelled extra, so the "记入备注" count drops out of the
    // text.
    EXPECT_EQ(preview.Counts()->text(), QStr(u8"将新增 1 人, 补充 1 人; 1 个联系人没有姓名, 已跳过"));
    QTest::mouseClick(preview.ImportButton(), Qt::LeftButton);
  });
  ASSERT_EQ(dialogs_.asked.front().kind, "open");
  EXPECT_EQ(dialogs_.asked.front().request.defaultExtension, "csv");
  EXPECT_EQ(Messages(), std::vector<std::string>{Gb(u8"导入完成: 新增 1 人, 补充 1 人; 1 个联系人没有姓名, 已跳过")});
  EXPECT_EQ(GridNames(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"王五"), Gb(u8"张三")}));
  // The QQ number lands in 备注 as the bare value, without a "QQ:" label.
  EXPECT_EQ(StoreText(Gb(u8"王五"), data::kFieldRemarks), "12345");
  EXPECT_EQ(StoreText(Gb(u8"王五"), data::kFieldAddress), Gb(u8"深圳市,南山区"));
  EXPECT_EQ(StoreText(Gb(u8"张三"), data::kFieldAddress), Gb(u8"广州"));
  EXPECT_EQ(StoreText(Gb(u8"张三"), data::kFieldPhone), "1") << "an empty cell clears nothing";
}

TEST_F(ExchangeWindow, TheStoreChangesInsideTheChangeRunnerUnderTheStepsName) {
  WithFile(Gb(u8"手机.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE7\x8E\x8B\xE4\xBA\x94\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE5\xBC\xA0\xE4\xB8\x89\r\nTEL:13900139000\r\n");
  OpenTools();
  std::vector<std::string> steps;
  int recordsInside = 0;
  bool saved = false;
  // The runner stands in for the main window's: it records the step name, runs the change and
  // counts records right after it. It answers saved, so false acts as a failed save.
  Form().ToolsPage1->SetChangeRunner([&](const std::string& name, const std::function<void()>& change) {
    steps.push_back(name);
    change();
    recordsInside = Form().ClientDataSet1.RecordCount();
    return saved;
  });
  // A failed save: the runner has told the user, the page tells nothing more.
  dialogs_.fileAnswers.push_back(File(Gb(u8"手机.vcf")));
  Click("ImportVCard");
  EXPECT_EQ(steps, std::vector<std::string>{Gb(u8"导入 2 人")});
  // The count is taken inside the runner, after change() has run, so 3 shows that the import
  // happened within the step.
  EXPECT_EQ(recordsInside, 3) << "the change happened inside the runner";
  EXPECT_TRUE(Messages().empty());
  // Cancelled at the counts: no step at all.
  dialogs_.okCancelAnswers.push_back(false);
  dialogs_.fileAnswers.push_back(File(Gb(u8"手机.vcf")));
  Click("ImportVCard");
  EXPECT_EQ(steps.size(), 1U);
  // The same file again: nothing to add, so no step either; the counts are told.
  saved = true;
  dialogs_.fileAnswers.push_back(File(Gb(u8"手机.vcf")));
  Click("ImportVCard");
  EXPECT_EQ(steps.size(), 1U);
  EXPECT_EQ(Messages(), std::vector<std::string>{Gb(u8"导入完成: 新增 0 人, 补充 0 人, 2 人已是最新; 1 张名片不完整")});
}

TEST_F(ExchangeWindow, WithoutANameColumnThePreviewOnlyCancelsAndNothingChanges) {
  WithFile("phones.csv", "Mobile,Address\r\n13800138000,Shenzhen\r\n");
  OpenTools();
  dialogs_.fileAnswers.push_back(File("phones.csv"));
  WithPreview("ImportCsv", [](tools::CsvMappingDialog& preview) {
    // With no column for 姓名, import stays disabled and the hint asks for one. Choosing a name
    // column clears the hint and enables import.
    EXPECT_FALSE(preview.ImportButton()->isEnabled());
    EXPECT_EQ(preview.Hint()->text(), QStr(u8"请选择哪一列是 \"姓名\"。"));
    preview.ChooseField(1, Gb(u8"姓名"));
    EXPECT_TRUE(preview.ImportButton()->isEnabled());
    EXPECT_TRUE(preview.Hint()->text().isEmpty());
    QTest::mouseClick(preview.CancelButton(), Qt::LeftButton);
  });
  // Cancel leaves no message and no change, although import had become possible.
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(GridNames(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"张三")}));
}

TEST_F(ExchangeWindow, ExportTheWorkingListToCsv) {
  TForm1& form = OpenTools();
  // 无名氏 has no record, so only 张三 is exported and the message counts the missing name.
  form.SetWorkingList({Gb(u8"张三"), Gb(u8"无名氏")});
  QTest::mouseClick(Control<QRadioButton>("ExportWorkingList"), Qt::LeftButton);
  ASSERT_TRUE(Control<QRadioButton>("ExportWorkingList")->isChecked());
  const std::string path = File(Gb(u8"导出 名单.csv"));
  dialogs_.fileAnswers.push_back(path);
  Click("ExportCsv");

  ASSERT_EQ(dialogs_.asked.front().kind, "save");
  // The save dialog suggests 联系人.csv, whatever name the user then picks.
  EXPECT_EQ(dialogs_.asked.front().request.fileName, Gb(u8"联系人.csv"));
  EXPECT_EQ(dialogs_.asked.front().request.defaultExtension, "csv");
  EXPECT_EQ(Messages(), std::vector<std::string>{Gb(u8"已导出 1 人到文件 \"") + path +
                                                 Gb(u8"\"; 列表中有 1 个名字没有记录, 未导出")});
  const exchange::CsvTable table = exchange::ReadCsvFile(path);
  ASSERT_EQ(table.rows.size(), 1U);
  EXPECT_EQ(table.rows[0][0], Gb(u8"张三"));
  // Column 21 is 备注, the last of the 22 columns the CSV header writes.
  EXPECT_EQ(table.rows[0][21], Gb(u8"老客户"));
}

TEST_F(ExchangeWindow, ExportEveryRecordToExcelAndVCard) {
  OpenTools();
  ASSERT_TRUE(Control<QRadioButton>("ExportAll")->isChecked());
  const std::string workbook = File("all.xlsx"), cards = File("all.vcf");
  // The two answers are used in click order: the workbook path for ExportXlsx, then the cards path
  // for ExportVCard.
  dialogs_.fileAnswers = {workbook, cards};
  Click("ExportXlsx");
  Click("ExportVCard");
  EXPECT_EQ(SaveExtensions(), (std::vector<std::string>{"xlsx", "vcf"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{Gb(u8"已导出 2 人到文件 \"") + workbook + "\"",
                                                  Gb(u8"已导出 2 人到文件 \"") + cards + "\""}));
  // An xlsx file is a zip archive, so it must begin with the local file header signature
  // PK\x03\x04.
  EXPECT_TRUE(testsupport::ReadBytes(workbook).starts_with("PK\x03\x04")) << "a zip container";
  const std::vector<exchange::Person> people = exchange::ReadVCardFile(cards).people;
  ASSERT_EQ(people.size(), 2U);
  EXPECT_EQ(people[0].at(data::kFieldName), Gb(u8"李四"));
  EXPECT_EQ(people[1].at(data::kFieldName), Gb(u8"张三"));
}

TEST_F(ExchangeWindow, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  OpenTools();
  const std::string path = File("old.vcf");
  WithFile("old.vcf", "keep me");
  dialogs_.fileAnswers = {path, path};
  // The first answer, No, keeps the old bytes and shows no message. The second, Yes, replaces the
  // file with both cards. Both times the same question is asked.
  dialogs_.yesNoAnswers = {false, true};
  Click("ExportVCard");
  EXPECT_EQ(testsupport::ReadBytes(path), "keep me");
  EXPECT_TRUE(Messages().empty());
  Click("ExportVCard");
  EXPECT_EQ(dialogs_.Texts("yesno"), (std::vector<std::string>(2, Gb(u8"文件已经存在,是否覆盖?"))));
  EXPECT_EQ(exchange::ReadVCardFile(path).people.size(), 2U);
}

TEST_F(ExchangeWindow, NothingToExportAsksForNoFile) {
  TForm1& form = OpenTools();
  form.SetWorkingList({});
  Control<QRadioButton>("ExportWorkingList")->setChecked(true);
  Click("ExportCsv");
  form.SetWorkingList({Gb(u8"无名氏")});
  Click("ExportXlsx");
  // An empty working list and a list of only unknown names get different messages, and neither
  // asks for a file.
  EXPECT_EQ(Messages(), (std::vector<std::string>{Gb(u8"当前列表中没有人"), Gb(u8"没有可导出的记录")}));
  EXPECT_TRUE(dialogs_.Texts("save").empty());
}

TEST_F(ExchangeWindow, FailuresAreShownAndLeaveTheStoreAsItWas) {
  OpenTools();
  const std::string target = File(Gb(u8"满了.csv"));
  // The write to the target fails with a full disk, so the export must report an error that names
  // the file and leave no file behind.
  platform::InjectFault(target, platform::FaultOn::Write, platform::ErrorCause::DiskFull);
  dialogs_.fileAnswers = {target, File("missing.vcf")};
  Click("ExportCsv");
  Click("ImportVCard");
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 2U);
  EXPECT_NE(errors[0].find(target), std::string::npos) << errors[0];
  // The missing vCard file is reported by its name, and the grid still shows only the two starting
  // records.
  EXPECT_NE(errors[1].find("missing.vcf"), std::string::npos) << errors[1];
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(platform::FileExists(target));
  EXPECT_EQ(GridNames(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"张三")}));
}

}  // namespace

// An import is on disk as soon as the user is told it is done, the file before it kept as a
// backup; and it is one step, which Ctrl+Z takes back whole.
TEST_F(ExchangeWindow, AnImportIsSavedAtOnceAndTakenBackAsOneStep) {
  WithFile(Gb(u8"手机.vcf"),
           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE5\xBC\xA0\xE4\xB8\x89\r\nNOTE:new note\r\nEMAIL:a@b.cn\r\n"
           "TEL:+86 139-0000-6666\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE7\x8E\x8B\xE4\xBA\x94\r\nEND:VCARD\r\n");
  TForm1& form = OpenTools();
  // Reads every cell of a data file into one flat list, row by row, so whole files can be compared
  // without regard to how records are shaped.
  const auto records = [](const std::string& path) {
    data::RecordStore store;
    store.LoadFromFile(path);
    std::vector<std::string> all;
    for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row)
      for (size_t f = 0; f < store.FieldCount(); ++f) all.push_back(store.TextAt(row, f));
    return all;
  };
  const std::vector<std::string> before = records(File(data::kDataFileName));
  dialogs_.fileAnswers.push_back(File(Gb(u8"手机.vcf")));
  Click("ImportVCard");
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  data::RecordStore saved;
  saved.LoadFromFile(File(data::kDataFileName));
  EXPECT_EQ(saved.RecordCount(), 3) << "written before the close";
  const auto row = saved.FindRecord(data::kFieldName, {Gb(u8"张三")});
  ASSERT_TRUE(row);
  // "+86 139-0000-6666" is stored as 13900006666 after the existing "1".
  EXPECT_EQ(saved.TextAt(*row, *saved.FindField(data::kFieldPhone)), "1 13900006666");
  // rfind with position 0 tests only whether the remarks start with the old remark followed by the
  // new note; whatever follows, such as the e-mail, is not checked.
  EXPECT_EQ(saved.TextAt(*row, *saved.FindField(data::kFieldRemarks)).rfind(Gb(u8"老客户\r\nnew note"), 0), 0U);
  EXPECT_EQ(ToGb(form.undoAction->text()), Gb(u8"撤销 导入 2 人"));
  bool backedUp = false;
  // Some backup must hold exactly the cells the data file had before the import.
  for (const std::string& backup : data::Backups(Dir())) backedUp = backedUp || records(backup) == before;
  EXPECT_TRUE(backedUp) << "the data file before the import is among the backups";

  // One Undo takes back the whole import: 张三's remark returns to what it was and 王五 is gone. After
  // Close, the data file again holds exactly the cells it had before.
  form.Undo();
  EXPECT_EQ(StoreText(Gb(u8"张三"), data::kFieldRemarks), Gb(u8"老客户"));
  EXPECT_EQ(StoreText(Gb(u8"王五"), data::kFieldName), "<no record>");
  Close();
  EXPECT_EQ(records(File(data::kDataFileName)), before);
}

// The folder the program keeps its files in is on the page, and its button opens it.
TEST_F(ExchangeWindow, TheDataFolderIsShownAndOpened) {
  OpenTools();
  std::string folder = Dir();
  // Dir() ends with a path separator, which the label does not show, so the last character is
  // dropped.
  folder.pop_back();
  // Shown as the system writes paths; the program directory is written so already.
  EXPECT_EQ(ToGb(QDir::toNativeSeparators(Control<QLabel>("DataFolderPath")->text())), folder);
  Click("OpenDataFolder");
  EXPECT_EQ(dialogs_.Texts("shell"), std::vector<std::string>{folder});
}
