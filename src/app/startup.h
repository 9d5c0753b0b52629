#pragma once
// What happens before the main window exists: choosing the program directory, taking its lock,
// carrying the user's files over when the program's own folder cannot be written, and laying
// out what a fresh installation needs.

#include <QString>
#include <memory>
#include <string>

#include "dialogs.h"
#include "programlock.h"

namespace app {

struct Startup {
  std::string programDir;  // with its trailing separator
  // Held when the start may go on; null when another program holds the folder (the user has
  // been told, and nothing in the folder was touched).
  std::unique_ptr<platform::ProgramLock> lock;
};

Startup PrepareProgramDirectory(const QString& executableDir, const QString& perUserDir, bool executableDirWritable,
                                platform::Dialogs& dialogs);

}  // namespace app
