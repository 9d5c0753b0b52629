/*
 * Tests the print module's sheet layout and painting without a window. SheetLines decodes the
 * sheet bytes into lines and SheetFont supplies the font. SheetPages wraps lines into rows and
 * rows into pages for a page layout and resolution, RenderSheetPage paints one page to an image,
 * and PaintSheet sends every page to a QPrinter. The image checks count pixels darker than
 * mid-grey in regions derived from SheetPageLayout at 96 dpi, so the margins, first rows and
 * footer can be tested without reading the text. The fixture starts the test application and calls
 * platform::ClearFaults after each test.
 */
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "error.h"
#include "filesystem.h"
#include "printpreview.h"
#include "testsupport.h"
#include "windowfixture.h"

using publicfunction::QStr;
using testsupport::Gb;

namespace {

// 96 dots per inch gives about 3.78 pixels per millimetre, so an A4 page renders at about 794 by
// 1123 pixels.
constexpr int kDpi = 96;

// Pixels darker than mid-grey in a part of an image.
int DarkPixels(const QImage& image, const QRect& area) {
  // Counts every pixel in the rectangle, both edges included, whose qGray value is below 128; the
  // area has to lie inside the image.
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  return dark;
}

// n lines that each fit on one row.
std::string ShortLines(int n, const std::string& prefix = Gb(u8"●●张三 电话:")) {
  // Each line is the prefix, then its index, then CR LF, so every line differs from the others and
  // stays short.
  std::string sheet;
  for (int i = 0; i < n; ++i) sheet += prefix + std::to_string(i) + "\r\n";
  return sheet;
}

// One line of Chinese without a space, of `characters` times two characters.
std::string WideLine(int characters) {
  // With no space to break at, wrapping has to split inside the run of characters; WideLine(40)
  // puts 80 characters after the label.
  std::string line = Gb(u8"●●王五 备注:");
  for (int i = 0; i < characters; ++i) line += Gb(u8"跟进");
  return line + "\r\n";
}

// The page in pixels: everything, inside the margins, and the rows above the footer.
struct PageAreas {
  // All rectangles are in pixels at kDpi; inside is the printable area within the margins.
  QRect full = print::SheetPageLayout().fullRectPixels(kDpi);
  QRect inside = print::SheetPageLayout().paintRectPixels(kDpi);
  // firstRows is the top tenth of the inside area, where the first lines are painted.
  QRect firstRows = QRect(inside.left(), inside.top(), inside.width(), inside.height() / 10);
  // footer is the bottom twentieth of the inside area and ends at its bottom edge; with inside
  // about 1010 pixels high, that is a band of about 50 pixels.
  QRect footer = QRect(inside.left(), inside.bottom() - inside.height() / 20, inside.width(), inside.height() / 20);
};

// Collects the sheet line index of each row on the page, so a test can see which lines a page
// holds and in what order.
std::vector<int> LinesOn(const print::SheetPages& pages, int page) {
  std::vector<int> lines;
  for (const auto& row : pages.Page(page)) lines.push_back(row.line);
  return lines;
}

class SheetPainting : public ::testing::Test {
 protected:
  SheetPainting() { testsupport::Application(); }
  ~SheetPainting() override { platform::ClearFaults(); }
  testsupport::TempDir dir_;
};

}  // namespace

