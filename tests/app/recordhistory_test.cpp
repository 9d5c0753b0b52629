/*
 * Drives the main window through its undo history, judging every step by whole-store snapshots.
 * The fixture opens each test over three contacts. Its helpers click a grid row by name and read
 * the current name and the status line. A test acts by keys, clicks or actions, then compares a
 * snapshot taken after the act with one taken before. An undo must give back an equal snapshot,
 * every field of every record, not merely the same record count. Save and close both write the
 * data file, which TakeFile reads back through a separate store.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <functional>

#include "contactschema.h"
#include "dbcontrols.h"
#include "gbtext.h"
#include "programfiles.h"
#include "recordsnapshot.h"
#include "recordstore.h"
#include "toolspage.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using Snapshot = testsupport::RecordSnapshot;
// Every comparison in this file goes through this one snapshot function, so the form's store and a
// store read from the file are judged alike.
const auto Take = testsupport::SnapshotOf;

// Loads the file into a store of its own rather than the form's, so reading the file leaves the
// window's records and position as they were.
Snapshot TakeFile(const std::string& path) {
  data::RecordStore store;
  store.LoadFromFile(path);
  return Take(store);
}

class RecordHistory : public testsupport::WindowTest {
 public:
  using WindowTest::Form;
  RecordHistory() {
    // 张三 carries remarks with a CR LF pair and 李四 as introducer. That introducer is what the
    // same-name message quotes later.
    WithContacts({{{data::kFieldName, Gb(u8"张三")},
                   {data::kFieldPhone, "13800138000"},
                   {data::kFieldRemarks, Gb(u8"老客户\r\n买过营养素")},
                   {data::kFieldIntroducer, Gb(u8"李四")},
                   {data::kFieldBirthDate, "1980-05-01"}},
                  {{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "13900139000"}},
                  {{data::kFieldName, Gb(u8"王五")}, {data::kFieldSex, Gb(u8"男")}}});
  }
  // Snapshots, record counts and the current name are all read straight from the form's data set.
  data::RecordStore& Store() { return Form().ClientDataSet1; }
  std::string Current() { return Store().FieldByName(data::kFieldName).AsString(); }
  // Clicks the centre of the row's first cell on the viewport, so the grid gets a real mouse press
  // as from a user instead of having its index set.
  void ClickRow(int row) {
    const QRect cell = Form().DBGrid1->visualRect(Form().DBGrid1->Model()->index(row, 0));
    QTest::mouseClick(Form().DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Row numbers from the store are taken to be grid rows. The ASSERT only returns from this
  // helper, so a missing name reports the name but the calling test goes on.
  void ClickRowOf(const std::string& name) {
    const auto row = Store().FindRecord(data::kFieldName, {name});
    ASSERT_TRUE(row) << name;
    ClickRow(static_cast<int>(*row));
  }
  // Converted to the same encoding Gb() gives, so it can be compared with Gb strings.
  std::string Status() { return publicfunction::ToGb(Form().statusMessage->text()); }
};

}  // namespace

// What a user changes in the window is taken back with Ctrl+Z, every field of every record as it
// was, and done again with Ctrl+Y; the record it touched is the current one.
TEST_F(RecordHistory, EveryChangeIsTakenBackAndDoneAgainWithTheKeys) {
  struct Case {
    const char* what;
    // Runs with the window already open and is the only thing that changes the store between the
    // two snapshots.
    std::function<void(RecordHistory&)> act;
    std::string step;     // the undo action's text afterwards
    std::string current;  // after Ctrl+Z
  };
  // Each expected undo text is 撤销, then the kind of step, then the name concerned. An empty
  // current skips the current-record check, because after undoing an addition there is no added
  // record left.
  const std::vector<Case> cases = {
      {"Delete in the grid",
       [](RecordHistory& t) {
         t.ClickRowOf(Gb(u8"张三"));
         QTest::keyClick(t.Form().DBGrid1, Qt::Key_Delete);
       },
       Gb(u8"撤销 删除 张三"), Gb(u8"张三")},
      {"Ctrl+Delete, confirmed",
       [](RecordHistory& t) {
         t.ClickRowOf(Gb(u8"李四"));
         // After the loop exactly one ok/cancel question is expected, so this case is the only one
         // that asks before deleting.
         QTest::keyClick(t.Form().DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
       },
       Gb(u8"撤销 删除 李四"), Gb(u8"李四")},
      {"the menu's 删除", [](RecordHistory& t) { t.ClickRowOf(Gb(u8"王五")); t.Form().N1->trigger(); },
       Gb(u8"撤销 删除 王五"), Gb(u8"王五")},
      {"a phone typed over and posted by a click in the grid",
       [](RecordHistory& t) {
         // Typing over the phone changes nothing in the store by itself. The click on 王五 posts it,
         // so the step is named after 张三, the record edited.
         t.ClickRowOf(Gb(u8"张三"));
         t.Form().DBEdit7->selectAll();
         QTest::keyClicks(t.Form().DBEdit7, "1");
         t.ClickRowOf(Gb(u8"王五"));
       },
       Gb(u8"撤销 修改 张三"), Gb(u8"张三")},
      {"a name typed over the one on display, then saved",
       [](RecordHistory& t) {
         t.ClickRowOf(Gb(u8"张三"));
         // Focus first, so the typed text reaches the name editor. The step is then named after
         // the new name 赵六, while undo brings back 张三 as current.
         t.Form().DBEdit1->setFocus();
         t.Form().DBEdit1->selectAll();
         testsupport::TypeText(t.Form().DBEdit1, QStringLiteral("赵六"));
         QTest::mouseClick(t.Form().BitBtn1, Qt::LeftButton);
       },
       Gb(u8"撤销 修改 赵六"), Gb(u8"张三")},
      {"a person added with a name and saved",
       [](RecordHistory& t) {
         // BitBtn2 starts a new record and BitBtn1 saves it. Undo removes it again, so no check of
         // the current record follows.
         QTest::mouseClick(t.Form().BitBtn2, Qt::LeftButton);
         testsupport::TypeText(t.Form().DBEdit1, QStringLiteral("孙七"));
         QTest::mouseClick(t.Form().BitBtn1, Qt::LeftButton);
       },
       Gb(u8"撤销 添加 孙七"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closing the previous case's window and opening a fresh one keeps one case's history from
    // being undone in the next.
    if (form_) Close();
    TForm1& form = OpenActive();
    const Snapshot before = Take(Store());
    c.act(*this);
    const Snapshot after = Take(Store());
    // Makes sure the act really changed the store; otherwise every later equality check would pass
    // without testing anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(publicfunction::ToGb(form.undoAction->text()), c.step);
    // The keys are sent to the grid, so it takes focus away from any editor a case left focused.
    form.DBGrid1->setFocus();
    QTest::keyClick(form.DBGrid1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Take(Store()), before);
    if (!c.current.empty()) {
      EXPECT_EQ(Current(), c.current);
    }
    QTest::keyClick(form.DBGrid1, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Take(Store()), after);
    QTest::keyClick(form.DBGrid1, Qt::Key_Y, Qt::ControlModifier);  // nothing more to redo
    EXPECT_EQ(Take(Store()), after);
    // The action, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z all move along one and the same history.
    form.undoAction->trigger();
    EXPECT_EQ(Take(Store()), before);
    QTest::keyClick(form.DBGrid1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Take(Store()), after);
    form.undoAction->trigger();
    EXPECT_EQ(Take(Store()), before);
  }
  // Across all six cases one question was asked and no error was shown.
  EXPECT_EQ(dialogs_.Texts("okcancel"), std::vector<std::string>{Gb(u8"删除这条记录吗?")});
  EXPECT_TRUE(dialogs_.Texts("error").empty());
}

// A deleted person comes back after a Save, and the close writes them: the data file holds every
// record. The status line says who went and how to bring them back.
TEST_F(RecordHistory, ADeletionTakenBackAfterASaveReachesTheDataFile) {
  TForm1& form = OpenActive();
  // The file as it stood before anything changed. After the undo and the close it must be equal to
  // this again.
  const Snapshot stored = TakeFile(File(data::kDataFileName));
  ClickRowOf(Gb(u8"李四"));
  QTest::keyClick(form.DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(Status(), Gb(u8"已删除 李四, 按 Ctrl+Z 可恢复"));
  // The save writes the file while 李四 is deleted, leaving two of the three records.
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(TakeFile(File(data::kDataFileName)).size(), 2U);
  form.DBGrid1->setFocus();
  // Undo still brings the record back into the store after the save. The close then writes it, so
  // the file holds all three.
  QTest::keyClick(form.DBGrid1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Current(), Gb(u8"李四"));
  EXPECT_EQ(Status(), Gb(u8"已撤销: 删除 李四"));
  Close();
  EXPECT_EQ(TakeFile(File(data::kDataFileName)), stored);
}

// The history's buttons on the 工具 page and in the grid's menu are the same actions.
TEST_F(RecordHistory, TheToolsPageAndTheGridMenuOfferTheSameSteps) {
  TForm1& form = OpenActive();
  // Looked up by object name, since the tools page builds its own button for the action.
  auto* undoButton = form.ToolsPage1->findChild<QToolButton*>(QStringLiteral("undoActionButton"));
  ASSERT_NE(undoButton, nullptr);
  // Nothing has been done yet, so there is nothing to undo.
  EXPECT_FALSE(undoButton->isEnabled());
  EXPECT_TRUE(form.PopupMenu1->actions().contains(form.undoAction));
  EXPECT_TRUE(form.PopupMenu1->actions().contains(form.redoAction));
  ClickRowOf(Gb(u8"王五"));
  form.N1->trigger();
  EXPECT_TRUE(undoButton->isEnabled());
  // The tools page is made current so its button is shown and can take the click.
  form.PageControl1->setCurrentWidget(form.ToolsPage1);
  QTest::mouseClick(undoButton, Qt::LeftButton);
  // Three records again, with the restored 王五 current.
  EXPECT_EQ(Store().RecordCount(), 3);
  EXPECT_EQ(Current(), Gb(u8"王五"));
}

// A second person of a name the store has is added, and the user is told whose name it shares.
TEST_F(RecordHistory, ANameAnotherRecordBearsIsToldWithItsIntroducer) {
  TForm1& form = OpenActive();
  // A new record is given an existing name and saved.
  QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
  testsupport::TypeText(form.DBEdit1, QStringLiteral("张三"));
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(Status(), Gb(u8"已有同名的人: 张三, 介绍人 李四。若是同一个人, 按 Ctrl+Z 撤销"));
  // Four records: the duplicate is kept, neither refused nor merged.
  EXPECT_EQ(Store().RecordCount(), 4);
  EXPECT_TRUE(dialogs_.asked.empty()) << "it does not hold the user up";
  // Editing someone's other fields says nothing of their name.
  ClickRowOf(Gb(u8"王五"));
  form.DBEdit7->selectAll();
  QTest::keyClicks(form.DBEdit7, "5");
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  // The save of another field leaves the status line empty, so the earlier name message does not
  // linger.
  EXPECT_EQ(Status(), "");
}

TEST_F(RecordHistory, AMergeIsOneStepAndAnEmptyUpdateFolderMovesNothing) {
  TForm1& form = OpenActive();
  ClickRowOf(Gb(u8"王五"));
  const Snapshot before = Take(Store());
  // BitBtn5 merges from the update folder. With no file there, one message is shown and no yes/no
  // question is asked.
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  ASSERT_EQ(dialogs_.Texts("message").size(), 1U);
  // rfind from position 0 returns 0 only if the message starts with this text, whatever follows
  // it.
  EXPECT_EQ(dialogs_.Texts("message")[0].rfind(Gb(u8"[更新数据]目录中没有数据文件"), 0), 0U);
  EXPECT_TRUE(dialogs_.Texts("yesno").empty());
  EXPECT_EQ(Current(), Gb(u8"王五"));

  // The incoming 张三 does not become a new record: 3 stored plus a and b make 5. The step still
  // names all 3 people read.
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/1.cds"),
                             {{{data::kFieldName, Gb(u8"张三")}, {data::kFieldIntroducer, Gb(u8"李四")}},
                              {{data::kFieldName, "a"}},
                              {{data::kFieldName, "b"}}});
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  EXPECT_EQ(Store().RecordCount(), 5);
  EXPECT_EQ(publicfunction::ToGb(form.undoAction->text()), Gb(u8"撤销 更新数据 3 人"));
  // One undo returns to the snapshot, so the merge was a single step.
  form.Undo();
  EXPECT_EQ(Take(Store()), before);
}

// The counts in the status line follow the current record, also when a Save moves it.
TEST_F(RecordHistory, TheStatusLineShowsTheCurrentRecordAfterASave) {
  // The first record has an empty name, so the save drops it and b moves from third place to
  // second.
  WithContacts({{{data::kFieldName, ""}, {data::kFieldSex, Gb(u8"男")}},
                {{data::kFieldName, "a"}},
                {{data::kFieldName, "b"}}});
  TForm1& form = OpenActive();
  ClickRowOf("b");
  EXPECT_EQ(form.Label30->text(), QStringLiteral("记录总数: 3   当前记录: 3"));
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);  // the empty first record goes
  // From 3 and 3 to 2 and 2: the total falls by one, and b is still current but now second.
  EXPECT_EQ(form.Label30->text(), QStringLiteral("记录总数: 2   当前记录: 2"));
}

// The grid's model keeps Qt's rules through everything that changes the records.
TEST_F(RecordHistory, TheGridModelKeepsQtsRulesThroughEveryChange) {
  TForm1& form = OpenActive();
  // In Fatal mode any breach of the model rules stops the test inside the step that caused it.
  QAbstractItemModelTester tester(form.DBGrid1->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // One named and one unnamed record for the merge below.
  testsupport::WriteDataFile(File(data::kUpdateDirName + "/1.cds"), {{{data::kFieldName, "a"}}, {{data::kFieldName, ""}}});
  QTest::mouseClick(form.BitBtn2, Qt::LeftButton);  // add
  testsupport::TypeText(form.DBEdit1, QStringLiteral("甲"));
  ClickRowOf(Gb(u8"张三"));  // post
  QTest::keyClick(form.DBGrid1, Qt::Key_Delete);  // delete
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);  // merge
  QTest::mouseClick(form.BitBtn1, Qt::LeftButton);  // purge and save
  // Undo and redo in turn run the model's row insertions and removals both ways.
  form.Undo();
  form.Undo();
  form.Redo();
  form.Undo();
  form.Undo();
  EXPECT_EQ(Store().RecordCount(), 3);
  // Loaded anew, the records are other records: what came before cannot be put back over them.
  form.Redo();
  Store().LoadFromFile(File(data::kDataFileName));
  const Snapshot loaded = Take(Store());
  // Cleared so that only what the undo raises is checked.
  dialogs_.asked.clear();
  form.undoAction->trigger();
  EXPECT_EQ(Take(Store()), loaded);
  EXPECT_EQ(dialogs_.Texts("error"), std::vector<std::string>{Gb(u8"记录已经重新载入, 之前的修改无法再撤销或重做。")});
  EXPECT_FALSE(form.undoAction->isEnabled());
}
