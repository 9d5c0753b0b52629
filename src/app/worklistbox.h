#pragma once
// The working list box: it moves its own selected names by drag and drop, and with grey display
// on it draws names that no record bears in grey.

#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>
#include <string>

namespace app {

class WorkingListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit WorkingListBox(QWidget* parent = nullptr);

  // A drop of the box's own names at a point of its viewport.
  std::function<void(const QPoint&)> onDrop;

  static constexpr const char* kMimeType = "application/x-rivavaru-working-list";

 protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// Draws the working list's entries: the list's own look with grey display off; with it on, black
// for a name that a record bears, RGB(160,160,160) for one that none does, and a selected entry
// white on pure blue. Rows are 13 pixels high either way.
class GreyDisplayDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  GreyDisplayDelegate(std::function<bool()> greyOn, std::function<bool(const std::string&)> hasRecord,
                      QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static const QColor kNoRecordGrey;

 private:
  std::function<bool()> greyOn_;
  std::function<bool(const std::string&)> hasRecord_;
};

}  // namespace app
