/*
 * Lays a browser table out on a paged device in three passes. It picks a point size so that the
 * columns' natural widths fit the page where possible, then computes the final column widths, then
 * counts pages before painting so that each foot can show the total. Painting draws the heading on
 * the first page only, repeats the nearest column-title line on each later page that starts with a
 * row, and elides texts to their column. WriteTablePdf sets up an A4 landscape PDF and reports
 * success when at least one page was painted.
 */
#include "browser/TableSheet.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <limits>

namespace vela {

namespace {

constexpr double kBodyPoints = 8;
constexpr double kSmallestPoints = 5;
constexpr int kTitlePoints = 14;

// The columns' widths: each as wide as its widest text, all narrowed
// alike when together they are wider than the page.
std::vector<int> ColumnWidths(const TBrowserTable& Table, const QFontMetrics& Plain, const QFontMetrics& Bold,
                              int PageWidth, int Gap) {
  std::vector<int> widths;
  for (const TBrowserTable::TLine& line : Table.Lines) {
    if (widths.size() < static_cast<size_t>(line.Cells.size())) widths.resize(line.Cells.size(), 0);
    for (int c = 0; c < line.Cells.size(); ++c) {
      const QFontMetrics& m = line.Titles ? Bold : Plain;
      widths[c] = std::max(widths[c], m.horizontalAdvance(line.Cells[c]) + Gap);
    }
  }
  int total = 0;
  for (const int w : widths) total += w;
  if (total > PageWidth && total > 0)
    for (int& w : widths) w = std::max(Gap * 2, static_cast<int>(static_cast<double>(w) * PageWidth / total));
  return widths;
}

}  // namespace

int PaintTableSheet(QPagedPaintDevice& Device, const TBrowserTable& Table, const TSheetHeading& Heading) {
  QPainter painter(&Device);
  // When the painter cannot begin on the device nothing is painted and 0 is returned, which
  // WriteTablePdf reports as failure.
  if (!painter.isActive()) return 0;
  const QRect page = painter.viewport();
  QFont body = painter.font();
  QFont bold = body;
  bold.setBold(true);
  // Wide lists get a smaller type, down to kSmallestPoints, before texts are cut.
  double points = kBodyPoints;
  // At most two tries: measure at 8 points with unlimited width; if that is too wide, scale the
  // size by page/total, no lower than 5, and measure once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    body.setPointSizeF(points);
    bold.setPointSizeF(points);
    const QFontMetrics plain(body, &Device), strong(bold, &Device);
    const std::vector<int> natural = ColumnWidths(Table, plain, strong, std::numeric_limits<int>::max(),
                                                  plain.horizontalAdvance(QStringLiteral("MM")));
    int total = 0;
    for (const int w : natural) total += w;
    if (total <= page.width()) break;
    // Example: total 1200 on a page 1000 wide gives 8*1000/1200, about 6.7 points; total 1600
    // would give exactly 5.
    points = std::max(kSmallestPoints, points * page.width() / total);
  }
  body.setPointSizeF(points);
  bold.setPointSizeF(points);
  QFont title = body;
  title.setPointSize(kTitlePoints);
  title.setBold(true);
  const QFontMetrics plainMetrics(body, &Device);
  const QFontMetrics boldMetrics(bold, &Device);
  const QFontMetrics titleMetrics(title, &Device);

  // A third of the text height is added as spacing between lines.
  const int lineHeight = boldMetrics.height() + boldMetrics.height() / 3;
  const int gap = plainMetrics.horizontalAdvance(QStringLiteral("MM"));
  const std::vector<int> widths = ColumnWidths(Table, plainMetrics, boldMetrics, page.width(), gap);
  // The last line of each page is kept for the foot; rows stop above it.
  const int footTop = page.bottom() - lineHeight;

  // Pages first, so that each foot can say how many there are: the index
  // of every page's first line.
  const int headingHeight = titleMetrics.height() + lineHeight * (static_cast<int>(Heading.Details.size()) + 1);
  // Simulates the painting loop's y positions; headingHeight matches the first page's title,
  // detail lines and blank line.
  std::vector<size_t> pageStarts{0};
  int y = page.top() + headingHeight;
  for (size_t i = 0; i < Table.Lines.size(); ++i) {
    const bool repeatTitles = !Table.Lines[i].Titles;  // a page that starts with a row repeats its titles
    // A page always takes at least one line, so a line that alone does not fit still gets a page;
    // a page starting with a row reserves one line for repeated titles.
    if (y + lineHeight > footTop && i != pageStarts.back()) {
      pageStarts.push_back(i);
      y = page.top() + (repeatTitles ? lineHeight : 0);
    }
    y += lineHeight;
  }
  const int pages = static_cast<int>(pageStarts.size());

  auto paintLine = [&](const TBrowserTable::TLine& Line, int Top) {
    painter.setFont(Line.Titles ? bold : body);
    int x = page.left();
    for (int c = 0; c < Line.Cells.size() && c < static_cast<int>(widths.size()); ++c) {
      const QFontMetrics& m = Line.Titles ? boldMetrics : plainMetrics;
      // Elides to the column width minus half a gap, leaving space before the next column.
      const QString text = m.elidedText(Line.Cells[c], Qt::ElideRight, widths[c] - gap / 2);
      painter.drawText(QRect(x, Top, widths[c], lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
      x += widths[c];
    }
    // The underline of a title line ends where its last column ends.
    if (Line.Titles) painter.drawLine(page.left(), Top + lineHeight - 1, x, Top + lineHeight - 1);
  };

  for (int p = 0; p < pages; ++p) {
    if (p > 0) Device.newPage();
    y = page.top();
    if (p == 0) {
      painter.setFont(title);
      painter.drawText(QRect(page.left(), y, page.width(), titleMetrics.height()), Qt::AlignLeft, Heading.Title);
      y += titleMetrics.height();
      painter.setFont(body);
      for (const QString& detail : Heading.Details) {
        painter.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, detail);
        y += lineHeight;
      }
      y += lineHeight;
    }
    const size_t first = pageStarts[static_cast<size_t>(p)];
    const size_t end = p + 1 < pages ? pageStarts[static_cast<size_t>(p) + 1] : Table.Lines.size();
    if (p > 0 && first < Table.Lines.size() && !Table.Lines[first].Titles) {
      // The titles the page's first row stands under.
      for (size_t t = first; t-- > 0;)
        if (Table.Lines[t].Titles) {
          paintLine(Table.Lines[t], y);
          y += lineHeight;
          break;
        }
    }
    for (size_t i = first; i < end; ++i) {
      paintLine(Table.Lines[i], y);
      y += lineHeight;
    }
    painter.setFont(body);
    painter.drawText(QRect(page.left(), footTop, page.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
  }
  // At least 1, since pageStarts always holds 0, even for an empty table.
  return pages;
}

bool WriteTablePdf(const QString& FileName, const TBrowserTable& Table, const TSheetHeading& Heading) {
  QPdfWriter writer(FileName);
  writer.setTitle(Heading.Title);
  // A 12 mm margin on every side.
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                   QPageLayout::Millimeter));
  return PaintTableSheet(writer, Table, Heading) > 0;
}

}  // namespace vela
