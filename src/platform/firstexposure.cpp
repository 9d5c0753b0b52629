/*
 * Defers a call until a window first appears on screen. An event filter on the window's QWindow
 * waits for the first Expose that leaves it exposed, queues the call on the context object, then
 * removes and deletes itself. When there is no native handle yet, or the window is already
 * exposed, the call is queued at once.
 */
#include "firstexposure.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

class ExposeWatch : public QObject {
 public:
  ExposeWatch(QWindow* watched, QObject* context, std::function<void()> run)
      : QObject(watched), context_(context), run_(std::move(run)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      // Queued: the window draws itself while it handles this event, before the call comes.
      if (context_) QMetaObject::invokeMethod(context_, std::move(run_), Qt::QueuedConnection);
      // The filter runs only once, and with it the call; its QObject parent is the watched window,
      // so it goes with that window if no exposure ever comes.
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  // QPointer turns null once the context is destroyed, so run is then dropped instead of called.
  QPointer<QObject> context_;
  std::function<void()> run_;
};

}  // namespace

void WhenFirstExposed(QWidget* window, QObject* context, std::function<void()> run) {
  QWindow* handle = window->windowHandle();
  if (!handle || handle->isExposed()) {
    QMetaObject::invokeMethod(context, std::move(run), Qt::QueuedConnection);
    return;
  }
  handle->installEventFilter(new ExposeWatch(handle, context, std::move(run)));
}

}  // namespace platform
