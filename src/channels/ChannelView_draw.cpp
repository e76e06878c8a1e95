// TChannelview: drawing of the cells into the off-screen bitmap and the copy
// of the bitmap to the screen.
//
// A level change redraws only the level part of a cell. The level part is
// the same picture for every cell that shows the same level, so it is drawn
// once per level (a strip as wide as the cell and one text line high, the
// level box centred in it) and copied row by row into the bitmap; a growing
// or shrinking bar paints only the difference.
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cstring>

#include "channels/ChannelView.h"
#include "platform/Rounding.h"

namespace vela {

namespace {
constexpr QImage::Format kBitmapFormat = QImage::Format_ARGB32_Premultiplied;
// The colour of a growing bar.
const QColor kBarColor(255, 255, 0);

// The pixels of Image that the logical rectangle R covers: on a screen of
// device pixel ratio 2 a cell's pixel is two by two pixels of the bitmap.
QRect DevicePixels(const QImage& Image, const QRect& R) {
  const qreal ratio = Image.devicePixelRatio();
  if (ratio == 1.0) return R;
  const int left = qFloor(R.left() * ratio);
  const int top = qFloor(R.top() * ratio);
  return QRect(QPoint(left, top), QPoint(qCeil((R.right() + 1) * ratio) - 1, qCeil((R.bottom() + 1) * ratio) - 1));
}

// Fills R (clipped to Clip; both logical) with one colour, straight into the pixels.
void FillFast(QImage& Image, QRect R, const QRect& Clip, QRgb Colour) {
  R = DevicePixels(Image, R & Clip) & Image.rect();
  if (R.isEmpty()) return;
  const QRgb pixel = qPremultiply(Colour);
  for (int y = R.top(); y <= R.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(Image.scanLine(y)) + R.left();
    std::fill(line, line + R.width(), pixel);
  }
}

// Copies Source to the logical point (X, Y) of Target, clipped to the
// logical Clip; both have the same format and device pixel ratio.
void CopyFast(QImage& Target, int X, int Y, const QImage& Source, const QRect& Clip) {
  const QPoint at = DevicePixels(Target, QRect(X, Y, 1, 1)).topLeft();
  const QRect r = QRect(at, Source.size()) & DevicePixels(Target, Clip) & Target.rect();
  if (r.isEmpty()) return;
  const int sx = r.left() - at.x();
  const int sy = r.top() - at.y();
  const size_t bytes = static_cast<size_t>(r.width()) * 4;
  for (int row = 0; row < r.height(); ++row)
    std::memcpy(Target.scanLine(r.top() + row) + static_cast<size_t>(r.left()) * 4,
                Source.constScanLine(sy + row) + static_cast<size_t>(sx) * 4, bytes);
}

// A bitmap of Size logical pixels for a screen of Ratio device pixels each.
QImage NewBitmap(QSize Size, qreal Ratio) {
  QImage image(qCeil(Size.width() * Ratio), qCeil(Size.height() * Ratio), kBitmapFormat);
  image.setDevicePixelRatio(Ratio);
  return image;
}
}  // namespace

QString ChannelLevelText(uint8_t Level, TChanFormat Format) {
  if (Level == 0) return QString();
  switch (Format) {
    case CHF_Dec: return QString::number(Level);
    case CHF_Hex: return QStringLiteral("%1").arg(Level, 2, 16, QLatin1Char('0')).toUpper();
    case CHF_Pros: return QString::number(LevelToPercent(Level));
  }
  return QString();
}

void TChannelview::SetGraphSize() {
  // As many pixels as the screen shows, so that texts stay sharp at any
  // device pixel ratio; everything draws in logical pixels.
  const qreal ratio = BitmapPixelRatio();
  if (GrafBmp.devicePixelRatio() == ratio && GrafBmp.deviceIndependentSize() == QSizeF(size())) return;
  if (size().isEmpty()) {
    GrafBmp = QImage();
    return;
  }
  if (GrafBmp.devicePixelRatio() != ratio) ForgetLevelStrips();
  GrafBmp = NewBitmap(size(), ratio);
  GrafBmp.fill(fChBackColor);
}

void TChannelview::ClearBitmap() {
  if (!GrafBmp.isNull()) GrafBmp.fill(fChBackColor);
}

void TChannelview::Updateall() {
  if (fDestroying) return;
  ClearBitmap();
  TVChannelcoll* layout = CurrentChannels();
  if (!GrafBmp.isNull() && layout) {
    BeforeDrawCells();
    auto draw = [](TVChannelcoll* coll) {
      for (int i = 0; coll && i < coll->Count(); ++i) {
        TVXyObject* obj = coll->Object(i);
        // Partly visible cells would only be cleared, which the whole
        // bitmap was.
        if (obj->IsVisible() || (obj->IsPartlyvisible && !obj->InheritsFrom(TVChannel::StaticClass())))
          obj->MakeContent();
      }
    };
    draw(layout->GRObjects());
    draw(layout);
    PaintLevels();
  }
  Updatedirty();
}

void TChannelview::Updatedirty() { update(); }

void TChannelview::PaintLevels() {
  TVChannelcoll* layout = CurrentChannels();
  if (!layout || fDestroying) return;
  fLevelDirty = QRect();
  const bool automatic = layout == FChannels;
  for (int i = 0; i < layout->Count(); ++i) {
    TVXyObject* obj = layout->Object(i);
    if (!automatic && !obj->InheritsFrom(TVChannel::StaticClass())) continue;
    auto* cell = static_cast<TVChannel*>(obj);
    cell->SetLevel(GetDisplayLevel(cell->Channel()));
  }
  if (!fLevelDirty.isEmpty()) update(fLevelDirty);
}

void TChannelview::DrawChannelCell(TVChannel& Cell) {
  if (GrafBmp.isNull()) return;
  const TLayRect& b = Cell.ShowBounds();
  const QRect cell(b.Left, b.Top, b.Right - b.Left + 1, b.Bottom - b.Top + 1);
  const QRect clip = ClipRect();
  if (!Cell.IsVisible()) {
    if (Cell.IsPartlyvisible) FillFast(GrafBmp, cell, clip, fChBackColor.rgb());
    return;
  }
  const uint16_t channel = Cell.Channel();
  {
    QPainter p(&GrafBmp);
    p.setClipRect(clip);
    // The frame just outside the cell.
    p.setPen(QPen(FChFramecolor, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cell.adjusted(-1, -1, 0, 0));
    p.fillRect(cell, fChBackColor);
    // The name band across the top, as high as the text.
    const TTextMetrics& metrics = Metrics();
    const QRect band(cell.left(), cell.top(), cell.width(), std::min(metrics.Height, cell.height()));
    p.fillRect(band, Cell.Selected() ? FChSelectedBK : GetNameBackColor(channel));
    const QString name = fActiveChans ? fActiveChans->ChanToName(channel).left(5) : QString::number(channel);
    p.setFont(font());
    p.setPen(GetNameColor(channel));
    p.drawText(QPoint(cell.left() + (cell.width() - TextWidth(name)) / 2, cell.top() + metrics.Ascent), name);
  }
  // The level part with the cell's last level; the bar starts from zero.
  Cell.LastL = 0;
  DrawChannelLevel(Cell);
}

const QImage& TChannelview::LevelStrip(uint8_t Level, const QColor& LevelColor) {
  auto& strips = fLevelStrips[LevelColor.rgba()];
  if (!strips) strips = std::make_shared<std::array<QImage, 256>>();
  QImage& strip = (*strips)[Level];
  if (!strip.isNull()) return strip;
  const TTextMetrics& metrics = Metrics();
  const int w = std::max(1, FChanSize.width());
  const int th = std::max(1, metrics.Height);
  strip = NewBitmap(QSize(w, th), GrafBmp.devicePixelRatio());
  strip.fill(fChBackColor);
  QPainter p(&strip);
  // The level box: as wide as "100", one line high, centred.
  p.fillRect(QRect((w - metrics.BoxWidth) / 2, 0, metrics.BoxWidth, th), FChLevelBk);
  const QString text = ChannelLevelText(Level, fChanformat);
  if (!text.isEmpty()) {
    p.setFont(font());
    p.setPen(LevelColor);
    p.drawText(QPoint((w - TextWidth(text)) / 2, metrics.Ascent), text);
  }
  return strip;
}

void TChannelview::DrawChannelLevel(TVChannel& Cell) {
  if (GrafBmp.isNull() || !Cell.IsVisible()) return;
  const TLayRect& b = Cell.ShowBounds();
  const QRect cell(b.Left, b.Top, b.Right - b.Left + 1, b.Bottom - b.Top + 1);
  // Cells without spacing carry the frames of their neighbours to the right
  // and below on their last column and row: a level alone leaves those.
  const QRect clip = ClipRect() & (fChanSpacing > 0 ? cell : cell.adjusted(0, 0, -1, -1));
  const QImage& strip = LevelStrip(Cell.Level(), GetLevelColor(Cell));
  const QSize stripSize = strip.deviceIndependentSize().toSize();
  const int stripTop = cell.bottom() + 1 - stripSize.height();
  if (stripSize.width() == cell.width()) {
    CopyFast(GrafBmp, cell.left(), stripTop, strip, clip);
  } else {
    QPainter p(&GrafBmp);
    p.setClipRect(clip);
    p.drawImage(QPoint(cell.left(), stripTop), strip);
  }
  if (FShowGraph) DrawLevelBar(Cell);
  fLevelDirty |= cell;
}

void TChannelview::DrawLevelBar(TVChannel& Cell) {
  const TLayRect& b = Cell.ShowBounds();
  const QRect cell(b.Left, b.Top, b.Right - b.Left + 1, b.Bottom - b.Top + 1);
  const int th = TextHeight();
  // Between the name band and the level box, as wide as the box.
  const int full = std::max(0, cell.height() - 2 * th);
  const int barBottom = cell.bottom() + 1 - th;  // the first row below the bar
  const int boxWidth = Metrics().BoxWidth;
  const int left = cell.left() + (cell.width() - boxWidth) / 2;
  const int height = RoundHalfEven(static_cast<double>(full) * Cell.Level() / 255.0);
  const int last = Cell.LastL;
  const QRect clip = ClipRect() & cell;
  if (height > last)
    FillFast(GrafBmp, QRect(left, barBottom - height, boxWidth, height - last), clip, kBarColor.rgb());
  else if (height < last)
    FillFast(GrafBmp, QRect(left, barBottom - last, boxWidth, last - height), clip, fChBackColor.rgb());
  Cell.LastL = static_cast<uint16_t>(height);
}

void TChannelview::paintEvent(QPaintEvent* Event) {
  QPainter p(this);
  if (GrafBmp.isNull()) {
    p.fillRect(Event->rect(), fChBackColor);
    return;
  }
  // One block transfer of the bitmap, for the part that needs it.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(Event->rect(), GrafBmp, DevicePixels(GrafBmp, Event->rect()));
}

}  // namespace vela
