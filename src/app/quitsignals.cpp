#include "quitsignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QTimer>
#include <QWidget>

#if defined(Q_OS_UNIX)
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace app {

namespace {

void CloseOnSessionEnd(QWidget* window) {
#if QT_CONFIG(sessionmanager)
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, window, [window](QSessionManager& manager) {
    if (!window->close()) manager.cancel();
  });
#else
  (void)window;
#endif
}

}  // namespace

#if defined(Q_OS_UNIX)

namespace {

int signalPipe[2] = {-1, -1};

// A signal handler may do next to nothing; it hands the signal to the event loop through a
// socket, which the loop reads like any other event.
extern "C" void OnQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

void CloseOnQuitSignals(QWidget* window) {
  CloseOnSessionEnd(window);
  if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    window->close();
  });
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

#else

void CloseOnQuitSignals(QWidget* window) { CloseOnSessionEnd(window); }

#endif

void AnnounceReadiness() {
  const QString path = qEnvironmentVariable("RIVAVARU_READY_FILE");
  if (path.isEmpty()) return;
  // Queued, so it runs only once the event loop (which reads the signal socket) has started.
  QTimer::singleShot(0, [path] {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    file.commit();
  });
}

}  // namespace app
