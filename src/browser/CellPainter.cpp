/*
 * Paints one browser cell and forwards the delegate's editor and tool tip calls. paint first lets
 * OnPaintCell adjust the option and veto the special drawing, then reads all of the cell's roles
 * with one multiData call and draws the state icon, narrowing the rect. After that it takes one of
 * three paths: a check box, a picture the part object draws itself, or the style's plain item with
 * its problem frame, focus frame and level bar. On the way it sets NeededWidth when the text is
 * elided, measuring with two width caches (plain, and bold or italic) that persist across paints.
 */
#include "browser/CellPainter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "browser/BrowserModel.h"
#include "browser/ThemeColours.h"
#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

TCellPainter::TCellPainter(QObject* parent) : QStyledItemDelegate(parent) {}

QColor TCellPainter::FocusFrame(const QPalette& Palette, bool Selected) {
  return Palette.color(Selected ? QPalette::HighlightedText : QPalette::Highlight);
}

void TCellPainter::PaintFocusFrame(QPainter* Painter, const QStyleOptionViewItem& Option, bool Problem) {
  if (!Option.state.testFlag(QStyle::State_HasFocus)) return;
  // A frame of the palette's highlight, or of the highlighted text's colour
  // on a selected row, so it shows in any theme; inside a problem's frame,
  // which stays visible.
  const int inset = Problem ? 3 : 1;
  // save and restore keep the caller's pen and brush unchanged for the cells painted after this
  // one.
  Painter->save();
  Painter->setPen(QPen(FocusFrame(Option.palette, Option.state.testFlag(QStyle::State_Selected)), 2));
  Painter->setBrush(Qt::NoBrush);
  Painter->drawRect(QRectF(Option.rect).adjusted(inset, inset, -inset, -inset));
  Painter->restore();
}

void TCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  ++PaintCount;
  // Reset on every call, so after a paint NeededWidth never carries a value left over from an
  // earlier cell.
  NeededWidth = 0;
  // opt is a copy, so the font, rect and text changes below stay local; the frames use
  // option.rect, the full cell, even after the state icon narrows opt.rect.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();

  bool allow = true;
  // The hook may change opt; with allow false the check box, swatch, picture and bar are skipped,
  // but the state icon, bold, italic and text still apply.
  if (OnPaintCell) OnPaintCell(allow, painter, opt, index);

  // The cell's own properties, asked in one go.
  QModelRoleData roles[] = {
      QModelRoleData(BR_CheckImage), QModelRoleData(BR_Bar),         QModelRoleData(BR_BarRealTime),
      QModelRoleData(BR_Swatch),     QModelRoleData(BR_PicturePart), QModelRoleData(BR_Bold),
      QModelRoleData(BR_StateIcon),  QModelRoleData(BR_Problem),     QModelRoleData(BR_Pending)};
  // Each QModelRoleData is filled in place; a role the model does not answer stays an invalid
  // QVariant, so isValid below means the cell has that feature.
  index.multiData(roles);
  const QVariant& check = roles[0].data();
  const QVariant& bar = roles[1].data();
  const bool barRed = roles[2].data().toBool();
  const QVariant& swatch = roles[3].data();
  const QVariant& picture = roles[4].data();
  const bool bold = roles[5].data().toBool();
  const bool problem = roles[7].data().toBool();
  if (bold) opt.font.setBold(true);
  const bool pending = roles[8].data().toBool();
  if (pending) opt.font.setItalic(true);

  // The state image stands left of the node image in the main column.
  const QIcon stateIcon = roles[6].data().value<QIcon>();
  // With a decoration height of 16 in an 18-pixel row: size 16, top offset 1, icon from left+1 to
  // left+16, and the rest of the cell starts at left+18.
  if (!stateIcon.isNull()) {
    const int size = std::min(opt.decorationSize.height(), opt.rect.height());
    const QRect r(opt.rect.left() + 1, opt.rect.top() + (opt.rect.height() - size) / 2, size, size);
    stateIcon.paint(painter, r);
    opt.rect.setLeft(r.right() + 2);
  }

  // The item background is drawn without text or icon, then the indicator is centred on it. Only
  // one value of the role draws as checked. The path returns before the problem frame and bar.
  if (allow && check.isValid()) {
    // A check box instead of the text.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem box = opt;
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
    box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
    box.state = (opt.state & ~(QStyle::State_On | QStyle::State_Off)) |
                (check.toInt() == 13 ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    PaintFocusFrame(painter, option, problem);
    return;
  }
  // Texts drawn over by a picture are not measured; with allow false the picture is ignored, so
  // its text is.
  if (!opt.text.isEmpty() && !(allow && picture.isValid())) {
    // A text that does not fit is elided; say how wide the cell would have to be.
    const int room = opt.rect.width() - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1) -
                     (opt.features.testFlag(QStyleOptionViewItem::HasDecoration) ? opt.decorationSize.width() + 4 : 0);
    int width = 0;
    // Bold and italic (pending) texts are measured in their own font.
    if (bold || pending) {
      // Any change of font empties this cache, so cells alternating between two fonts keep
      // remeasuring.
      if (opt.font != fBoldWidths.Font) fBoldWidths = {opt.font, QFontMetrics(opt.font), {}};
      width = fBoldWidths.Of(opt.text);
    } else {
      // Metrics are equal only when they share their font data.
      if (!(opt.fontMetrics == fPlainWidths.Metrics)) fPlainWidths = {opt.font, opt.fontMetrics, {}};
      width = fPlainWidths.Of(opt.text);
    }
    // NeededWidth is set only when the style's full content width plus the state icon's shift
    // exceeds the original cell, so a text that is elided by a hair can still leave it 0.
    if (width > room) {
      const int content = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget).width();
      const int needed = content + (opt.rect.left() - option.rect.left());  // and the state image
      if (needed > option.rect.width()) NeededWidth = needed;
    }
  }
  if (allow && swatch.isValid()) opt.backgroundBrush = QBrush(swatch.value<QColor>());
  if (allow && picture.isValid()) {
    // The role carries the part's address as an integer; 0 gives a null part, which falls through
    // to the plain drawing.
    auto* part = reinterpret_cast<TVelaObject*>(picture.value<quintptr>());
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    // A throw, or PaintImage returning false, falls back to the plain item drawn over the panel
    // already drawn.
    try {
      const auto fk = static_cast<TSFieldKind>(index.data(BR_FieldKind).toInt());
      const uint32_t id = index.data(BR_FieldId).toUInt();
      if (part && part->PaintImage(painter, opt.rect.adjusted(1, 1, -1, -1), fk, id, 0, nullptr)) {
        PaintFocusFrame(painter, option, problem);
        return;
      }
    } catch (...) {
      TraceSwallowed(lcBrowser(), __func__);
    }
  }
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  if (problem) {
    // A frame that a selected row's highlight does not cover.
    painter->save();
    painter->setPen(QPen(ProblemFrame(), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
  }
  PaintFocusFrame(painter, option, problem);
  // The bar lies over the text on the bottom two pixels; fraction 0.5 on a width of 80 gives 40
  // pixels, and values outside 0..1 are clamped.
  if (allow && bar.isValid()) {
    const double fraction = std::clamp(bar.toDouble(), 0.0, 1.0);
    const QRect r(opt.rect.left(), opt.rect.bottom() - 1, static_cast<int>(opt.rect.width() * fraction), 2);
    painter->fillRect(r, barRed ? QBrush(ThemeColours().RealTimeBar) : opt.palette.brush(QPalette::Text));
  }
}

size_t TCellPainter::TTextWidths::TTextHash::operator()(const QString& Text) const noexcept {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Folds in each UTF-16 code unit, so equal strings hash equally, as the map requires.
  for (const QChar c : Text) hash = (hash ^ c.unicode()) * 0x100000001b3ull;
  return static_cast<size_t>(hash);
}

int TCellPainter::TTextWidths::Of(const QString& Text) {
  // Enough for the texts of many screens; past that the widths start over.
  constexpr size_t kMaxWidths = 8192;
  if (const auto it = Widths.find(Text); it != Widths.end()) return it->second;
  // Cleared before the insert, so the map never holds more than kMaxWidths entries.
  if (Widths.size() >= kMaxWidths) Widths.clear();
  const int width = Metrics.horizontalAdvance(Text);
  Widths.emplace(Text, width);
  return width;
}

QSize TCellPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Only the width comes from the style; every row gets RowHeight whatever its font or icon.
  size.setHeight(RowHeight);
  return size;
}

QWidget* TCellPainter::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  return OnCreateEditor ? OnCreateEditor(parent, option, index) : nullptr;
}

void TCellPainter::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (OnSetEditorData) OnSetEditorData(editor, index);
}

void TCellPainter::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  if (OnSetModelData) OnSetModelData(editor, index);
}

void TCellPainter::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  if (OnUpdateEditorGeometry)
    OnUpdateEditorGeometry(editor, option, index);
  else
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool TCellPainter::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
  // Cells with their own tool tip role keep the base handling. Otherwise the text shows only when
  // it is wider than the rect less 4, and any open tip is hidden with false returned.
  if (!event || !view || event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString hint = index.data(Qt::ToolTipRole).toString();
  if (!hint.isEmpty()) return QStyledItemDelegate::helpEvent(event, view, option, index);
  // Other cells show their text as a tool tip when it does not fit.
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > option.rect.width() - 4) {
    QToolTip::showText(event->globalPos(), text, view);
    return true;
  }
  QToolTip::hideText();
  return false;
}

}  // namespace vela
