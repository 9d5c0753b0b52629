/*
 * Shows a person's downline in a Qt tree view, lets the user search it by name, and hands a
 * double-clicked person to whoever set onPersonChosen. The window builds the Tree once from the
 * store and gives it to DownlineModel. The model copies each node's phone and category, then
 * answers every view question from the Tree's flat node array, with the node number as each
 * index's internal id. FindNext walks the nodes in fully opened order, which is built on the first
 * search and kept because the tree never changes. It opens the found node's ancestors and makes
 * that node current.
 */
#include "downlinewindow.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "contactschema.h"
#include "gbtext.h"
#include "publicfunction.h"
#include "recordstore.h"

using publicfunction::QStr;
using publicfunction::ToQString;

namespace downline {

// The tree as the view asks for it: an index's internal id is its node. Nothing is made per node
// until the view shows it, so a downline of a hundred thousand opens at once.
class DownlineModel : public QAbstractItemModel {
 public:
  // The enum order is the column order the view shows; kColumns is the count, which columnCount
  // returns and index checks columns against.
  enum Column { kName, kDownline, kPhone, kCategory, kNote, kColumns };

  DownlineModel(Tree tree, const data::RecordStore& store) : tree_(std::move(tree)) {
    // The texts shown beside the names, taken now: the store may change while the window is open.
    const size_t count = tree_.nodes.size();
    // Both vectors are indexed by node number, so every node has an entry, even one without a
    // record, which keeps empty texts.
    phones_.resize(count);
    categories_.resize(count);
    const auto phone = store.FindField(data::kFieldPhone);
    const auto category = store.FindField(data::kFieldCategory);
    // A store without the field gives empty text. A text field is trimmed as a view and copied
    // once; any other field goes through TextAt and is trimmed after.
    const auto text = [&store](size_t row, std::optional<size_t> field) {
      if (!field) return std::string();
      if (!store.IsTextField(*field)) return publicfunction::Trim(store.TextAt(row, *field));
      return std::string(publicfunction::TrimView(store.TextViewAt(row, *field)));  // read in place
    };
    for (size_t v = 0; v < count; ++v) {
      // Only the root can lack a row, when no record bears the name asked about; it shows no phone
      // or category.
      if (const auto& row = tree_.nodes[v].row) {
        phones_[v] = text(*row, phone);
        categories_[v] = text(*row, category);
      }
    }
  }

  const Tree& Downline() const { return tree_; }

  // Siblings are consecutive nodes starting at their parent's firstChild, so a node's row under
  // its parent is its distance from there: with firstChild 5, node 7 is row 2. The root is row 0
  // of the invisible top.
  QModelIndex IndexOf(uint32_t node, int column) const {
    const Node& n = tree_.nodes[node];
    const int row = n.parent == Node::kNone ? 0 : static_cast<int>(node - tree_.nodes[n.parent].firstChild);
    return createIndex(row, column, static_cast<quintptr>(node));
  }

  static uint32_t NodeOf(const QModelIndex& index) { return static_cast<uint32_t>(index.internalId()); }

