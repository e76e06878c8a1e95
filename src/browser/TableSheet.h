#pragma once
// A printable sheet of a browser's rows (a patch sheet): the title and the
// lines under it (date, network) on the first page, the rows in columns
// as wide as their texts need (narrowed to the page, texts elided), the
// column titles again on every page, and "Page N of M" at the foot. It
// paints on any paged device, a PDF file or a printer.
#include <QString>
#include <QStringList>

#include "browser/BrowserTable.h"

class QPagedPaintDevice;

namespace vela {

struct TSheetHeading {
  QString Title;
  QStringList Details;  // lines under the title
};

// Paints Table onto Device, page after page; the number of pages.
int PaintTableSheet(QPagedPaintDevice& Device, const TBrowserTable& Table, const TSheetHeading& Heading);

// The sheet as a PDF file (A4 landscape); false when the file cannot be written.
bool WriteTablePdf(const QString& FileName, const TBrowserTable& Table, const TSheetHeading& Heading);

}  // namespace vela
