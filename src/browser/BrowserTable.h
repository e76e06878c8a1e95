#pragma once
// The rows a browser shows, as the operator sees them: the top rows in the
// view's order (sorted, filtered rows left out), each cell's displayed text
// under its row's own column titles (hidden columns left out). Because rows
// of one list may have different column sets, a title line stands before the
// first row and again before every row whose titles differ from the last.
// Copy (tab-separated), CSV export and the printed sheet read this.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vela {

class TVelaBrowser;

struct TBrowserTable {
  struct TLine {
    QStringList Cells;
    bool Titles = false;  // a title line, not a row
  };
  std::vector<TLine> Lines;

  int RowCount() const;
  // Tab-separated lines ending in a newline; tabs and line breaks within a
  // cell become blanks, so a spreadsheet pastes it as columns.
  QString ToTabSeparated() const;
  // RFC 4180: fields with a comma, quote or line break are quoted (quotes
  // doubled), lines end with CRLF; UTF-8 with a byte order mark, so that
  // spreadsheets read non-ASCII names right.
  QByteArray ToCsv() const;
};

// The rows List shows; SelectedOnly: the selected rows alone (the focused
// row when none is selected).
TBrowserTable ShownTable(const TVelaBrowser& List, bool SelectedOnly);

}  // namespace vela