  // The invisible top has exactly one child, the root (node 0). Under any real node, row r is node
  // firstChild + r, accepted only below childCount.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    if (row < 0 || column < 0 || column >= kColumns) return {};
    if (!parent.isValid()) return row == 0 ? IndexOf(0, column) : QModelIndex();
    const Node& p = tree_.nodes[NodeOf(parent)];
    if (static_cast<uint32_t>(row) >= p.childCount) return {};
    return createIndex(row, column, static_cast<quintptr>(p.firstChild + static_cast<uint32_t>(row)));
  }

  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid()) return {};
    // Parents are always given in column 0, the column rowCount gives children to.
    const uint32_t p = tree_.nodes[NodeOf(child)].parent;
    return p == Node::kNone ? QModelIndex() : IndexOf(p, 0);
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // The invisible top holds the root alone, and only column 0 of a node has children, so the
    // view shows branches once.
    if (!parent.isValid()) return 1;
    if (parent.column() != 0) return 0;
    return static_cast<int>(tree_.nodes[NodeOf(parent)].childCount);
  }

  int columnCount(const QModelIndex& = QModelIndex()) const override { return kColumns; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const uint32_t v = NodeOf(index);
    const Node& node = tree_.nodes[v];
    switch (role) {
      case Qt::DisplayRole:
        switch (index.column()) {
          case kName: return ToQString(node.name);
          // Node::downline is a size_t; QVariant takes it as qulonglong.
          case kDownline: return QVariant::fromValue<qulonglong>(node.downline);
          case kPhone: return ToQString(phones_[v]);
          case kCategory: return ToQString(categories_[v]);
          case kNote: return Note(node);
          default: return {};
        }
      // The name's tooltip repeats the note column, so the marks can be read without widening the
      // view.
      case Qt::ToolTipRole: return index.column() == kName ? Note(node) : QVariant();
      case Qt::TextAlignmentRole:
        return index.column() == kDownline ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
      case Qt::ForegroundRole:
        // People who introduced each other or themselves stand out from the rest.
        return node.marks != 0 ? QVariant(QBrush(Qt::darkRed)) : QVariant();
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
      case kName: return QStr(u8"姓名");
      case kDownline: return QStr(u8"下线人数");
      case kPhone: return QStr(u8"电话");
      case kCategory: return QStr(u8"类别");
      case kNote: return QStr(u8"说明");
      default: return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  // Joins the remarks with a full-width comma. For a node with no row, kInCycle set and 3 records
  // it gives three parts; for an ordinary person it is empty.
  static QString Note(const Node& node) {
    QStringList parts;
    if (!node.row) parts << QStr(u8"没有此人的记录");
    if (node.marks & kInCycle) parts << QStr(u8"互相介绍 (循环)");
    if (node.marks & kSelfIntroduced) parts << QStr(u8"介绍人是自己");
    if (node.records > 1) parts << QStr(u8"同名记录 %1 条").arg(node.records);
    return parts.join(QStr(u8"，"));
  }

  Tree tree_;
  std::vector<std::string> phones_;
  std::vector<std::string> categories_;
};

// The model is made in the initializer list, so the tree it owns exists before any widget asks for
// it.
DownlineWindow::DownlineWindow(const data::RecordStore& store, const std::string& name, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(std::make_unique<DownlineModel>(BuildDownline(store, name), store)) {
  setObjectName(QStringLiteral("DownlineWindow"));
  // The window deletes itself on close, so whoever opens it must not keep it past that.
  setAttribute(Qt::WA_DeleteOnClose);
  const Tree& tree = model_->Downline();
  setWindowTitle(QStr(u8"下线图 - ") + ToQString(tree.Root().name));
  resize(640, 560);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("DownlineSearch"));
  search_->setPlaceholderText(QStr(u8"姓名或拼音首字母，回车找下一个"));
  search_->setClearButtonEnabled(true);
  found_ = new QLabel(QStr(u8"找不到"), this);
  found_->setStyleSheet(QStringLiteral("color: darkred"));
  found_->hide();
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStr(u8"查找:"), this));
  searchRow->addWidget(search_, 1);
  searchRow->addWidget(found_);

  view_ = new QTreeView(this);
  view_->setObjectName(QStringLiteral("DownlineTree"));
  // Every row is one line high: the view then lays out a large opened level without measuring it.
  view_->setUniformRowHeights(true);
  // A double-click goes to the person; the branch marks open and close.
  view_->setExpandsOnDoubleClick(false);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setModel(model_.get());
  QHeaderView* header = view_->header();
  header->resizeSection(DownlineModel::kName, 200);
  header->resizeSection(DownlineModel::kDownline, 70);
  header->resizeSection(DownlineModel::kPhone, 110);
  header->resizeSection(DownlineModel::kCategory, 50);
  // The root is opened to show its first level, and it is made current so that Enter searches from
  // after it.
  view_->expand(IndexOf(0));
  view_->setCurrentIndex(IndexOf(0));

  // The deepest depth is the number of levels below the root: a person with no downline gives 0.
  uint32_t levels = 0;
  for (const Node& node : tree.nodes) levels = std::max(levels, node.depth);
  summary_ = new QLabel(QStr(u8"%1 的下线共 %2 人，%3 层。双击一个人，主窗口转到他的记录。")
                            .arg(ToQString(tree.Root().name))
                            .arg(tree.Root().downline)
                            .arg(levels),
                        this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(searchRow);
  layout->addWidget(view_, 1);
  layout->addWidget(summary_);

  // Typing restarts the search from the top, while Enter moves on from the current node; both only
  // change the "找不到" label and the current row.
  connect(search_, &QLineEdit::textChanged, this, [this] { Search(true); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { Search(false); });
  connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { Choose(index); });
}

