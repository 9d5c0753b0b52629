// The downline window through the real main window on the offscreen platform: opened from the
// grid's menu, searched, and double-clicked back into the grid.

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include "contactschema.h"
#include "dbcontrols.h"
#include "downlinewindow.h"
#include "gbtext.h"
#include "windowfixture.h"

using publicfunction::QStr;
using testsupport::Contact;
using testsupport::Gb;

namespace {

Contact Person(const std::string& name, const std::string& introducer = "", const std::string& phone = "") {
  Contact c{{data::kFieldName, name}};
  if (!introducer.empty()) c[data::kFieldIntroducer] = introducer;
  if (!phone.empty()) c[data::kFieldPhone] = phone;
  return c;
}

// 张三 → 李四 → 赵六 → 钱七, 张三 → 王五 → 李小龙; 周九 stands apart.
const std::vector<Contact> kFamily = {
    Person(Gb(u8"张三"), "", "13900000001"), Person(Gb(u8"李四"), Gb(u8"张三")),
    Person(Gb(u8"王五"), Gb(u8"张三")),     Person(Gb(u8"赵六"), Gb(u8"李四")),
    Person(Gb(u8"钱七"), Gb(u8"赵六")),     Person(Gb(u8"李小龙"), Gb(u8"王五")),
    Person(Gb(u8"周九"))};

class DownlineWindowTest : public testsupport::WindowTest {
 protected:
  std::string Current() { return Form().ClientDataSet1.FieldByName(data::kFieldName).AsString(); }

  // Right-clicks the person's row in the grid and picks "下线图" from the menu that comes up.
  downline::DownlineWindow* OpenDownlineOf(const std::string& name) {
    TForm1& form = Form();
    EXPECT_TRUE(form.ClientDataSet1.Locate(data::kFieldName, {name}));
    const QRect cell = form.DBGrid1->visualRect(form.DBGrid1->Model()->index(form.ClientDataSet1.RecNo() - 1, 0));
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::RightButton, {}, cell.center());
    emit form.DBGrid1->customContextMenuRequested(cell.center());
    EXPECT_TRUE(form.PopupMenu1->isVisible());
    QAction* chosen = nullptr;
    for (QAction* action : form.PopupMenu1->actions())
      if (action->text() == QStr(u8"下线图")) chosen = action;
    EXPECT_EQ(chosen, form.N8);
    form.PopupMenu1->close();
    if (!chosen) return nullptr;
    const auto before = form.findChildren<downline::DownlineWindow*>();
    chosen->trigger();
    QApplication::processEvents();
    for (auto* window : form.findChildren<downline::DownlineWindow*>())
      if (!before.contains(window)) return window;
    return nullptr;
  }

  static QString Shown(downline::DownlineWindow* window, uint32_t node, int column = 0) {
    const QModelIndex index = window->IndexOf(node);
    return window->View()->model()->index(index.row(), column, index.parent()).data().toString();
  }
  static QString CurrentName(downline::DownlineWindow* window) {
    const auto node = window->CurrentNode();
    return node ? Shown(window, *node) : QString();
  }
};

}  // namespace