// Lines split on CR LF, on a lone LF and on a lone CR; a last line is kept without its break, and
// no empty line is added after a trailing break.
TEST_F(SheetPainting, LinesAreTheSheetFileLinesAsText) {
  const struct {
    const char* what;
    std::string sheet;
    QStringList lines;
  } cases[] = {
      {"empty sheet", "", {}},
      {"one line", "a \r\n", {QStringLiteral("a ")}},
      {"last line without its break", "a\r\nb", {QStringLiteral("a"), QStringLiteral("b")}},
      {"empty line kept", "a\r\n\r\nb\r\n", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {"a lone LF or CR breaks too", "a\nb\rc\r\n", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {"GB18030, two and four bytes", Gb(u8"●●张三 电话:1\r\n●●𠀀\r\n"), {QStr(u8"●●张三 电话:1"), QStr(u8"●●𠀀")}},
  };
  for (const auto& c : cases) EXPECT_EQ(print::SheetLines(c.sheet), c.lines) << c.what;
}

TEST_F(SheetPainting, FontHasTheChineseGlyphs) {
  const QFont font = print::SheetFont();
  EXPECT_TRUE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(QFontInfo(font).family()))
      << QFontInfo(font).family().toStdString();
  // Every character used by the sheet lines and the footer must be in the chosen font, or it would
  // print as an empty box.
  const QFontMetricsF metrics(font);
  for (const char32_t c : std::u32string(U"●张电话备注第页共"))
    EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
}

TEST_F(SheetPainting, PageShowsItsLinesInsideTheMarginsAndItsFooter) {
  const PageAreas areas;
  const QImage empty = print::RenderSheetPage("", 0, kDpi);
  const QImage zhang = print::RenderSheetPage(Gb(u8"●●张三 电话:111 \r\n"), 0, kDpi);
  const QImage li = print::RenderSheetPage(Gb(u8"●●李四 电话:111 \r\n"), 0, kDpi);
  ASSERT_EQ(empty.size(), areas.full.size()) << "A4 at 96 dpi";
  // 25.4 mm per inch: at 96 dpi the 15 mm margins come to about 57 pixels and the 180 mm text
  // width to about 680.
  const double pixelsPerMillimetre = kDpi / 25.4;
  EXPECT_NEAR(areas.full.width(), 210 * pixelsPerMillimetre, 1);
  EXPECT_NEAR(areas.full.height(), 297 * pixelsPerMillimetre, 1);
  EXPECT_NEAR(areas.inside.left(), 15 * pixelsPerMillimetre, 1) << "15 mm margins";
  EXPECT_NEAR(areas.inside.top(), 15 * pixelsPerMillimetre, 1);
  EXPECT_NEAR(areas.inside.width(), 180 * pixelsPerMillimetre, 2);

  EXPECT_EQ(DarkPixels(empty, areas.firstRows), 0);
  EXPECT_GT(DarkPixels(zhang, areas.firstRows), 100);
  // Two names of other characters look different: glyphs, not the same empty boxes.
  EXPECT_NE(zhang.copy(areas.firstRows), li.copy(areas.firstRows));
  // The footer, on an empty sheet too, and nothing else outside the rows.
  EXPECT_GT(DarkPixels(empty, areas.footer), 50);
  // Equal counts mean that every dark pixel on the whole page lies within the footer band.
  EXPECT_EQ(DarkPixels(empty, areas.full), DarkPixels(empty, areas.footer));
  EXPECT_EQ(zhang.copy(areas.footer), empty.copy(areas.footer)) << "第 1 页 共 1 页 on both";
}

TEST_F(SheetPainting, LongLinesWrapInsideTheMargins) {
  const PageAreas areas;
  // Two lines: one long run of Chinese characters with no space, and one of spaced letters
  // followed by 300 x's, which needs both word breaks and a hard split.
  const std::string sheet = WideLine(200) + Gb(u8"●●a b c d e f g h i j k l m n o p q r s t u v w x y z ")
                            + std::string(300, 'x') + "\r\n";
  const print::SheetPages pages(sheet, print::SheetPageLayout(), kDpi);
  const QStringList lines = print::SheetLines(sheet);
  const QFontMetricsF metrics(print::SheetFont());
  const double indent = metrics.horizontalAdvance(QStr(u8"●●"));
  // One slot per sheet line: each row's text is appended to the slot of its line, so a
  // continuation row is any row whose line already has text.
  QStringList joined(2);
  int rows = 0;
  for (const auto& row : pages.Page(0)) {
    EXPECT_EQ(row.continuation, !joined[row.line].isEmpty());
    joined[row.line] += row.text;
    // Continuation rows are indented by the width of the two-character prefix, so their width plus
    // that indent must fit inside the margins; surrounding spaces are not counted.
    EXPECT_LE(metrics.horizontalAdvance(row.text.trimmed()) + (row.continuation ? indent : 0), areas.inside.width())
        << row.text.toStdString();
    ++rows;
  }
  EXPECT_EQ(joined, lines) << "every character printed once, in order";
  EXPECT_GE(rows, 6);

  const QImage image = print::RenderSheetPage(sheet, 0, kDpi);
  const int all = DarkPixels(image, areas.full);
  EXPECT_GT(all, 1000);
  EXPECT_EQ(DarkPixels(image, areas.inside), all) << "nothing is painted into the margins";
}

TEST_F(SheetPainting, PagesBreakWhereTheRowsRunOutAndKeepALineWhole) {
  const print::SheetPages one(ShortLines(1), print::SheetPageLayout(), kDpi);
  // k is the number of rows per page for this layout; the cases below are built from it, so they
  // hold for any font whose metrics give between 35 and 65 rows.
  const int k = one.RowsPerPage();
  EXPECT_GE(k, 35) << "11 point rows on A4";
  EXPECT_LE(k, 65);
  const struct {
    const char* what;
    std::string sheet;
    int pages;
  } cases[] = {
      {"no line", "", 1},
      {"a full page", ShortLines(k), 1},
      {"one more", ShortLines(k + 1), 2},
      {"three full pages", ShortLines(3 * k), 3},
      {"and one more", ShortLines(3 * k + 1), 4},
  };
  for (const auto& c : cases) {
    const print::SheetPages pages(c.sheet, print::SheetPageLayout(), kDpi);
    EXPECT_EQ(pages.Count(), c.pages) << c.what;
  }

  // A wrapped line that does not fit in what is left of a page starts the next one.
  const print::SheetPages kept(ShortLines(k - 1) + WideLine(40), print::SheetPageLayout(), kDpi);
  ASSERT_EQ(kept.Count(), 2);
  // The first k-1 short lines fill page 0 up to one row short, and the wrapped line needs at least
  // two rows, so it moves whole to page 1; every row on page 1 therefore belongs to line index
  // k-1.
  EXPECT_EQ(kept.Page(0).size(), static_cast<size_t>(k - 1));
  EXPECT_GE(kept.Page(1).size(), 2U);
  EXPECT_EQ(LinesOn(kept, 1), std::vector<int>(kept.Page(1).size(), k - 1));
  // One longer than a page fills the pages it needs, from where the page before left off.
  const print::SheetPages torn(ShortLines(2) + WideLine(60 * k), print::SheetPageLayout(), kDpi);
  // A line of 60k character pairs is longer than a page, so it is split across pages, starting
  // right after the two short lines: page 0 is full, and its row 2 is the first row of that line.
  ASSERT_GE(torn.Count(), 2);
  EXPECT_EQ(torn.Page(0).size(), static_cast<size_t>(k));
  EXPECT_EQ(torn.Page(0)[2].line, 2);

  // Each page numbered of the whole, at its foot.
  const PageAreas areas;
  const std::string twoPages = ShortLines(k + 1);
  // The footers differ between two pages of one sheet and between sheets of different length, so
  // each footer shows both the page number and the total.
  const QImage first = print::RenderSheetPage(twoPages, 0, kDpi);
  const QImage second = print::RenderSheetPage(twoPages, 1, kDpi);
  const QImage alone = print::RenderSheetPage(ShortLines(1), 0, kDpi);
  EXPECT_NE(first.copy(areas.footer), second.copy(areas.footer));
  EXPECT_NE(first.copy(areas.footer), alone.copy(areas.footer)) << "共 2 页, not 共 1 页";
  EXPECT_GT(DarkPixels(second, areas.firstRows), 0);
}

TEST_F(SheetPainting, PdfFileHoldsEveryPage) {
  // HighResolution uses the printer's own resolution rather than the screen's, which is why
  // RowsPerPage below is taken from this printer instead of from kDpi.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string path = dir_.File(Gb(u8"打印名单.pdf"));
  printer.setOutputFileName(platform::NativePath(path));
  print::UseSheetPage(printer);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);

  const int k = print::SheetPages(ShortLines(1), printer).RowsPerPage();
  // 2k+1 lines need three pages, and PaintSheet returns the number of pages it printed.
  EXPECT_EQ(print::PaintSheet(printer, ShortLines(2 * k + 1)), 3);
  const std::string pdf = testsupport::ReadBytes(path);
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0U);
  // Matches each page object in the PDF but not the /Pages tree node, because of the negative
  // lookahead.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  // Latin-1 maps each byte to exactly one character, so the binary PDF content can be searched as
  // text.
  EXPECT_EQ(QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size())).count(page), 3);
}

TEST_F(SheetPainting, PdfIntoAMissingFolderIsAnErrorNamingIt) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string path = dir_.File(Gb(u8"没有/打印名单.pdf"));
  printer.setOutputFileName(platform::NativePath(path));
  // PaintSheet must throw platform::Error with cause NotFound and a message naming both the path
  // and the missing folder; reaching FAIL means it returned normally.
  try {
    print::PaintSheet(printer, ShortLines(3));
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Cause(), platform::ErrorCause::NotFound);
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(Gb(u8"文件夹不存在")), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(platform::FileExists(path));
}