// model_ is destroyed with the members, before the QWidget base deletes its child widgets, so
// without this the view would outlive the model it still points to.
DownlineWindow::~DownlineWindow() {
  // The view goes before the model it shows.
  delete view_;
}

const Tree& DownlineWindow::Downline() const { return model_->Downline(); }

QModelIndex DownlineWindow::IndexOf(uint32_t node) const { return model_->IndexOf(node, 0); }

std::optional<uint32_t> DownlineWindow::CurrentNode() const {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid()) return std::nullopt;
  // The index's internal id is the node number IndexOf and index gave it.
  return DownlineModel::NodeOf(current);
}

bool DownlineWindow::FindNext(const std::string& text, bool fromStart) {
  const std::string wanted = publicfunction::Trim(text);
  const publicfunction::CharacterNeedle characters(wanted);
  const publicfunction::PinyinNeedle pinyin(wanted);
  // Text that leaves nothing to look for finds nobody, and the view is left as it was.
  if (characters.Empty()) return false;
  const std::vector<Node>& nodes = Downline().nodes;
  // The display order and its inverse, a node's position in it, are made once: the tree they
  // describe never changes while the window lives.
  if (displayOrder_.empty()) {
    displayOrder_ = Downline().DisplayOrder();
    displayPosition_.resize(nodes.size());
    for (uint32_t pos = 0; pos < displayOrder_.size(); ++pos) displayPosition_[displayOrder_[pos]] = pos;
  }
  const auto current = CurrentNode();
  const size_t count = displayOrder_.size();
  // The search starts right after the current node and wraps with the modulo: with 10 nodes and
  // the current at position 9, it starts at 10, so the first node looked at is (10 + 0) % 10 = 0,
  // the root.
  const size_t start = fromStart || !current ? 0 : displayPosition_[*current] + 1;
  for (size_t step = 0; step < count; ++step) {
    const uint32_t v = displayOrder_[(start + step) % count];
    const std::string& name = nodes[v].name;
    // Pinyin initials are tried only when the needle can be read as pinyin; otherwise only the
    // characters count.
    if (!characters.FoundIn(name) && !(pinyin.Usable() && pinyin.FoundIn(name))) continue;
    // Every ancestor is opened first, since a node under a closed branch could not be shown or
    // scrolled to.
    for (uint32_t p = nodes[v].parent; p != Node::kNone; p = nodes[p].parent) view_->expand(IndexOf(p));
    view_->setCurrentIndex(IndexOf(v));
    view_->scrollTo(IndexOf(v));
    return true;
  }
  return false;
}

void DownlineWindow::Search(bool fromStart) {
  const std::string text = publicfunction::ToGb(search_->text());
  // Blank text counts as found, so clearing the box hides "找不到".
  const bool found = publicfunction::IsBlank(text) || FindNext(text, fromStart);
  found_->setVisible(!found);
}

void DownlineWindow::Choose(const QModelIndex& index) {
  // Without a handler a double-click does nothing; with one, the row passed may be none, for a
  // root no record bears.
  if (!index.isValid() || !onPersonChosen) return;
  const Node& node = Downline().nodes[DownlineModel::NodeOf(index)];
  onPersonChosen(node.row, node.name);
}

}  // namespace downline
