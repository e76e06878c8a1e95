/*
 * Paints a round LED lamp in one of three colours, lit or dark. SetLit and SetKind store the state
 * and schedule a repaint. SetLit also keeps the accessible description at "lit" or "dark".
 */
#include "boxsetup/ComLed.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace vela {

TComLed::TComLed(QWidget* Parent) : QWidget(Parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleDescription(QStringLiteral("dark"));
}

void TComLed::SetLit(bool Value) {
  // An unchanged value returns early, with no repaint and no change to the description.
  if (Value == fLit) return;
  fLit = Value;
  setAccessibleDescription(Value ? QStringLiteral("lit") : QStringLiteral("dark"));
  update();
}

void TComLed::SetKind(TLedKind Value) {
  fKind = Value;
  update();
}

QColor TComLed::LampColour() const {
  switch (fKind) {
    case lkRedLight: return QColor(230, 30, 30);
    case lkYellowLight: return QColor(240, 210, 20);
    case lkGreenLight:
    // Any kind value not listed also paints green.
    default: return QColor(40, 220, 40);
  }
}

void TComLed::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The lamp is the largest square that fits, less 4 pixels for the outline. For example, a 25×25
  // widget gets a 21-pixel lamp with a 2-pixel margin on each side.
  const qreal size = std::min(width(), height()) - 4;
  const QRectF lamp((width() - size) / 2.0, (height() - size) / 2.0, size, size);
  // Lit: the full colour with a bright spot; dark: the colour dimmed to a
  // deep shade, still telling which lamp it is.
  const QColor colour = fLit ? LampColour() : LampColour().darker(400);
  // Moving the gradient's centre up and left by a sixth of the size puts the highlight toward the
  // top-left of the lamp.
  QRadialGradient glow(lamp.center() - QPointF(size / 6.0, size / 6.0), size / 1.5);
  glow.setColorAt(0, fLit ? colour.lighter(170) : colour.lighter(150));
  glow.setColorAt(1, colour);
  p.setPen(QPen(palette().color(QPalette::Dark), 1.5));
  p.setBrush(glow);
  p.drawEllipse(lamp);
}

}  // namespace vela
