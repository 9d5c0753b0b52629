/*
 * Turns the sheet text into pages and paints them, either on a printer or PDF writer or on an
 * on-screen image. Both SheetPages constructors first fix the width and height to lay out in, then
 * call Lay. Lay measures with font metrics at the target resolution, wraps each line into rows and
 * fills the pages. Paint later draws one page from those stored measures. PaintSheet walks a
 * painter across a paged device and turns any refused begin, new page or end into a thrown
 * platform::Error. RenderSheetPage paints a single page onto a blank full-page image, shifted in
 * by the margins.
 */
#include "printpreview.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cerrno>

#include "error.h"
#include "filesystem.h"
#include "gbtext.h"

namespace print {

using publicfunction::Gb;
using publicfunction::ToGb;

namespace {

constexpr double kPointSize = 11;
constexpr double kMarginMillimetres = 15;

// White paper of this size in pixels at this resolution; a tiny one serves to lay out the pages
// that are painted on images.
QImage PaperAt(QSize size, int dpi) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // At 96 dpi this is 96 / 0.0254 = 3779.5, rounded to 3780. Font metrics taken on the image then
  // match the pixels of paintRectPixels(dpi).
  const int dotsPerMetre = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

QString Footer(int page, int pages) { return publicfunction::QStr(u8"第 %1 页 共 %2 页").arg(page).arg(pages); }

std::string Quoted(const QString& text) { return "\"" + ToGb(text) + "\": "; }

[[noreturn]] void ThrowPaintFailure(const QPagedPaintDevice& device) {
  const auto* printer = dynamic_cast<const QPrinter*>(&device);
  if (printer && !printer->outputFileName().isEmpty()) {
    // Qt says no more than that it failed; what the user can mend is the folder.
    const QString file = printer->outputFileName();
    const std::string folder = ToGb(QFileInfo(file).absolutePath());
    const bool folderExists = platform::DirectoryExists(folder);
    // A missing folder is reported as ENOENT and an unwritable one as EACCES. Otherwise no cause
    // is given.
    const platform::FailureReason failure =
        !folderExists                      ? platform::DescribeFailure(ENOENT, QFileDevice::NoError, "", false)
        : !platform::CanWriteInto(folder) ? platform::DescribeFailure(EACCES, QFileDevice::NoError, "", true)
                                          : platform::DescribeFailure(0, QFileDevice::NoError, "", true);
    throw platform::Error(Gb(u8"无法写入文件 ") + Quoted(file) + failure.reason, failure.cause);
  }
  // When the device is not a QPrinter, the quoted name is empty.
  const QString name = printer ? printer->printerName() : QString();
  throw platform::Error(Gb(u8"无法打印到打印机 ") + Quoted(name) + Gb(u8"打印机没有接受打印任务"));
}

}  // namespace

QStringList SheetLines(const std::string& sheet) {
  // CR LF comes first in the alternation, so a CR LF pair is one break and not a CR and then an LF
  // with an empty line between them.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = publicfunction::ToQString(sheet).split(lineBreak);
  // The break after the last line ends it; it starts no empty line.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

QFont SheetFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  if (!chinese.isEmpty() && !chinese.contains(QFontInfo(font).family())) {
    // A proportional, scalable face reads best on paper; any with the glyphs beats none.
    const auto proportional = std::find_if(chinese.begin(), chinese.end(), [](const QString& family) {
      return QFontDatabase::isScalable(family) && !QFontDatabase::isFixedPitch(family) &&
             !QFontDatabase::isPrivateFamily(family);
    });
    // Falls back to the first Chinese family when none is scalable, proportional and public.
    font.setFamily(proportional != chinese.end() ? *proportional : chinese.front());
  }
  font.setPointSizeF(kPointSize);
  return font;
}

QPageLayout SheetPageLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                     QPageLayout::Millimeter);
}

SheetPages::SheetPages(const std::string& sheet, const QPagedPaintDevice& device)
    : width_(device.width()), height_(device.height()) {
  // Measuring on the device itself keeps the rows the size the printer will draw them.
  Lay(SheetLines(sheet), device);
}

