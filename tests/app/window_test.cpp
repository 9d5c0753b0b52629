/*
 * Checks the window's caption and its first layout. The stored attribution is unscrambled with the
 * shared key and joined to the version text by two spaces. The opened window has a fixed size and
 * three pages in order.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>

#include "caption.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "windowfixture.h"

using testsupport::Gb;

TEST(Caption, AttributionIsStoredScrambledAndBuildsTheCaption) {
  EXPECT_EQ(app::ScrambledAttribution().size(), 54U);
  const std::string plain = publicfunction::ScrambleText(app::ScrambledAttribution(), data::kScrambleKey);
  EXPECT_EQ(plain, Gb(u8"rivavaru 直销人脉管理系统 - 记录客户、伙伴与推荐人关系"));
  EXPECT_EQ(app::BuildCaption(Gb(u8"版本号: 1.30")), plain + "  " + Gb(u8"版本号: 1.30"));
}

class MainWindowTest : public testsupport::WindowTest {};

TEST_F(MainWindowTest, OpensWithItsCaptionAndItsPages) {
  TForm1& form = Open();
  // Compared exactly, so any change to the form's size fails here.
  EXPECT_EQ(form.size(), QSize(843, 607));
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8(u8"rivavaru 直销人脉管理系统 - 记录客户、伙伴与推荐人关系  版本号: 1.30"));
  // The two pages it has always had, in their order, and the tools beside them.
  ASSERT_EQ(form.PageControl1->count(), 3);
  EXPECT_EQ(form.PageControl1->tabText(0), QString::fromUtf8(u8"数据库"));
  EXPECT_EQ(form.PageControl1->tabText(1), QString::fromUtf8(u8"设置"));
  EXPECT_EQ(form.PageControl1->tabText(2), QString::fromUtf8(u8"工具"));
}