TEST_F(DownlineWindowTest, TheMenuOpensTheDownlineOfTheCurrentPerson) {
  WithContacts(kFamily);
  TForm1& form = Open();
  downline::DownlineWindow* window = OpenDownlineOf(Gb(u8"张三"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowTitle(), QStr(u8"下线图 - 张三"));
  EXPECT_EQ(Current(), Gb(u8"张三")) << "opening it moves nothing";

  QAbstractItemModel* model = window->View()->model();
  const QStringList headers = {QStr(u8"姓名"), QStr(u8"下线人数"), QStr(u8"电话"), QStr(u8"类别")};
  for (int c = 0; c < headers.size(); ++c) EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
  // The person at the top with their downline, opened one level.
  ASSERT_EQ(model->rowCount(), 1);
  const QModelIndex top = model->index(0, 0);
  EXPECT_EQ(top.data().toString(), QStr(u8"张三"));
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("5"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("13900000001"));
  EXPECT_TRUE(window->View()->isExpanded(top));
  ASSERT_EQ(model->rowCount(top), 2);
  EXPECT_EQ(model->index(0, 0, top).data().toString(), QStr(u8"李四"));
  EXPECT_EQ(model->index(0, 1, top).data().toString(), QStringLiteral("2"));
  EXPECT_EQ(model->index(1, 0, top).data().toString(), QStr(u8"王五"));
  EXPECT_EQ(model->index(1, 1, top).data().toString(), QStringLiteral("1"));
  EXPECT_FALSE(window->View()->isExpanded(model->index(0, 0, top)));

  // Another person, another window; closing one leaves the other.
  downline::DownlineWindow* second = OpenDownlineOf(Gb(u8"赵六"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->windowTitle(), QStr(u8"下线图 - 赵六"));
  EXPECT_EQ(second->Downline().Root().downline, 1U);
  second->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form.findChildren<downline::DownlineWindow*>().size(), 1);
}

TEST_F(DownlineWindowTest, NothingOpensOnAnEmptyStore) {
  WithContacts({});
  TForm1& form = Open();
  form.N8->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(form.findChildren<downline::DownlineWindow*>().isEmpty());
}

TEST_F(DownlineWindowTest, TheSearchBoxFindsNamesAndTheNextOne) {
  WithContacts(kFamily);
  Open();
  downline::DownlineWindow* window = OpenDownlineOf(Gb(u8"张三"));
  ASSERT_NE(window, nullptr);
  QLineEdit* box = window->SearchBox();
  // Typed as a user types Chinese: the first match from the top, its level opened.
  testsupport::TypeText(box, QStr(u8"李"));
  EXPECT_EQ(CurrentName(window), QStr(u8"李四"));
  // Enter goes on to the next one, deep in another branch, and round to the first again.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(CurrentName(window), QStr(u8"李小龙"));
  EXPECT_TRUE(window->View()->isExpanded(window->IndexOf(window->Downline().nodes[*window->CurrentNode()].parent)));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(CurrentName(window), QStr(u8"李四"));
  // Pinyin initials find a name three levels down, opening the levels on the way.
  box->clear();
  testsupport::TypeText(box, QStringLiteral("qq"));
  EXPECT_EQ(CurrentName(window), QStr(u8"钱七"));
  for (uint32_t p = window->Downline().nodes[*window->CurrentNode()].parent; p != downline::Node::kNone;
       p = window->Downline().nodes[p].parent)
    EXPECT_TRUE(window->View()->isExpanded(window->IndexOf(p)));
  // Nobody in the downline bears it (周九 is not in it): the current person stays, and the
  // window says so.
  box->clear();
  testsupport::TypeText(box, QStr(u8"周"));
  EXPECT_EQ(CurrentName(window), QStr(u8"钱七"));
  bool saidNotFound = false;
  for (QLabel* label : window->findChildren<QLabel*>())
    saidNotFound |= label->isVisible() && label->text() == QStr(u8"找不到");
  EXPECT_TRUE(saidNotFound);
}

TEST_F(DownlineWindowTest, DoubleClickMakesThePersonCurrentInTheGrid) {
  WithContacts(kFamily);
  TForm1& form = Open();
  downline::DownlineWindow* window = OpenDownlineOf(Gb(u8"张三"));
  ASSERT_NE(window, nullptr);
  const auto doubleClick = [&](const QString& name) {
    ASSERT_TRUE(window->FindNext(publicfunction::ToGb(name), true));
    const QModelIndex index = window->IndexOf(*window->CurrentNode());
    window->View()->scrollTo(index);
    // As the mouse does it: a click, then the second press that makes it a double-click (a tree
    // view takes a double-click only on the item the press before it was on).
    const QPoint at = window->View()->visualRect(index).center();
    QTest::mouseClick(window->View()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->View()->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  doubleClick(QStr(u8"王五"));
  EXPECT_EQ(Current(), Gb(u8"王五"));
  EXPECT_EQ(form.DBGrid1->currentIndex().row(), form.ClientDataSet1.RecNo() - 1);
  EXPECT_EQ(form.DBGrid1->currentIndex().data().toString(), QStr(u8"王五"));
  EXPECT_FALSE(window->View()->isExpanded(window->IndexOf(*window->CurrentNode()))) << "a double-click opens nothing";

  // The window shows the records as they were: after a record before 钱七 is gone from the
  // store, 钱七 is still found, by his name.
  ASSERT_TRUE(form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")}));
  form.N1->trigger();  // "删除"
  ASSERT_FALSE(form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")}));
  doubleClick(QStr(u8"钱七"));
  EXPECT_EQ(Current(), Gb(u8"钱七"));
  EXPECT_EQ(form.DBGrid1->currentIndex().data().toString(), QStr(u8"钱七"));
  // Someone no record bears any more: nothing moves.
  doubleClick(QStr(u8"李四"));
  EXPECT_EQ(Current(), Gb(u8"钱七"));
}
