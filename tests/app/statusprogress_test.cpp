#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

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
  platform::StatusProgress progress(&panel);
  QLabel* label = progress.Label();
  {
    const auto shown = progress.Show(QStringLiteral("正在保存"));
    EXPECT_EQ(label->text(), QStringLiteral("正在保存..."));
    platform::ReportProgress(1, 4);
    EXPECT_EQ(label->text(), QStringLiteral("正在保存... 25%"));
    platform::ReportProgress(29, 100);  // less than five percent on
    EXPECT_EQ(label->text(), QStringLiteral("正在保存... 25%"));
    platform::ReportProgress(1, 2);
    EXPECT_EQ(label->text(), QStringLiteral("正在保存... 50%"));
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
