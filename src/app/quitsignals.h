#pragma once
// A desktop session that ends (log-out, shutdown) asks its programs to quit with SIGTERM or
// SIGHUP, and a terminal user presses Ctrl+C. Any of them closes the main window the way the
// user does, so the records reach the data file instead of being dropped with the process.

class QWidget;

namespace app {

// Installs the handlers; a signal then closes window from the event loop. Does nothing where
// the platform has no such signals.
void CloseOnQuitSignals(QWidget* window);

}  // namespace app
