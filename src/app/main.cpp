#include <QApplication>
#include <QFont>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

#include "error.h"
#include "gbtext.h"
#include "filesystem.h"
#include "startup.h"
#include "qtdialogs.h"
#include "quitsignals.h"
#include "tform1.h"

namespace {

// Without a display Qt would abort with a terse message; say what to do instead.
bool HasDisplay() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

// Every size drawn for the icon, so that the title bar and the task switcher each take the one
// that fits rather than a scaled one.
QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!HasDisplay()) {
    std::fputs(
        "rivavaru: 没有可用的图形显示 (no display found: DISPLAY and WAYLAND_DISPLAY are not set).\n"
        "Run it on a desktop, or under a virtual display:\n"
        "    xvfb-run -a -s '-screen 0 1280x800x24' build/bin/rivavaru\n",
        stderr);
    return 2;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("rivavaru"));
  // The desktop matches the window to its menu entry (and so to its icon) by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(RIVAVARU_APP_ID));
  QApplication::setWindowIcon(ProgramIcon());
#ifdef Q_OS_WIN
  // Chinese in the font Chinese Windows draws its own interface with; SimSun where it is missing.
  QFont interfaceFont = QApplication::font();
  interfaceFont.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                             QStringLiteral("SimSun")});
  QApplication::setFont(interfaceFont);
#endif
  // The whole interface is Chinese, whatever the system's language: Qt's own dialogs and buttons
  // (file dialogs, Yes and No) too.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  QTranslator qtTranslations;
  if (qtTranslations.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      qtTranslations.load(QStringLiteral("qtbase_zh_CN"), QApplication::applicationDirPath() + QStringLiteral("/translations")))
    QApplication::installTranslator(&qtTranslations);

  const QString executableDir = QApplication::applicationDirPath();
  platform::QtDialogs dialogs;
  app::Startup startup =
      app::PrepareProgramDirectory(executableDir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                   platform::CanWriteInto(publicfunction::ToGb(executableDir)), dialogs);
  if (!startup.lock) return 1;

  TForm1 form(startup.programDir, dialogs, nullptr, std::move(startup.lock));
  dialogs.SetParent(&form);
  app::CloseOnQuitSignals(&form);
  form.show();
  app::AnnounceReadiness();
  const int exitCode = QApplication::exec();
  // Everything is written by now; what the store holds goes with the process.
  form.ClientDataSet1.CloseLeavingRecordsToProcessEnd();
  return exitCode;
}
