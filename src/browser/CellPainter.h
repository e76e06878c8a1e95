#pragma once
// Paints one cell of the browser by its field kind: check boxes, level bars,
// colour swatches, pictures, the state image beside the node image, bold and
// red texts. In-place editors plug in through the editor hooks.
#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <functional>
#include <unordered_map>

namespace vela {

class TCellPainter : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TCellPainter(QObject* parent = nullptr);

  // Height of every row (18 pixels at 100 % zoom).
  int RowHeight = 18;

  // Asked before the painter's own work; clearing Allow leaves the cell to
  // its text alone.
  std::function<void(bool& Allow, QPainter* Painter, QStyleOptionViewItem& Option, const QModelIndex& Index)>
      OnPaintCell;

  // The in-place editors (none without these hooks).
  std::function<QWidget*(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index)> OnCreateEditor;
  std::function<void(QWidget* Editor, const QModelIndex& Index)> OnSetEditorData;
  std::function<void(QWidget* Editor, const QModelIndex& Index)> OnSetModelData;
  // Places an open editor over its cell (the plain cell rectangle without it).
  std::function<void(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex& Index)>
      OnUpdateEditorGeometry;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The colour of the focused cell's frame: the highlight, or on a selected
  // (highlighted) row the highlighted text's colour.
  static QColor FocusFrame(const QPalette& Palette, bool Selected);
  // Frames the cell when it has the focus (inside a problem's frame).
  static void PaintFocusFrame(QPainter* Painter, const QStyleOptionViewItem& Option, bool Problem);

  // Cells painted since the counter was last reset (tests and benchmarks).
  mutable int PaintCount = 0;
  // After a paint: the width the cell's content needed when its text did
  // not fit the cell (it was elided), else 0.
  mutable int NeededWidth = 0;

 private:
  // Text widths for the elision check, kept per font: a list repeats its
  // texts, and measuring one shapes it. Metrics measures; a cache of plain
  // texts follows the metrics the cells bring, one of bold texts their font.
  struct TTextWidths {
    // Cell texts are short: FNV-1a over their characters costs less than
    // the general string hash.
    struct TTextHash {
      size_t operator()(const QString& Text) const noexcept;
    };
    QFont Font;
    QFontMetrics Metrics{QFont()};
    std::unordered_map<QString, int, TTextHash> Widths;
    int Of(const QString& Text);
  };
  mutable TTextWidths fPlainWidths;
  mutable TTextWidths fBoldWidths;
};

}  // namespace vela
