#pragma once
// Helpers of the channel view and frame tests: where a cell is on the
// screen, what the screen shows there (grabbed from the real widget), the
// text a cell shows compared by its pixels with the same text drawn on its
// own, and operator input the QTest functions do not offer (the wheel, a
// pick from a drop-down list).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include "channels/ChannelView.h"
#include "common/WidgetInput.h"

namespace vela::testing {

// The client rectangle of channel C's cell in the view's current layout
// (empty when it has no cell).
inline QRect CellRect(const TChannelview& View, uint16_t C) {
  const TVChannelcoll* layout = View.CurrentChannels();
  const TVNumSortColl* index = layout ? layout->NumSort() : nullptr;
  const auto* cell = index ? static_cast<const TVChannel*>(index->Find(&C)) : nullptr;
  if (!cell) return {};
  const TLayRect& b = cell->ShowBounds();
  return QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
}

inline const TVChannel* CellOf(const TChannelview& View, uint16_t C) {
  const TVChannelcoll* layout = View.CurrentChannels();
  const TVNumSortColl* index = layout ? layout->NumSort() : nullptr;
  return index ? static_cast<const TVChannel*>(index->Find(&C)) : nullptr;
}

// What the widget shows, as the screen gets it.
inline QImage Screen(QWidget* W) { return W->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The smallest part of Image holding every pixel that is not Background
// (a null image when there is none).
inline QImage Ink(const QImage& Image, QRgb Background) {
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if ((Image.pixel(x, y) & 0xFFFFFF) != (Background & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box.isEmpty() ? QImage() : Image.copy(box);
}

// Text drawn alone in Font and Colour on Background, cut to its ink.
inline QImage InkOfText(const QString& Text, const QFont& Font, const QColor& Colour, const QColor& Background) {
  const QFontMetrics metrics(Font);
  QImage image(metrics.horizontalAdvance(Text) + 8, metrics.height() + 4, QImage::Format_ARGB32_Premultiplied);
  image.fill(Background);
  {
    QPainter p(&image);
    p.setFont(Font);
    p.setPen(Colour);
    p.drawText(QPoint(4, 2 + metrics.ascent()), Text);
  }
  return Ink(image.convertToFormat(QImage::Format_ARGB32), Background.rgb());
}

// The level part of channel C's cell as shown: the bottom text line of the
// cell, cut to its ink (the view's default colours: yellow on black). The
// cell's last column and row are left out: the frames of the cells to the
// right and below lie there.
inline QImage ShownLevelInk(TChannelview& View, uint16_t C) {
  const QRect cell = CellRect(View, C);
  const int th = QFontMetrics(View.font()).height();
  const QImage screen = Screen(&View);
  return Ink(screen.copy(cell.left(), cell.bottom() + 1 - th, cell.width() - 1, th - 1), View.ChLevelBk().rgb());
}

// One wheel event of Notches notches (positive: away from the user) at
// client point At.
inline void Wheel(QWidget* W, QPoint At, int Notches, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QWheelEvent event(QPointF(At), QPointF(W->mapToGlobal(At)), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                    Modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(W, &event);
}

using vela::test::ChooseItem;

}  // namespace vela::testing
