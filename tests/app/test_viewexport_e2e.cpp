// Copy and export of the shown list, end to end against the box simulator:
// Ctrl+C puts the selected rows on the clipboard as tab-separated text under
// their titles; export writes the list as sorted and searched to CSV (read
// back here by an RFC 4180 reader) and to a PDF sheet (read back with
// pdftotext).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "SimulatedNetwork.h"
#include "app/ExportFeature.h"
#include "platform/ProductVersion.h"

namespace vela::testing {
namespace {

// RFC 4180: fields separated by commas, records by CRLF; a quoted field may
// hold commas, CRLF and doubled quotes. A leading UTF-8 byte order mark is skipped.
std::vector<QStringList> ReadCsv(const QByteArray& Bytes) {
  QString text = QString::fromUtf8(Bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  std::vector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record << field;
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record << field;
      field.clear();
      records.push_back(record);
      record.clear();
      ++i;
    } else {
      field += c;
    }
  }
  if (!field.isEmpty() || !record.isEmpty()) records.push_back(record << field);
  return records;
}

class ViewExport : public SimulatedNetwork {
 protected:
  // The titles of the header's visible columns of List, in order.
  static QStringList HeaderTitles(TVelaBrowser& List) {
    QStringList titles;
    const QHeaderView* h = List.TreeView()->header();
    for (int i = 0; i < h->count(); ++i)
      if (!h->isSectionHidden(i)) titles << List.Model()->headerData(i, Qt::Horizontal).toString();
    return titles;
  }
  // The texts a row of List shows under Titles.
  static QStringList RowTexts(TVelaBrowser& List, const QModelIndex& Row, const QStringList& Titles) {
    QStringList texts;
    for (const QString& title : Titles) texts << CellOf(List, Row, title).data().toString();
    return texts;
  }
  // The rows the list shows, in their order.
  std::vector<QModelIndex> ShownRows() {
    std::vector<QModelIndex> rows;
    for (int r = 0; r < RowCount(); ++r)
      if (!View().isRowHidden(r, View().rootIndex())) rows.push_back(Model().index(r, 0, View().rootIndex()));
    return rows;
  }
  // What "File" -> "Export..." does with the name the file dialog returns.
  void Export(const QString& FileName) {
    TExportFeature* exporter = Window().Feature<TExportFeature>();
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(exporter->ExportAction()->isEnabled());
    EXPECT_TRUE(exporter->ExportTo(FileName));
  }
  // Names the sim box Box Name through the box model and waits for its report to show it.
  ::testing::AssertionResult Rename(int Box, const QString& Name) {
    BoxOf(Box)->SetBoxName(Name);
    if (!WaitUntil([&] { return Cell(RowOfBox(Box), QStringLiteral("Name")) == Name; }))
      return ::testing::AssertionFailure() << "the box did not take the name";
    return ::testing::AssertionSuccess();
  }
  QTemporaryDir fDir;
};

TEST_F(ViewExport, CtrlCCopiesTheSelectedRowsAsTabSeparatedTextUnderTheirTitles) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 2));
  QApplication::clipboard()->clear();
  // The Ports view: port 2 of the first box and port 1 of the second.
  QTest::keyClick(&Window(), Qt::Key_2, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return PortRow(1, 1).isValid(); }));
  TBrowserView& view = *Ports().TreeView();
  const QModelIndex first = PortRow(0, 1);
  const QModelIndex second = PortRow(1, 0);
  view.horizontalScrollBar()->setValue(0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(CellOf(Ports(), first, "Name")).center());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    view.visualRect(CellOf(Ports(), second, "Name")).center());
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);

  const QStringList titles = HeaderTitles(Ports());
  ASSERT_GT(titles.size(), 8);
  QStringList expected{titles.join('\t')};
  for (const QModelIndex& row : first.row() < second.row() ? std::vector{first, second} : std::vector{second, first})
    expected << RowTexts(Ports(), row, titles).join('\t');
  EXPECT_EQ(QApplication::clipboard()->text(), expected.join('\n') + '\n');
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\t2\t")));  // the port number
}

TEST_F(ViewExport, ExportWritesTheListAsSortedAndSearchedToCsvAndPdf) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 4));
  // Names that need quoting and UTF-8; the search for "," keeps the first two.
  ASSERT_TRUE(Rename(0, QStringLiteral("Stage \"A\", left")));
  ASSERT_TRUE(Rename(1, QStringLiteral("B\u00fchne, rechts")));
  ASSERT_TRUE(Rename(2, QStringLiteral("Truss \"B\"")));
  // Sorted by IP, descending (two clicks on its title).
  QHeaderView* h = View().header();
  const int ip = CellOf(RowOfBox(0), "IP").column();
  for (int click = 0; click < 2; ++click)
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(ip) + h->sectionSize(ip) / 2, h->height() / 2));
  ASSERT_TRUE(Browser().RowSort().Active && Browser().RowSort().Descending);
  QTest::keyClick(&View(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(Browser().SearchField(), QStringLiteral(","));
  ASSERT_TRUE(WaitUntil([&] { return ShownRows().size() == 2; }));
  const std::vector<QModelIndex> shown = ShownRows();
  ASSERT_EQ(shown, (std::vector{RowOfBox(1), RowOfBox(0)}));  // 127.0.0.11 before 127.0.0.10
  const QString hiddenMac = Cell(RowOfBox(2), "MAC");

  // Each row under the titles the header shows while it is focused; rows of
  // another column layout get their own title line.
  std::vector<QStringList> expected;
  QStringList lastTitles;
  for (const QModelIndex& row : shown) {
    View().setCurrentIndex(row);
    View().viewport()->repaint();  // the header follows the focused row after a paint
    QCoreApplication::processEvents();
    const QStringList titles = HeaderTitles(Browser());
    if (titles != lastTitles) expected.push_back(titles);
    lastTitles = titles;
    expected.push_back(RowTexts(Browser(), row, titles));
  }

  const QString csv = fDir.filePath(QStringLiteral("boxes.csv"));
  Export(csv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(ReadCsv(file.readAll()), expected);

  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed to read the PDF back";
  const QString pdf = fDir.filePath(QStringLiteral("boxes.pdf"));
  Export(pdf);
  QProcess reader;
  reader.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(reader.waitForFinished(20000));
  const QString text = QString::fromUtf8(reader.readAllStandardOutput());
  ASSERT_FALSE(text.isEmpty()) << QFileInfo(pdf).size() << " bytes; " << reader.readAllStandardError().toStdString();
  EXPECT_TRUE(text.contains(ApplicationTitle() + QStringLiteral(" \u2013 Boxes"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Network: lo (127.0.0.1)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1"))) << text.toStdString();
  for (const QModelIndex& row : shown) {
    const QString mac = Cell(row, "MAC");
    EXPECT_TRUE(text.contains(mac)) << mac.toStdString();
    // The rows in the list's order.
    if (row != shown.front()) {
      EXPECT_GT(text.indexOf(mac), text.indexOf(Cell(shown.front(), "MAC")));
    }
  }
  EXPECT_TRUE(text.contains(QStringLiteral("B\u00fchne, rechts")));
  EXPECT_FALSE(text.contains(hiddenMac));
}

}  // namespace
}  // namespace vela::testing
