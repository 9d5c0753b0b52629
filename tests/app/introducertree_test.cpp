#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "contactschema.h"
#include "dbcontrols.h"
#include "introducertree.h"
#include "listentries.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

Contact Person(const std::string& name, const std::string& introducer = "", const std::string& leader = "") {
  Contact c{{data::kFieldName, name}};
  if (!introducer.empty()) c[data::kFieldIntroducer] = introducer;
  if (!leader.empty()) c[data::kFieldSeniorDirector] = leader;
  return c;
}

class IntroducerTree : public testsupport::WindowTest {
 protected:
  void ClickRow(int row) {
    const QRect cell = Form().DBGrid1->visualRect(Form().DBGrid1->Model()->index(row, 0));
    QTest::mouseClick(Form().DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }
  void ClickRowNamed(const std::string& name) {
    Form().ClientDataSet1.Locate(data::kFieldName, {name});
    ClickRow(Form().ClientDataSet1.RecNo() - 1);
  }
  std::string Current() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }
  std::vector<std::string> Level1() { return app::Entries(Form().ListBox2); }
  std::vector<std::string> Level2() { return app::Entries(Form().ListBox3); }
};

const std::vector<Contact> kFamily = {Person(Gb(u8"张三")), Person(Gb(u8"李四"), Gb(u8"张三")),
                                      Person(Gb(u8"王五"), Gb(u8"张三")), Person(Gb(u8"赵六"), Gb(u8"李四"))};

}  // namespace

TEST_F(IntroducerTree, TwoLevels) {
  WithContacts(kFamily);
  TForm1& form = Open();
  ClickRowNamed(Gb(u8"张三"));
  // In record order: 李 < 王.
  EXPECT_EQ(Level1(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"王五")}));
  EXPECT_TRUE(Level2().empty());
  EXPECT_EQ(Current(), Gb(u8"张三"));
  form.SetPanel6Colour(TForm1::kNotFoundGrey);
  QListWidget* box = form.ListBox2;
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(0)).center());
  EXPECT_EQ(Level2(), std::vector<std::string>{Gb(u8"赵六")});
  EXPECT_EQ(Current(), Gb(u8"张三"));
  EXPECT_EQ(form.Panel6Colour(), TForm1::ButtonFace());
  // A double-click moves to the person; the lists stay.
  QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(0)).center());
  EXPECT_EQ(Current(), Gb(u8"李四"));
  EXPECT_EQ(Level1(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"王五")}));
}

TEST_F(IntroducerTree, RelationRules) {
  data::RecordStore store;
  data::CreateContactStore(store);
  for (const Contact& c : {Person(Gb(u8"张三丰")), Person(Gb(u8"小张"), Gb(u8"张")), Person("Ann", "ann "),
                           Person(Gb(u8"李四"), Gb(u8"四")), Person(Gb(u8"空"), "  ")}) {
    store.Append();
    for (const auto& [f, v] : c) store.FieldByName(f).SetAsString(v);
    store.Post();
  }
  // An introducer of one character is listed under every name containing it.
  EXPECT_EQ(app::IntroducedBy(store, Gb(u8"张三丰")), std::vector<std::string>{Gb(u8"小张")});
  EXPECT_EQ(app::IntroducedBy(store, Gb(u8"老张")), std::vector<std::string>{Gb(u8"小张")});
  // Trimmed and lower-cased; a person whose introducer is in their own name lists themself.
  EXPECT_EQ(app::IntroducedBy(store, "ANN"), std::vector<std::string>{"Ann"});
  EXPECT_EQ(app::IntroducedBy(store, Gb(u8"李四")), std::vector<std::string>{Gb(u8"李四")});
  // A blank introducer introduces nobody, and a blank name lists nobody.
  EXPECT_TRUE(app::IntroducedBy(store, "").empty());
}

TEST_F(IntroducerTree, ClickOnANameWithBlanksEndsOnTheLastRecord) {
  WithContacts({Person(" a"), Person("b", "a"), Person("c")});
  TForm1& form = Open();
  ClickRow(0);
  EXPECT_EQ(Level1(), std::vector<std::string>{"b"});
  EXPECT_EQ(Current(), "c");
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 3);
}

TEST_F(IntroducerTree, SameNameAndIntroducerEndsOnTheFirst) {
  WithContacts({Person("a", "x", "1"), Person("a", "x", "2")});
  TForm1& form = Open();
  ClickRow(1);
  EXPECT_EQ(form.ClientDataSet1.RecNo(), 1);
}

TEST_F(IntroducerTree, ColumnMoveRefreshesWithoutTheColour) {
  WithContacts(kFamily);
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"张三")});
  form.SetPanel6Colour(TForm1::kNotFoundGrey);
  form.DBGrid1->horizontalHeader()->moveSection(0, 3);
  EXPECT_EQ(Level1().size(), 2U);
  EXPECT_EQ(form.Panel6Colour(), TForm1::kNotFoundGrey);
}

TEST_F(IntroducerTree, F5InTheListsAddsIfAbsent) {
  WithContacts(kFamily);
  TForm1& form = Open();
  ClickRowNamed(Gb(u8"张三"));
  form.ListBox2->setCurrentRow(1);
  QTest::keyClick(form.ListBox2, Qt::Key_F5);
  QTest::keyClick(form.ListBox2, Qt::Key_F5);
  EXPECT_EQ(app::Entries(form.ListBox4), std::vector<std::string>{Gb(u8"王五")});
}

TEST_F(IntroducerTree, EditorDoubleClicks) {
  WithContacts({Person("boss"), Person("lead", "", "boss"), Person("me", "boss", "x"), Person("z", "", "boss")});
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {"me"});
  // On the introducer editor: to the introducer's own record.
  QTest::mouseDClick(form.DBEdit18, Qt::LeftButton);
  EXPECT_EQ(Current(), "boss");
  // On the group-leader editor: to the first record led by the current introducer.
  form.ClientDataSet1.Locate(data::kFieldName, {"me"});
  QTest::mouseDClick(form.DBEdit19, Qt::LeftButton);
  EXPECT_EQ(Current(), "lead");
}

// The introducers are read once the window is drawn, not at the first click: a first search at a
// million contacts does not wait for them. A change to the records makes them stale until read
// again.
TEST_F(IntroducerTree, IntroducersAreReadOnceTheWindowIsDrawn) {
  WithContacts(kFamily);
  TForm1& form = Open();
  QApplication::processEvents();
  EXPECT_TRUE(form.IntroducersRead());
  ClickRowNamed(Gb(u8"赵六"));
  form.ClientDataSet1.Edit();
  form.ClientDataSet1.FieldByName(data::kFieldIntroducer).SetAsString(Gb(u8"张三"));
  form.ClientDataSet1.Post();
  EXPECT_FALSE(form.IntroducersRead());
  ClickRowNamed(Gb(u8"张三"));
  EXPECT_TRUE(form.IntroducersRead());
  EXPECT_EQ(Level1(), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"王五"), Gb(u8"赵六")}));
}
