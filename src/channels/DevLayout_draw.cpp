// Drawing of graphic objects into the view's bitmap.
#include <QFontMetrics>
#include <QPainter>
#include <vector>

#include "channels/DevLayout.h"
#include "channels/LayoutView.h"

namespace vela {

namespace {
// The frame of the sizing handles: half-transparent green.
constexpr QRgb kHandleColor = 0x7F00FF00;

// The pixels along the inside of r, once round from the top-left corner
// clockwise.
std::vector<QPoint> FramePixels(const QRect& r) {
  std::vector<QPoint> pixels;
  if (r.isEmpty()) return pixels;
  const int left = r.left();
  const int top = r.top();
  const int right = r.right();
  const int bottom = r.bottom();
  for (int x = left; x <= right; ++x) pixels.emplace_back(x, top);
  for (int y = top + 1; y <= bottom; ++y) pixels.emplace_back(right, y);
  if (bottom > top)
    for (int x = right - 1; x >= left; --x) pixels.emplace_back(x, bottom);
  if (right > left)
    for (int y = bottom - 1; y > top; --y) pixels.emplace_back(left, y);
  return pixels;
}

// A one-pixel frame along the inside of r.
void FrameRect(QPainter& p, const QRect& r, const QColor& color) {
  if (r.isEmpty()) return;
  p.setPen(QPen(color, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}
}  // namespace

void TVGraphic::DrawEditFrame(QPainter& p) const {
  const QColor black(0, 0, 0);
  const QColor front = QColor::fromRgba(FFrontColor);
  const std::vector<QPoint> pixels = FramePixels(fShowBounds.ToQRect());
  for (size_t i = 0; i < pixels.size(); ++i) {
    p.setPen(QPen(i % 2 == 0 ? black : front, 0));
    p.drawPoint(pixels[i]);
  }
  if (!fSizeMarks) return;
  for (THitResult corner : {HR_TopLeft, HR_TopRight, HR_BottomRight, HR_BottomLeft})
    FrameRect(p, HitRect(corner).ToQRect(), QColor::fromRgba(kHandleColor));
}

void TVGraphic::MakeContent() {
  TLayoutView* view = View();
  if (!view || (!fIsVisible && !IsPartlyvisible)) return;
  QImage* bitmap = view->Bitmap();
  if (!bitmap || bitmap->isNull()) return;
  QPainter p(bitmap);
  p.setClipRect(view->ClipRect());
  const QRect bounds = fShowBounds.ToQRect();
  if (FKind != GK_Text) {
    if (FEditing)
      DrawEditFrame(p);
    else
      FrameRect(p, bounds, QColor::fromRgba(FFrontColor));
    return;
  }
  // The back colour is written as it is, alpha included; lines and text blend.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (!bounds.isEmpty()) p.fillRect(bounds, QColor::fromRgba(FBackColor));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (FEditing) DrawEditFrame(p);
  const QString text = Text();
  const QFont font = TextFont();
  p.setFont(font);
  // The text takes the colour's red, green and blue, drawn opaque.
  p.setPen(QColor(qRed(FFrontColor), qGreen(FFrontColor), qBlue(FFrontColor)));
  p.drawText(QPoint(bounds.left(), bounds.top() + QFontMetrics(font).ascent()), text);
}

}  // namespace vela
