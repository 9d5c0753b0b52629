#pragma once
// The downline window ("下线图 - 姓名"): the whole downline of a person as a tree, with each one's
// number of people below, their phone and category, and what is remarkable about them (they
// introduced each other, they are among their own introducees, several records bear the name). A
// search box finds names (characters, or pinyin such as "zs" for 张三); a double-click hands the
// person to the window that opened it.
//
// The window shows the records as they were when it opened and does not look at the store again.
// It deletes itself when closed.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "downline.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeView;

namespace data {
class RecordStore;
}

namespace downline {

class DownlineModel;

class DownlineWindow : public QWidget {
  Q_OBJECT

 public:
  // The downline of the person of that name among the store's records.
  DownlineWindow(const data::RecordStore& store, const std::string& name, QWidget* parent = nullptr);
  ~DownlineWindow() override;

  // Called on a double-click on a person: the row of their first record when the window opened
  // (none for a person no record bears) and their trimmed name. See FindPersonRow.
  std::function<void(std::optional<size_t> row, const std::string& name)> onPersonChosen;

  const Tree& Downline() const;
  QTreeView* View() const { return view_; }
  QLineEdit* SearchBox() const { return search_; }
  // The view's index of a node of the tree (column 0).
  QModelIndex IndexOf(uint32_t node) const;
  // The node the view has as current; none when it has none.
  std::optional<uint32_t> CurrentNode() const;

  // Makes the next person whose name holds the text current, after the current one (from the
  // top when from the start), going round at the end; false, and nothing changes, when no one's
  // does. The search box calls it as the user types (from the top) and on Enter (the next).
  bool FindNext(const std::string& text, bool fromStart = false);

 private:
  void Choose(const QModelIndex& index);
  void Search(bool fromStart);

  std::unique_ptr<DownlineModel> model_;
  QTreeView* view_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* found_ = nullptr;    // "找不到" when the search box's text is nobody's
  QLabel* summary_ = nullptr;  // how many people, how many levels
  // Where each node comes in the opened tree, made on the first search.
  std::vector<uint32_t> displayOrder_;
  std::vector<uint32_t> displayPosition_;
};

}  // namespace downline
