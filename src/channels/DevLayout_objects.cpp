// Positioned objects of a layout: geometry, scaling, visibility, hit
// testing, the properties of cells and graphics, and their stream form.
#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "channels/ChanColl.h"
#include "channels/DevLayout.h"
#include "channels/LayoutView.h"
#include "framework/sstreams.h"
#include "platform/Rounding.h"

namespace vela {

namespace {
// Half the side of a sizing handle: a handle covers corner - 5 .. corner + 4.
constexpr int32_t kHandle = 5;
// Cell size of a layout without a view (the channel view's default).
constexpr QSize kDefaultChansize(40, 50);
}  // namespace

// The test is strict: rectangles that only share an edge, such as one with Right 10 and another
// with Left 10, do not overlap.
bool TLayRect::Overlaps(const TLayRect& r) const {
  return std::max(Left, r.Left) < std::min(Right, r.Right) && std::max(Top, r.Top) < std::min(Bottom, r.Bottom);
}

// An empty rectangle acts as the identity, so a union can start from a default TLayRect.
TLayRect TLayRect::United(const TLayRect& r) const {
  if (r.IsEmpty()) return *this;
  if (IsEmpty()) return r;
  return {std::min(Left, r.Left), std::min(Top, r.Top), std::max(Right, r.Right), std::max(Bottom, r.Bottom)};
}

// A frame graphic is any graphic whose kind is not text.
bool IsFrameGraphic(const TVXyObject* Obj) {
  return Obj && Obj->InheritsFrom(TVGraphic::StaticClass()) && static_cast<const TVGraphic*>(Obj)->Kind() != GK_Text;
}

// ---------------------------------------------------------------------------
// TVXyObject

VELA_CLASS_IMPL(TVXyObject, TSobject)

TVXyObject::TVXyObject(QPoint Aorigin, TVChannelcoll* AOwnerColl) : OwnerColl(AOwnerColl) {
  // Original bounds are kept in sixteenths of an unscaled pixel, so an origin of (3,5) is stored
  // as (48,80). Right and Bottom come from CalcBounds.
  fBounds.Left = Aorigin.x();
  fBounds.Top = Aorigin.y();
  fOriginalBounds.Left = Aorigin.x() * 16;
  fOriginalBounds.Top = Aorigin.y() * 16;
}

TLayoutView* TVXyObject::View() const { return OwnerColl ? OwnerColl->Ownerview() : nullptr; }

double TVXyObject::SizeFactor() const {
  TLayoutView* view = View();
  return view ? view->SizeFactor() : 1.0;
}

void TVXyObject::SetXY(QPoint Value) {
  const double factor = SizeFactor();
  // Converts a view position back to unscaled sixteenths. For example, x 100 at factor 2 gives
  // 800, and AdjustBounds turns that back into 800*2/16 = 100.
  fOriginalBounds.Left = RoundHalfEven(Value.x() * 16 / factor);
  fOriginalBounds.Top = RoundHalfEven(Value.y() * 16 / factor);
  AdjustBounds(factor);
}

void TVXyObject::SetBoundsXY(QPoint Value) {
  fBounds.Left = Value.x();
  fBounds.Top = Value.y();
}

// Top and Left come from the original bounds. CalcBounds inside AdjustRect then sets Right and
// Bottom.
void TVXyObject::AdjustBounds(double factor) {
  fBounds.Top = RoundHalfEven(fOriginalBounds.Top * factor / 16);
  fBounds.Left = RoundHalfEven(factor * fOriginalBounds.Left / 16);
  AdjustRect(factor);
}

// The order matters. Size first, then visibility from the full bounds, then the shown bounds
// shifted by the view's scroll delta.
TLayRect TVXyObject::AdjustRect(double factor) {
  CalcBounds(factor);
  UpdateVisible();
  const TLayoutView* view = View();
  const QPoint delta = view ? view->Delta() : QPoint();
  fShowBounds = fBounds.Offset(-delta.x(), -delta.y());
  return fShowBounds;
}

// A corner is inside when it lies in the client area offset by the delta. In a user layout, either
// corner is enough and the object always counts as partly visible. Otherwise both corners are
// needed, and partial visibility is recorded only when the object stops being visible.
void TVXyObject::UpdateVisible() {
  const TLayoutView* view = View();
  if (!view) return;
  const QPoint d = view->Delta();
  const QSize size = view->ClientSize();
  auto inside = [&](int32_t x, int32_t y) {
    return x >= d.x() && x < d.x() + size.width() && y >= d.y() && y < d.y() + size.height();
  };
  const bool topLeft = inside(fBounds.Left, fBounds.Top);
  const bool bottomRight = inside(fBounds.Right, fBounds.Bottom);
  bool visible = false;
  if (OwnerColl->IsUserLayout()) {
    visible = topLeft || bottomRight;
    IsPartlyvisible = true;
  } else {
    visible = topLeft && bottomRight;
    if (fIsVisible && !visible) IsPartlyvisible = topLeft || bottomRight;
  }
  if (visible != fIsVisible) SetIsVisible(visible);
}

// A handle is a square of kHandle around a corner. HR_Full grows by kHandle only while handles are
// shown.
TLayRect TVXyObject::HitRect(THitResult aHit) const {
  auto square = [](int32_t x, int32_t y) { return TLayRect{x - kHandle, y - kHandle, x + kHandle, y + kHandle}; };
  const TLayRect& b = fShowBounds;
  switch (aHit) {
    case HR_Full: return fSizeMarks ? b.Inflated(kHandle) : b;
    case HR_Client: return b;
    case HR_TopLeft: return square(b.Left, b.Top);
    case HR_TopRight: return square(b.Right, b.Top);
    case HR_BottomRight: return square(b.Right, b.Bottom);
    case HR_BottomLeft: return square(b.Left, b.Bottom);
    default: return {};
  }
}

// Without handles, the client area wins. With handles, the corners are tested first, bottom-right
// first, so it wins where the handles of a small object overlap.
THitResult TVXyObject::HitTest(QPoint Pos) const {
  if (!fSizeMarks && fShowBounds.Contains(Pos)) return HR_Client;
  for (THitResult corner : {HR_BottomRight, HR_TopLeft, HR_TopRight, HR_BottomLeft})
    if (HitRect(corner).Contains(Pos)) return corner;
  return fShowBounds.Contains(Pos) ? HR_Client : HR_None;
}

void TVXyObject::SetEditing(bool Value) {
  if (Value == FEditing) return;
  FEditing = Value;
  // Leaving edit mode also drops the sizing handles.
  if (!Value) fSizeMarks = false;
  MakeContent();
}

// Plain objects ignore resizing; TVGraphic overrides this.
void TVXyObject::IncSize(QPoint) {}

void TVXyObject::RedrawInView() {
  TLayoutView* view = View();
  if (!view) return;
  MakeContent();
  view->InvalidateArea(HitRect(HR_Full));
}

void TVXyObject::EraseFromView() {
  if (TLayoutView* view = View()) view->InvalidateArea(HitRect(HR_Full), this);
}

// Only the unscaled original bounds are written, so the stream does not depend on the zoom.
void TVXyObject::Store(TSWriter& writer) {
  inherited::Store(writer);
  writer.WriteInteger(fOriginalBounds.Left);
  writer.WriteInteger(fOriginalBounds.Top);
  writer.WriteInteger(fOriginalBounds.Right);
  writer.WriteInteger(fOriginalBounds.Bottom);
}

void TVXyObject::Load(TSReader& reader) {
  inherited::Load(reader);
  fOriginalBounds.Left = reader.ReadInteger();
  fOriginalBounds.Top = reader.ReadInteger();
  fOriginalBounds.Right = reader.ReadInteger();
  fOriginalBounds.Bottom = reader.ReadInteger();
}

// ---------------------------------------------------------------------------
// TVChannel

VELA_CLASS_IMPL(TVChannel, TVXyObject)

TVChannel::TVChannel(QPoint Aorigin, TVChannelcoll* AOwnerColl, uint16_t Achannel)
    : TVXyObject(Aorigin, AOwnerColl), FChannel(Achannel) {
  // Cells take their size from the view's Chansize, not from the factor, so 1 is enough.
  if (View()) AdjustRect(1);
}

void TVChannel::SetLevel(uint8_t Value) {
  if (Value == LastLevel) return;
  LastLevel = Value;
  DrawLevel();
}

// Comes from the view's active-channel set, not from FSelected, and SetSelected compares against
// this.
bool TVChannel::Selected() const {
  const TLayoutView* view = View();
  const TActiveColl* selection = view ? view->Activechans() : nullptr;
  return selection && selection->IsSelected(FChannel);
}

void TVChannel::SetSelected(bool Value) {
  if (Value == Selected()) return;
  FSelected = Value;
  DrawChannel();
}

void TVChannel::DrawChannel() {
  if (fIsVisible) MakeContent();
}

void TVChannel::DrawLevel() {
  TLayoutView* view = View();
  if (view && fIsVisible) view->DrawChannelLevel(*this);
}

// With the default 40x50, Right = Left + 39 and Bottom = Top + 49.
void TVChannel::CalcBounds(double) {
  const TLayoutView* view = View();
  const QSize size = view ? view->Chansize() : kDefaultChansize;
  fBounds.Right = fBounds.Left + size.width() - 1;
  fBounds.Bottom = fBounds.Top + size.height() - 1;
}

void TVChannel::MakeContent() {
  if (TLayoutView* view = View()) view->DrawChannelCell(*this);
}

void TVChannel::Store(TSWriter& writer) {
  inherited::Store(writer);
  writer.WriteWord(FChannel);
}

void TVChannel::Load(TSReader& reader) {
  inherited::Load(reader);
  FChannel = reader.ReadWord();
}

// ---------------------------------------------------------------------------
// TVGraphic

VELA_CLASS_IMPL(TVGraphic, TVXyObject)

TVGraphic::TVGraphic(QPoint Aorigin, TVChannelcoll* AOwnerColl, TVGrKind Kind)
    : TVXyObject(Aorigin, AOwnerColl), FKind(Kind) {
  // The view's cell background is used, forced fully opaque.
  if (const TLayoutView* view = View()) FBackColor = view->ChBackColor().rgb() | 0xFF000000u;
}

// An empty text shows "TEXT", and Store writes that text too.
QString TVGraphic::Text() const { return FText.isEmpty() ? QStringLiteral("TEXT") : FText; }

void TVGraphic::RecalcAtCurrentScale(double previousFontSize) {
  // The factor is the current shown size over the previous font size. For example, at scale 2 with
  // ShowFontSize -24 and previous -12, the factor is 2, and a new FFontSize of -16 then shows as
  // -32. A previous size of 0 falls back to the view's factor.
  const double factor = previousFontSize != 0 ? ShowFontSize / previousFontSize : SizeFactor();
  AdjustRect(factor);
}

void TVGraphic::SetKind(TVGrKind Value) {
  if (Value == FKind) return;
  if (!View()) {
    FKind = Value;
    return;
  }
  // Switching to text erases the old frame and recomputes the bounds from the font before the new
  // kind is drawn.
  if (Value == GK_Text) {
    EraseFromView();
    FKind = Value;
    RecalcAtCurrentScale(FFontSize);
  }
  FKind = Value;
  RedrawInView();
}

void TVGraphic::SetText(const QString& Value) {
  if (Value == FText) return;
  if (!View()) {
    FText = Value;
    return;
  }
  EraseFromView();
  FText = Value;
  RecalcAtCurrentScale(FFontSize);
  RedrawInView();
}

void TVGraphic::SetFontSize(int32_t Value) {
  // Only the magnitude is compared. With a view, the size is stored negative.
  if (std::abs(Value) == std::abs(FFontSize)) return;
  if (!View()) {
    FFontSize = Value;
    return;
  }
  EraseFromView();
  const int32_t previous = FFontSize;
  FFontSize = -std::abs(Value);
  RecalcAtCurrentScale(previous);
  RedrawInView();
}

void TVGraphic::SetFrontColor(uint32_t Value) {
  if (Value == FFrontColor) return;
  FFrontColor = Value;
  RedrawInView();
}

void TVGraphic::CopyFontProps(const QFont& Font) {
  int32_t height = Font.pixelSize();
  // A size given in points is resolved to pixels through QFontInfo only when a GUI application
  // exists.
  if (height <= 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) height = QFontInfo(Font).pixelSize();
  SetFontSize(-std::abs(height));
}

QFont TVGraphic::TextFont() const {
  const TLayoutView* view = View();
  QFont font = view ? view->GraphicFont() : QFont();
  // At least 1 pixel.
  font.setPixelSize(std::max(1, std::abs(ShowFontSize)));
  return font;
}

void TVGraphic::CalcBounds(double factor) {
  if (FKind != GK_Text) {
    // GSize is in sixteenths, so 320 at factor 1.5 spans 30 pixels.
    fBounds.Right = fBounds.Left + RoundHalfEven(factor * GSize.x() / 16);
    fBounds.Bottom = fBounds.Top + RoundHalfEven(factor * GSize.y() / 16);
    return;
  }
  ShowFontSize = RoundHalfEven(factor * FFontSize);
  int32_t width = 0;
  int32_t height = 0;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QFontMetrics metrics(TextFont());
    width = metrics.horizontalAdvance(Text());
    height = metrics.height();
  } else {
    // No fonts without a GUI application: an estimate of the extent.
    height = std::abs(ShowFontSize);
    width = static_cast<int32_t>(Text().size()) * height / 2;
  }
  fBounds.Right = fBounds.Left + width;
  fBounds.Bottom = fBounds.Top + height;
}

