#pragma once
// A desktop session that ends (log-out, shutdown) asks its programs to quit: Windows and session
// managers by asking them to commit their data, Unix by SIGTERM or SIGHUP; and a terminal user
// presses Ctrl+C. Any of them closes the main window the way the user does, so the records reach
// the data file instead of being dropped with the process.

class QWidget;

namespace app {

// Installs the handlers; a signal or the session's end then closes window from the event loop. A
// close the user turns back (the data file could not be written, and they chose to stay) asks the
// session not to end.
void CloseOnQuitSignals(QWidget* window);

// A script that starts the program and then signals it must know that the handlers are in: a
// signal that comes sooner ends the process at once. When RIVAVARU_READY_FILE names a file, the
// program writes its process id into it, whole (written aside, then renamed), once the event loop
// runs: the handlers are in by then, and the window is up. Without the variable it does nothing.
void AnnounceReadiness();

}  // namespace app
