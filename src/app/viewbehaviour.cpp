/*
 * Holds small helpers that change how Qt views and combo boxes behave by default. One helper
 * swallows right-button mouse events on a view's viewport through an event filter. One turns off a
 * combo box's completer. One widens a combo box's drop-down to fit its widest entry text.
 */
#include "viewbehaviour.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>

namespace app {

namespace {

class RightClickFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The context menu comes from its own event, which follows the press either way.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void KeepSelectionOnRightClick(QAbstractItemView* view) {
  // The filter is parented to the view, so it is deleted along with the view.
  view->viewport()->installEventFilter(new RightClickFilter(view));
}

void TypeWithoutCompletion(QComboBox* box) { box->setCompleter(nullptr); }

void FitPopupToEntries(QComboBox* box) {
  const QFontMetrics metrics(box->view()->font());
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
  // Adds both frame edges, a scroll bar's width and 12 pixels of margin. For example, a 200-pixel
  // entry with a frame of 1 and a scroll bar of 16 needs 230 pixels.
  const int frame = 2 * box->view()->frameWidth() + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
  // The drop-down is never narrower than the box itself.
  box->view()->setMinimumWidth(std::max(box->width(), widest + frame));
}

}  // namespace app