void TVGraphic::IncSize(QPoint Value) {
  const double factor = SizeFactor();
  // Converts a pixel change to sixteenths at the current scale. Each side stays at least 32, which
  // is two unscaled pixels.
  GSize.rx() = std::max(32, GSize.x() + RoundHalfEven(Value.x() * 16 / factor));
  GSize.ry() = std::max(32, GSize.y() + RoundHalfEven(Value.y() * 16 / factor));
  AdjustBounds(factor);
}

void TVGraphic::Store(TSWriter& writer) {
  inherited::Store(writer);
  writer.WriteInteger(GSize.x());
  writer.WriteInteger(GSize.y());
  writer.WriteString(Text());
  writer.WriteByte(FKind);
  writer.WriteDWord(FFrontColor);
  writer.WriteDWord(FBackColor);
  // Only the low byte of UserChar is written.
  writer.WriteByte(static_cast<uint8_t>(UserChar.unicode() & 0xFF));
  writer.WriteInteger(FFontSize);
  writer.WriteInteger(Flags);
}

void TVGraphic::Load(TSReader& reader) {
  inherited::Load(reader);
  GSize.rx() = reader.ReadInteger();
  GSize.ry() = reader.ReadInteger();
  FText = reader.ReadString();
  const uint8_t kind = reader.ReadByte();
  // Kinds above GK_UserChar are rejected before the cast.
  if (kind > GK_UserChar) throw EStreamReadError("unknown kind of graphic");
  FKind = static_cast<TVGrKind>(kind);
  FFrontColor = reader.ReadDWord();
  FBackColor = reader.ReadDWord();
  UserChar = QChar(reader.ReadByte());
  FFontSize = reader.ReadInteger();
  // The shown size starts unscaled until the bounds are recalculated.
  ShowFontSize = FFontSize;
  Flags = reader.ReadInteger();
}

}  // namespace vela
