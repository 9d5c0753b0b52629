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

// The shipped files (ShippedFilesDirectory) fill the per-user directory.
Startup PrepareProgramDirectory(const QString& executableDir, const QString& perUserDir, bool executableDirWritable,
                                platform::Dialogs& dialogs);

// Where the files a fresh installation has lie (the list library as shipped, the password file,
// the search history, the help page): beside the executable in the build tree and in a program
// directory copied as a whole, which hold the list library; in an installed system, in
// share/rivavaru beside the executable's bin/. Without either, the executable's directory.
QString ShippedFilesDirectory(const QString& executableDir);
// The same for the running program.
QString ShippedFilesDirectory();

}  // namespace app