SheetPages::SheetPages(const std::string& sheet, const QPageLayout& page, int dpi) {
  const QRect inside = page.paintRectPixels(dpi);
  width_ = inside.width();
  height_ = inside.height();
  // Only the image's dots per metre matter here; its size does not.
  Lay(SheetLines(sheet), PaperAt(QSize(1, 1), dpi));
}

void SheetPages::Lay(const QStringList& lines, const QPaintDevice& metrics) {
  font_ = SheetFont();
  const QFontMetricsF fontMetrics(font_, &metrics);
  rowHeight_ = fontMetrics.lineSpacing();
  ascent_ = fontMetrics.ascent();
  indent_ = fontMetrics.horizontalAdvance(publicfunction::QStr(u8"●●"));
  // Below the rows a free row, then the footer.
  rowsPerPage_ = std::max(1, static_cast<int>((height_ - 2 * rowHeight_) / rowHeight_));
  const auto perPage = static_cast<size_t>(rowsPerPage_);

  QTextOption wrapping;
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Starting with one empty page gives an empty sheet a Count of 1.
  pages_.assign(1, {});
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    std::vector<Row> rows;
    QTextLayout layout(line, font_, &metrics);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
      const bool continuation = !rows.empty();
      // Continuation rows are narrower by the indent, so they still fit once shifted right in
      // Paint.
      row.setLineWidth(continuation ? width_ - indent_ : width_);
      rows.push_back({i, line.mid(row.textStart(), row.textLength()), continuation});
    }
    layout.endLayout();
    // One person's line is not torn across two pages, unless it is longer than a page.
    if (rows.size() <= perPage && pages_.back().size() + rows.size() > perPage) pages_.emplace_back();
    for (Row& row : rows) {
      // Only a line longer than a page gets here mid-line.
      if (pages_.back().size() == perPage) pages_.emplace_back();
      pages_.back().push_back(std::move(row));
    }
  }
}

void SheetPages::Paint(QPainter& painter, int index) const {
  // Saving and restoring keeps the font and pen from leaking into the caller's painter.
  painter.save();
  painter.setFont(font_);
  painter.setPen(Qt::black);
  double top = 0;
  for (const Row& row : Page(index)) {
    // Text is drawn at its baseline, so each row's ascent is added to its top.
    painter.drawText(QPointF(row.continuation ? indent_ : 0, top + ascent_), row.text);
    top += rowHeight_;
  }
  // The footer fills the last row-high band of the page. Its page number counts from 1.
  painter.drawText(QRectF(0, height_ - rowHeight_, width_, rowHeight_), Qt::AlignHCenter | Qt::AlignBottom,
                   Footer(index + 1, Count()));
  painter.restore();
}

void UseSheetPage(QPagedPaintDevice& device) { device.setPageLayout(SheetPageLayout()); }

int PaintSheet(QPagedPaintDevice& device, const std::string& sheet) {
  // The layout is taken from the device as it is now, so its page layout has to be set, as by
  // UseSheetPage, before this call.
  const SheetPages pages(sheet, device);
  QPainter painter;
  if (!painter.begin(&device)) ThrowPaintFailure(device);
  for (int i = 0; i < pages.Count(); ++i) {
    // newPage is called only between pages, so no blank page comes first.
    if (i > 0 && !device.newPage()) ThrowPaintFailure(device);
    pages.Paint(painter, i);
  }
  if (!painter.end()) ThrowPaintFailure(device);
  return pages.Count();
}

QImage RenderSheetPage(const std::string& sheet, int index, int dpi) {
  const QPageLayout page = SheetPageLayout();
  const SheetPages pages(sheet, page, dpi);
  // The image is the whole page. Translating by the paint rectangle's corner (about 57 px for 15
  // mm at 96 dpi) puts Paint's origin inside the margins.
  QImage image = PaperAt(page.fullRectPixels(dpi).size(), dpi);
  QPainter painter(&image);
  painter.translate(page.paintRectPixels(dpi).topLeft());
  // An index outside the pages throws std::out_of_range from Page.
  pages.Paint(painter, index);
  return image;
}

}  // namespace print
