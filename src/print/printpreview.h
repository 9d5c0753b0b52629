#pragma once
// The print sheet on paper: the same lines the sheet file holds, painted on A4 pages for the
// preview, a printer or a PDF file, with a page footer "第 N 页 共 M 页".

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace print {

// The sheet's lines as display text: the GB18030 bytes converted, every line break (CR LF, LF or
// a lone CR, as a text editor shows them) ending a line. A sheet without text has no line.
QStringList SheetLines(const std::string& sheet);

// The font the sheet is printed in: the default one when it has simplified Chinese, otherwise a
// family that has; the default when none has.
QFont SheetFont();

// A4 portrait with 15 mm margins all round.
QPageLayout SheetPageLayout();

// The sheet laid out on pages: each line wrapped to the width inside the margins (the rows after the
// first indented by the width of the line's "●●"), kept whole on one page whenever it fits on one;
// below the rows the footer. A sheet without lines still has its one
// page, so the preview never comes up empty.
class SheetPages {
 public:
  // For a printer or PDF writer, with the page layout and resolution it has now.
  SheetPages(const std::string& sheet, const QPagedPaintDevice& device);
  // For pages of this layout painted at this resolution (an image).
  SheetPages(const std::string& sheet, const QPageLayout& page, int dpi);

  struct Row {
    int line;           // the sheet line it is part of, from 0
    QString text;       // its part of that line
    bool continuation;  // not the line's first row: indented under the name
  };

  int Count() const { return static_cast<int>(pages_.size()); }
  // The rows of page `index` (from 0), top to bottom.
  const std::vector<Row>& Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
  // How many rows a page holds.
  int RowsPerPage() const { return rowsPerPage_; }

  // Paints page `index` with the painter's origin at the top left corner inside the margins, on a
  // device of the resolution the pages were laid out for.
  void Paint(QPainter& painter, int index) const;

 private:
  void Lay(const QStringList& lines, const QPaintDevice& metrics);

  QFont font_;
  double width_ = 0;
  double height_ = 0;
  double rowHeight_ = 0;
  double ascent_ = 0;
  double indent_ = 0;
  int rowsPerPage_ = 1;
  std::vector<std::vector<Row>> pages_;
};

// Gives a printer or PDF writer the sheet's page layout (SheetPageLayout).
void UseSheetPage(QPagedPaintDevice& device);

// Paints every page of the sheet on a printer or PDF writer, in the page layout it has; returns
// the number of pages. Throws platform::Error when the device cannot be painted on (a PDF file
// that cannot be created, a printer that refuses the job).
int PaintSheet(QPagedPaintDevice& device, const std::string& sheet);

// Page `index` (from 0) of the sheet laid out in SheetPageLayout, as it comes out on white paper
// at this resolution, the margins included.
QImage RenderSheetPage(const std::string& sheet, int index, int dpi = 96);

}  // namespace print
