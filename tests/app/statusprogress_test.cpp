#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include "progress.h"
#include "statusprogress.h"
#include "windowfixture.h"

// The status line names the work under way and how far it has come, in steps of five percent,
// and is empty again once the work is done, however it ended.
TEST(StatusProgress, ShowsTheWorkAndItsPercentageWhileItRuns) {
  testsupport::Application();
  QWidget panel;
  auto* layout = new QHBoxLayout(&panel);
  layout->addWidget(new QLabel(QStringLiteral("记录总数: 3"), &panel));
  platform::StatusProgress progress(&panel, std::chrono::milliseconds(0));
  QLabel* label = progress.Label();
  panel.resize(400, 20);
  panel.show();
  QApplication::processEvents();
  {
    const auto shown = progress.Show(QStringLiteral("正在保存"));
    EXPECT_EQ(label->text(), QStringLiteral("正在保存..."));
    platform::ReportProgress(1, 4);
    EXPECT_EQ(label->text(), QStringLiteral("正在保存... 25%"));
    platform::ReportProgress(29, 100);  // less than five percent on
    EXPECT_EQ(label->text(), QStringLiteral("正在保存... 25%"));
    platform::ReportProgress(1, 2);
    EXPECT_EQ(label->text(), QStringLiteral("正在保存... 50%"));
    // The work holds the event loop; the text has its room all the same.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  }
  EXPECT_TRUE(label->text().isEmpty());
  platform::ReportProgress(3, 4);  // nobody shows it any more
  EXPECT_TRUE(label->text().isEmpty());
  try {
    const auto shown = progress.Show(QStringLiteral("正在搜索"));
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(label->text().isEmpty());
}

// Work that is over before the delay shows nothing at all, neither the line nor the busy cursor;
// work that runs longer shows from its first report after the delay, with that report's share.
TEST(StatusProgress, QuickWorkShowsNothing) {
  testsupport::Application();
  QWidget panel;
  new QHBoxLayout(&panel);
  struct Case {
    const char* what;
    std::chrono::milliseconds showAfter;
    QString during;  // after a report of 2 of 5, past a pause of 20 ms
    bool busyCursor;
  } cases[] = {
      {"quick work", std::chrono::hours(1), QString(), false},
      {"longer than the delay", std::chrono::milliseconds(5), QStringLiteral("正在搜索... 40%"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::StatusProgress progress(&panel, c.showAfter);
    {
      const auto shown = progress.Show(QStringLiteral("正在搜索"));
      EXPECT_TRUE(progress.Label()->text().isEmpty());
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      platform::ReportProgress(2, 5);
      EXPECT_EQ(progress.Label()->text(), c.during);
      EXPECT_EQ(QGuiApplication::overrideCursor() != nullptr, c.busyCursor);
    }
    EXPECT_TRUE(progress.Label()->text().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}
