/*
 * Turns the visible rows at the view's root level into a table of lines and writes it as
 * tab-separated text or as CSV. ShownTable skips hidden rows and, when asked, unselected ones, and
 * reads each row's visible column titles and texts. A title line is added before the first row and
 * again whenever a row's titles differ from those of the row before. RowCount counts only the text
 * lines, while both writers emit every line.
 */
#include "browser/BrowserTable.h"

#include <QItemSelectionModel>

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"

namespace vela {

namespace {

// The titles and displayed texts of Row's visible columns.
void ReadRow(const TBrowserModel& Model, const QModelIndex& Row, QStringList& Titles, QStringList& Texts) {
  const TColumndefs* set = Model.SetOfRow(Row, false);
  // A row without a column set yields one cell; otherwise the count is capped at the model's
  // column count.
  const int count = set ? std::min(set->Count(), Model.columnCount(Row.parent())) : 1;
  for (int c = 0; c < count; ++c) {
    // Hidden columns are skipped in both lists, so titles and texts stay aligned.
    if (set && set->Def(c)->NotVisible) continue;
    const QModelIndex cell = Model.index(Row.row(), c, Row.parent());
    Titles << cell.data(BR_ColumnTitle).toString();
    Texts << cell.data(Qt::DisplayRole).toString();
  }
}

QString OneLine(QString Text) {
  for (QChar& c : Text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return Text;
}

QByteArray CsvField(const QString& Text) {
  QByteArray field = Text.toUtf8();
  // A field without comma, quote or line break is written as it is; otherwise quotes are doubled
  // and the whole field quoted, so a "b" becomes "a ""b""".
  if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r')) return field;
  field.replace("\"", "\"\"");
  return '"' + field + '"';
}

}  // namespace

int TBrowserTable::RowCount() const {
  int rows = 0;
  for (const TLine& line : Lines) rows += line.Titles ? 0 : 1;
  return rows;
}

QString TBrowserTable::ToTabSeparated() const {
  QString out;
  for (const TLine& line : Lines) {
    QStringList cells;
    for (const QString& cell : line.Cells) cells << OneLine(cell);
    out += cells.join('\t') + '\n';
  }
  return out;
}

QByteArray TBrowserTable::ToCsv() const {
  QByteArray out("\xEF\xBB\xBF");
  for (const TLine& line : Lines) {
    QByteArrayList fields;
    for (const QString& cell : line.Cells) fields << CsvField(cell);
    out += fields.join(',') + "\r\n";
  }
  return out;
}

TBrowserTable ShownTable(const TVelaBrowser& List, bool SelectedOnly) {
  TBrowserTable table;
  const TBrowserModel* model = List.Model();
  const TBrowserView* view = List.TreeView();
  if (!model || !view) return table;
  const QModelIndex root = view->rootIndex();
  const QItemSelectionModel* selection = view->selectionModel();
  std::vector<QModelIndex> rows;
  for (int r = 0; r < model->rowCount(root); ++r) {
    if (view->isRowHidden(r, root)) continue;
    if (SelectedOnly && !(selection && selection->rowIntersectsSelection(r, root))) continue;
    rows.push_back(model->index(r, 0, root));
  }
  // When nothing at this level is selected, the focused row stands in if it belongs to this level.
  if (SelectedOnly && rows.empty() && view->currentIndex().isValid() && view->currentIndex().parent() == root)
    rows.push_back(view->currentIndex().siblingAtColumn(0));
  QStringList lastTitles;
  for (const QModelIndex& row : rows) {
    QStringList titles, texts;
    ReadRow(*model, row, titles, texts);
    // Equal titles on consecutive rows share one title line.
    if (table.Lines.empty() || titles != lastTitles) table.Lines.push_back({titles, true});
    lastTitles = titles;
    table.Lines.push_back({texts, false});
  }
  return table;
}

}  // namespace vela
