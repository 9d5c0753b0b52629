#include "worklistbox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "listentries.h"

namespace app {

WorkingListBox::WorkingListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  // A search can fill it with tens of thousands of names: they are laid out a batch at a time
  // while the window is idle, rather than each measured before the first can be shown.
  setLayoutMode(QListView::Batched);
}

QStringList WorkingListBox::mimeTypes() const { return {QString::fromLatin1(kMimeType)}; }

QMimeData* WorkingListBox::mimeData(const QList<QListWidgetItem*>&) const {
  // The drop moves what is selected at that moment; the drag itself needs to carry nothing more.
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kMimeType), QByteArray());
  return mime;
}

void WorkingListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(kMimeType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void WorkingListBox::dragMoveEvent(QDragMoveEvent* event) {
  // Accepted anywhere over the list, over an entry or below the last one.
  if (event->mimeData()->hasFormat(QString::fromLatin1(kMimeType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void WorkingListBox::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasFormat(QString::fromLatin1(kMimeType))) {
    event->ignore();
    return;
  }
  // The handler moves the names itself; a copy action keeps the view from removing them again.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (onDrop) onDrop(event->position().toPoint());
}

const QColor GreyDisplayDelegate::kNoRecordGrey(160, 160, 160);

GreyDisplayDelegate::GreyDisplayDelegate(std::function<bool()> greyOn,
                                         std::function<bool(const std::string&)> hasRecord, QObject* parent)
    : QStyledItemDelegate(parent), greyOn_(std::move(greyOn)), hasRecord_(std::move(hasRecord)) {}

QSize GreyDisplayDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(13);
  return size;
}

void GreyDisplayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!greyOn_()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const bool selected = option.state & QStyle::State_Selected;
  const QString text = index.data(Qt::DisplayRole).toString();
  painter->save();
  painter->setClipRect(option.rect);
  QColor background = option.palette.color(QPalette::Base);
  QColor foreground = hasRecord_(EntryBytes(index)) ? QColor(Qt::black) : kNoRecordGrey;
  if (selected) {
    background = QColor(0, 0, 255);
    foreground = QColor(255, 255, 255);
  }
  painter->fillRect(option.rect, background);
  painter->setPen(foreground);
  painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(foreground, 1, Qt::DotLine));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

}  // namespace app
