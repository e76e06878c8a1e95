#pragma once
// The browser's header: the focused column's section is drawn in the hot
// look, so that the focused cell's column stands out in the header. With the
// view's main column staying at the left, its section stays there too (drawn
// over the scrolled sections, and clicked and sized where it is seen).
#include <QHeaderView>

namespace vela {

class TBrowserHeaderView : public QHeaderView {
  Q_OBJECT

 public:
  explicit TBrowserHeaderView(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}
  int FocusedSection() const { return fFocused; }
  void SetFocusedSection(int Section);
  // The width a section needs to show Title whole in the header's font and
  // style, with room for the sort glyph when WithSortGlyph.
  int TitleWidth(const QString& Title, bool WithSortGlyph) const;
  void SetFrozenFirstSection(bool Value);

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The first section stays at the left while the others scroll.
  bool FrozenShown() const;
  // Whether x (viewport) lies on the first section or its right edge while it stays.
  bool OnFrozen(int X) const;
  // A mouse event on the staying section moved to where the header has that
  // section now, for QHeaderView's own clicking and sizing; Pass sends it on.
  template <class TPass>
  void Unscrolled(QMouseEvent* event, TPass Pass);
  int fFocused = -1;
  bool fFrozenFirst = false;
  bool fFrozenPress = false;  // a press on the staying section: its move and release go there too
};

}  // namespace vela
