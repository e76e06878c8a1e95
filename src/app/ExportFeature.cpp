/*
 * Adds "Export…" and "Print…" to the File menu and turns whatever list the window's middle
 * currently shows into a CSV file, a PDF sheet or a printed sheet. Every path starts from
 * ShownList(), builds the table with ShownTable(list, false) and, for sheets, a heading from
 * Heading(). ExportTo picks the format from the file's suffix and reports the outcome in the
 * status bar. ChooseExportFile asks for a name first, and Print asks for a printer first. The
 * accessors return null until AddMenuEntries has made the actions.
 */
#include "app/ExportFeature.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QStatusBar>

#include "app/NetInterfaceFeature.h"
#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "browser/BrowserTable.h"
#include "platform/ProductVersion.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {
// How long, in milliseconds, an export's outcome stays in the status bar.
constexpr int kStatusMs = 5000;
}  // namespace

void TExportFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  fExport = new QAction(QStringLiteral("&Export\u2026"), &window);
  fExport->setObjectName(QStringLiteral("FileExport"));
  fExport->setToolTip(QStringLiteral("Writes the shown list to a CSV file or a PDF sheet"));
  fPrint = new QAction(QStringLiteral("&Print\u2026"), &window);
  fPrint->setObjectName(QStringLiteral("FilePrint"));
  fPrint->setShortcut(QKeySequence::Print);
  fPrint->setToolTip(QStringLiteral("Prints the shown list as a sheet"));
  // Both entries go above Quit1 in the given order, and the separator lands between Print and
  // Quit.
  window.MenuFile()->insertActions(window.Quit1, {fExport, fPrint});
  window.MenuFile()->insertSeparator(window.Quit1);
  connect(fExport, &QAction::triggered, this, &TExportFeature::ChooseExportFile);
  connect(fPrint, &QAction::triggered, this, &TExportFeature::Print);
}

TVelaBrowser* TExportFeature::ShownList() const {
  // qobject_cast gives null when the current page is not a TVelaBrowser or there is no page, which
  // is how callers see there is nothing to export.
  return qobject_cast<TVelaBrowser*>(Window().ListViews()->currentWidget());
}

TSheetHeading TExportFeature::Heading() const {
  TSheetHeading heading;
  QString view;
  // The view name is the text of the checked action in ViewBoxes1's group, without its mnemonic
  // ampersand, so "&Ports" becomes "Ports"; with no group or no checked action it stays empty.
  if (const QActionGroup* views = Window().ViewBoxes1 ? Window().ViewBoxes1->actionGroup() : nullptr)
    if (const QAction* shown = views->checkedAction()) view = shown->text().remove('&');
  heading.Title = view.isEmpty() ? ApplicationTitle() : ApplicationTitle() + QStringLiteral(" \u2013 ") + view;
  heading.Details << QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
  // The network line is added only while a box manager exists.
  if (const TTyxBoxes* boxes = Window().BoxManager()) heading.Details << TNetInterfaceFeature::InterfaceText(*boxes);
  return heading;
}

bool TExportFeature::ExportTo(const QString& FileName) {
  const TVelaBrowser* list = ShownList();
  if (!list) return false;
  const TBrowserTable table = ShownTable(*list, false);
  bool written = false;
  // Only the last suffix counts, in any case: "list.PDF" becomes a PDF, while "list.pdf.csv"
  // becomes CSV.
  if (QFileInfo(FileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
    written = WriteTablePdf(FileName, table, Heading());
  } else {
    QFile file(FileName);
    // Opening truncates any old content, and a failed write returns -1; the && skips the write
    // when opening failed.
    written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(table.ToCsv()) >= 0;
    // Flushing here surfaces buffered write errors before success is reported.
    written = written && file.flush();
  }
  Window().statusBar()->showMessage(
      written ? QStringLiteral("%1 rows written to %2").arg(table.RowCount()).arg(QDir::toNativeSeparators(FileName))
              : QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(FileName)),
      kStatusMs);
  return written;
}

void TExportFeature::ChooseExportFile() {
  const QString csv = QStringLiteral("CSV (*.csv)");
  const QString pdf = QStringLiteral("PDF sheet (*.pdf)");
  QString filter = csv;
  // On return, filter holds the filter the user picked, which decides the suffix below.
  QString name = QFileDialog::getSaveFileName(&Window(), QStringLiteral("Export"), QString(),
                                              csv + QStringLiteral(";;") + pdf, &filter);
  // An empty name means the dialog was cancelled.
  if (name.isEmpty()) return;
  // A name without its ending gets the one of the chosen type.
  if (QFileInfo(name).suffix().isEmpty()) name += filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
  // The result is not needed here, because ExportTo already reports it in the status bar.
  ExportTo(name);
}

void TExportFeature::Print() {
  const TVelaBrowser* list = ShownList();
  if (!list) return;
  QPrinter printer;
  // Landscape is only the preset; the dialog can still change it.
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, &Window());
  dialog.setWindowTitle(QStringLiteral("Print"));
  if (dialog.exec() != QDialog::Accepted) return;
  // The table and heading are built after the dialog closes, so they match the list as it is at
  // that moment.
  PaintTableSheet(printer, ShownTable(*list, false), Heading());
}

}  // namespace vela
