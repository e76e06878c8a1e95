// TChannelview: construction, properties, layouts, scrolling and the
// notifications the view answers.
#include "channels/ChannelView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "framework/SConstants.h"

namespace vela {

namespace {
// Raises a view's update counter for a scope.
struct TUpdatingScope {
  // Increments the view's update counter on entry and decrements it on exit, even on an early
  // return. Any ReCreateLauyout reached from inside the scope sees UpDating above 0 and returns at
  // once instead of recursing.
  explicit TUpdatingScope(int32_t& c) : count(c) { ++count; }
  ~TUpdatingScope() { --count; }
  int32_t& count;
};

// Yields null for a null sender or for one that is not a TActiveColl. Handlers can then compare
// the result with fActiveChans directly.
TActiveColl* AsActiveColl(TSobject* Obj) {
  return Obj && Obj->InheritsFrom(TActiveColl::StaticClass()) ? static_cast<TActiveColl*>(Obj) : nullptr;
}
}  // namespace

TChannelview::TChannelview(QWidget* aParentChanFrame, QWidget* AOwner, const QRect& Abounds, TActiveColl* AActivecoll,
                           QScrollBar* AVScrollbar, QScrollBar* aHScrollbar, uint16_t AMaxChan)
    : QWidget(AOwner), fParentChanFrame(aParentChanFrame) {
  setObjectName(QStringLiteral("ChannelDisplay"));
  // Everything comes from the bitmap: no background is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // The frame's status line follows the pointer.
  setMouseTracking(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  FMaxChan = AMaxChan;
  // A null AActivecoll makes the view create its own collection for FMaxChan channels.
  // fActiveCollIsMine tells the destructor and SetActivechans to free it, so fActiveChans is never
  // null after construction.
  if (AActivecoll) {
    fActiveChans = AActivecoll;
  } else {
    fActiveChans = SNew<TActiveColl>(FMaxChan);
    fActiveCollIsMine = true;
  }
  HookCollection();
  fVScrollbar = AVScrollbar;
  fHScrollbar = aHScrollbar;
  // Each bar's handler changes only its own axis of FDelta. SetDelta sets the bars back with their
  // signals blocked, so this does not loop.
  if (fVScrollbar)
    connect(fVScrollbar, &QScrollBar::valueChanged, this, [this](int v) { SetDelta(QPoint(FDelta.x(), v)); });
  if (fHScrollbar)
    connect(fHScrollbar, &QScrollBar::valueChanged, this, [this](int v) { SetDelta(QPoint(v, FDelta.y())); });
  FChanSize = QSize(40, 50);
  setGeometry(Abounds);
  FChannels = SNew<TVChannelcoll>(1024, 256, false, true);
  FChannels->SetOwnerview(this);
  fVisibleChannels = SNew<TVChannelcoll>(1024, 256, false, false);
  if (TViewcollection* views = TheViewCollection())
    views->InsertView(this, {VM_ActiveChanChanged, VM_LevelsChanged, VM_SelChanged, VM_SelChangedUnfocused,
                             VM_CollFocused, VM_ViewReserved});
  SetGraphSize();
  // Without a parent, ReCreateLauyout does nothing. The default cell size then comes later, from
  // changeEvent on ParentChange.
  if (parentWidget()) ApplyDefaultCellSize();
}

// fDestroying is set first so that notifications, announcements, resizes, font changes and layout
// rebuilds arriving during teardown return early.
TChannelview::~TChannelview() {
  fDestroying = true;
  SelGrCallback = nullptr;
  if (TViewcollection* views = TheViewCollection()) views->RemoveView(this);
  // A mouse trap still holding the grab is released before the view goes away.
  if (fInMousetrap) {
    fInMousetrap = false;
    releaseMouse();
  }
  LeaveEdLayMode(false);
  UnhookCollection();
  FreeObj(FChannels);
  FChannels = nullptr;
  FreeObj(fVisibleChannels);
  fVisibleChannels = nullptr;
  // The user layout is detached from the view before it is freed, so that it no longer refers to
  // this view.
  if (FUserChannels) FUserChannels->SetOwnerview(nullptr);
  FreeObj(FUserChannels);
  FUserChannels = nullptr;
  if (fActiveCollIsMine) {
    // Freed quietly: nobody hears of a collection that goes with its view.
    fActiveChans->IsTemporary = true;
    FreeObj(fActiveChans);
  }
  fActiveChans = nullptr;
}

// ---------------------------------------------------------------------------
// The selection collection

void TChannelview::HookCollection() {
  // Sets the collection's selection callback to AnnounceSelection. It records the current active
  // channel, so the first announcement reports a changed active channel only when one really
  // changed.
  if (!fActiveChans) return;
  fActiveChans->SetOnSelChanged([this](TSobject*) { AnnounceSelection(); });
  fHookedCollection = true;
  fAnnouncedActive = fActiveChans->ActiveChan();
}

void TChannelview::UnhookCollection() {
  // Clears the callback only when this view set it.
  if (fActiveChans && fHookedCollection) fActiveChans->SetOnSelChanged(nullptr);
  fHookedCollection = false;
}

// Unhooks first, so that freeing the view's own collection calls nothing back into the view. A
// null Value makes a fresh owned collection rather than leaving fActiveChans null.
void TChannelview::SetActivechans(TActiveColl* Value) {
  if (Value == fActiveChans) return;
  UnhookCollection();
  if (fActiveCollIsMine) {
    fActiveChans->IsTemporary = true;
    FreeObj(fActiveChans);
  }
  fActiveCollIsMine = Value == nullptr;
  fActiveChans = Value ? Value : SNew<TActiveColl>(FMaxChan);
  HookCollection();
  Updateall();
}

// The message is chosen by comparing the active channel with the last one announced. For example,
// if 5 was announced and 7 is now active, the message is VM_ActiveChanChanged; if 5 is still
// active, it is VM_SelChanged.
void TChannelview::AnnounceSelection() {
  if (fDestroying || !fActiveChans) return;
  TViewcollection* views = TheViewCollection();
  const uint16_t active = fActiveChans->ActiveChan();
  const bool activeChanged = active != fAnnouncedActive;
  fAnnouncedActive = active;
  if (!views) {
    // No registry: the view still shows its own selection.
    SelectionChanged(fActiveChans, true);
    return;
  }
  views->Sendtoall(activeChanged ? VM_ActiveChanChanged : VM_SelChanged, fActiveChans, 0, 0);
}

void TChannelview::ChanCommand(uint16_t Command, int32_t Value) {
  // Does nothing without a collection; the collection receives the command as an object message.
  if (fActiveChans) DispatchObjectMessage(fActiveChans, VM_ChanCommand, Value, Command, VC_CommandKind);
}

// ---------------------------------------------------------------------------
// Channels and levels

void TChannelview::SetMaxChan(uint16_t Value) {
  // Width fits five digits from channel 1000 on, otherwise three, plus 4 pixels; for example, 512
  // channels give the width of "888" + 4. A changed width drops the level strips, which are as
  // wide as a cell. Zero leaves the width alone, but the layout is always rebuilt for the new
  // count.
  FMaxChan = Value;
  if (fActiveChans) fActiveChans->SetMaxChan(Value);
  if (Value != 0) {
    const int width = TextWidth(Value >= 1000 ? QStringLiteral("88888") : QStringLiteral("888")) + 4;
    if (width != FChanSize.width()) {
      FChanSize.setWidth(width);
      ForgetLevelStrips();
    }
  }
  ReCreateLauyout(true, true);
}

// FField only refers to the caller's buffer, so the caller keeps it alive while it is set.
void TChannelview::SetField(std::span<uint8_t> Value) {
  FField = Value;
  if (fActiveChans) fActiveChans->SetField(Value);
}

// The view keeps a copy for GetDisplayLevel before the original is moved into the collection.
void TChannelview::SetOnGetLevel(TOnGetLevel Value) {
  FOnGetLevel = Value;
  if (fActiveChans) fActiveChans->SetOnGetLevel(std::move(Value));
}

const TOnSetLevel& TChannelview::OnSetLevel() const {
  // A static empty callback keeps the returned reference valid when there is no collection.
  static const TOnSetLevel none;
  return fActiveChans ? fActiveChans->OnSetLevel() : none;
}

void TChannelview::SetOnSetLevel(TOnSetLevel Value) {
  if (fActiveChans) fActiveChans->SetOnSetLevel(std::move(Value));
}

// Precedence is the display callback, then the level callback, then the buffer. Channels are
// 1-based: channel 1 reads FField[0]. Channel 0, or a channel above MaxChan or above the buffer
// size, shows 0.
uint8_t TChannelview::GetDisplayLevel(uint16_t Channel) const {
  if (FOnGetDisplayLevel) return FOnGetDisplayLevel(Channel);
  if (FOnGetLevel) return FOnGetLevel(Channel);
  if (FField.data() && Channel >= 1 && Channel <= FMaxChan && Channel <= FField.size()) return FField[Channel - 1];
  return 0;
}

// ---------------------------------------------------------------------------
// Look

const TChannelview::TTextMetrics& TChannelview::Metrics() const {
  // Measured lazily with the current font and dropped by ForgetLevelStrips, so the next call
  // measures again.
  if (!fMetrics) {
    const QFontMetrics metrics(font());
    fMetrics = TTextMetrics{metrics.height(), metrics.ascent(), metrics.horizontalAdvance(QStringLiteral("100"))};
  }
  return *fMetrics;
}

int TChannelview::TextWidth(const QString& Text) const { return QFontMetrics(font()).horizontalAdvance(Text); }

// For example, a 14-pixel text line gives a 30-pixel cell without the graph and 58 with it.
int TChannelview::DefaultCellHeight() const { return 2 * TextHeight() + 2 + (FShowGraph ? 2 * TextHeight() : 0); }

// Strips and metrics are forgotten first, so DefaultCellHeight measures with the current font.
void TChannelview::ApplyDefaultCellSize() {
  ForgetLevelStrips();
  FChanSize.setHeight(DefaultCellHeight());
  if (FMaxChan != 0)
    FChanSize.setWidth(TextWidth(FMaxChan >= 1000 ? QStringLiteral("88888") : QStringLiteral("888")) + 4);
  ClearBitmap();
  ReCreateLauyout(true, true);
}

void TChannelview::SetChanformat(TChanFormat Value) {
  if (Value == fChanformat) return;
  fChanformat = Value;
  ForgetLevelStrips();
  Updateall();
}

// Only the height follows the graph. When the height comes out unchanged, the cells just redraw;
// otherwise SetChansize re-flows them.
void TChannelview::SetShowGraph(bool Value) {
  if (Value == FShowGraph) return;
  FShowGraph = Value;
  const QSize size(FChanSize.width(), DefaultCellHeight());
  if (size != FChanSize)
    SetChansize(size);
  else
    Updateall();
}

void TChannelview::SetChansize(QSize Value) {
  // A zero size is accepted. The cells re-flow without a rebuild, so the same set of cells stays.
  if (Value.width() < 0 || Value.height() < 0 || Value == FChanSize) return;
  FChanSize = Value;
  ForgetLevelStrips();
  ReCreateLauyout(false, true);
}

void TChannelview::SetChanSpacing(int32_t Value) {
  if (Value < 0 || Value == fChanSpacing) return;
  fChanSpacing = Value;
  ReCreateLauyout(false, true);
}

// For example, 3.0 becomes 2.0 and 0.1 becomes 0.5.
void TChannelview::SetZoomFactor(float Value) { FZoomFactor = std::clamp(Value, 0.5f, 2.0f); }

void TChannelview::SetChBackColor(const QColor& Value) {
  fChBackColor = Value;
  ForgetLevelStrips();
  Updateall();
}

void TChannelview::SetChLevelBk(const QColor& Value) {
  FChLevelBk = Value;
  ForgetLevelStrips();
  Updateall();
}

void TChannelview::SetChFramecolor(const QColor& Value) {
  FChFramecolor = Value;
  Updateall();
}

void TChannelview::SetChSelectedBK(const QColor& Value) {
  FChSelectedBK = Value;
  Updateall();
}

// These hooks give one fixed colour for every channel; descendants override them for per-channel
// colours.
QColor TChannelview::GetNameColor(uint16_t) const { return FChNameColor; }
QColor TChannelview::GetNameBackColor(uint16_t) const { return FChNameBk; }
QColor TChannelview::GetLevelColor(const TVChannel&) const { return FChLevelColor; }

// ---------------------------------------------------------------------------
// Layouts

TVChannelcoll* TChannelview::CurrentChannels() const { return FLayoutId > 0 ? FUserChannels : FChannels; }

// The offset and both bars go to 0 before the rebuild, with signals blocked, so the bars' handlers
// do not redraw the old layout at a new offset. The rebuild always runs, but OnLayotChanged fires
// only for a changed id.
void TChannelview::SetLayoutId(int16_t Value) {
  const bool changed = Value != FLayoutId;
  FLayoutId = Value;
  if (fHScrollbar) fHScrollbar->setVisible(UserLayout());
  // Back to the start first, so that the layout is drawn once, there.
  FDelta = QPoint(0, 0);
  for (QScrollBar* bar : {fVScrollbar.data(), fHScrollbar.data()})
    if (bar) {
      const QSignalBlocker block(bar);
      bar->setValue(0);
    }
  ReCreateLauyout(true, true);
  if (changed && OnLayotChanged) OnLayotChanged(this);
}

// Turning the option off leaves only the packed layout; any other layout stays as it is.
void TChannelview::SetShowPacked(bool Value) {
  if (Value)
    SetLayoutId(LI_Packed);
  else if (ShowPacked())
    SetLayoutId(LI_AllChannels);
}

void TChannelview::SetShowSelectedOnly(bool Value) {
  if (Value)
    SetLayoutId(LI_SelectedOnly);
  else if (ShowSelectedOnly())
    SetLayoutId(LI_AllChannels);
}

// The old layout is announced as going, detached and freed before the new one takes this view as
// owner and the current size factor. Only a user layout that is being shown causes a rebuild.
void TChannelview::SetUserChannels(TVChannelcoll* Value) {
  if (Value == FUserChannels) return;
  if (FUserChannels) {
    LayoutGoing(FUserChannels);
    FUserChannels->SetOwnerview(nullptr);
    FreeObj(FUserChannels);
  }
  FUserChannels = Value;
  if (FUserChannels) {
    FUserChannels->SetOwnerview(this);
    FUserChannels->SetZoomSizes(SizeFactor());
  }
  if (UserLayout()) ReCreateLauyout(true, true);
}

void TChannelview::SetOnChannelInPacked(TOnChannelInPacked Value) {
  FOnChannelInPacked = std::move(Value);
  if (ShowPacked()) ReCreateLauyout(true, true);
}

// Extra EndUpdate calls keep the counter at 0 and still rebuild.
void TChannelview::EndUpdate() {
  if (UpDating > 0) --UpDating;
  if (UpDating == 0) ReCreateLauyout(true, true);
}

// Places channels 1..MaxChan left to right without spacing. A new row starts once the next cell
// would cross the right edge. With width 130 and cells 40 wide, cells go to x 0, 40 and 80, then
// 120 + 40 > 130 wraps. Each row holds at least one cell.
void TChannelview::BuildLayout() {
  const int w = FChanSize.width();
  const int h = FChanSize.height();
  int x = 0;
  int y = 0;
  for (int i = 1; i <= FMaxChan; ++i) {
    const auto c = static_cast<uint16_t>(i);
    bool shown = true;
    // Selected-only shows the selected channels. Packed without a callback, and every other id,
    // shows all channels.
    if (FLayoutId == LI_SelectedOnly) {
      shown = fActiveChans->IsSelected(c);
    } else if (FLayoutId == LI_Packed && FOnChannelInPacked) {
      shown = fActiveChans->IsSelected(c) || FOnChannelInPacked(c) || GetDisplayLevel(c) != 0;
    }
    if (!shown) continue;
    FChannels->InsertChannel(c, QPoint(x, y));
    x += w;
    if (x + w > width()) {
      x = 0;
      y += h;
    }
  }
}

// Spacing s goes before the first cell and between cells: with s = 2 and w = 40, cells go to x 2,
// 44 and 86. The original bounds are stored at 16 times the pixel position, and AdjustRect then
// applies the size factor.
void TChannelview::ReflowAutomatic() {
  const int s = fChanSpacing;
  const int w = FChanSize.width();
  const int h = FChanSize.height();
  int x = s;
  int y = s;
  const double factor = SizeFactor();
  // Row by row in the order the cells stand: the sort order is kept.
  for (int i = 0; i < FChannels->Count(); ++i) {
    TVXyObject* obj = FChannels->Object(i);
    obj->SetBoundsXY(QPoint(x, y));
    obj->SetOriginalBounds(TLayRect{x * 16, y * 16, 0, 0});
    obj->AdjustRect(factor);
    x += w + s;
    if (x + w > width()) {
      x = s;
      y += h + s;
    }
  }
}

// The layout's graphic objects are adjusted first, then the cells, all with the same size factor.
void TChannelview::AdjustAllObjects() {
  TVChannelcoll* layout = CurrentChannels();
  if (!layout) return;
  const double factor = SizeFactor();
  auto adjust = [factor](TVChannelcoll* coll) {
    for (int i = 0; coll && i < coll->Count(); ++i) coll->Object(i)->AdjustRect(factor);
  };
  adjust(layout->GRObjects());
  adjust(layout);
}

// Returns at once while updates are open, during teardown or without a parent. LI_KeepCells leaves
// FChannels untouched; a user layout empties FChannels and builds nothing there. The scroll ranges
// are computed after the scope closes, from the new bounds.
void TChannelview::ReCreateLauyout(bool Rebuild, bool DoPainting) {
  if (UpDating > 0 || fDestroying || !parentWidget()) return;
  {
    TUpdatingScope updating(UpDating);
    if (Rebuild) {
      if (FLayoutId != LI_KeepCells) {
        FChannels->RemoveAll();
        if (!UserLayout()) BuildLayout();
      }
    } else if (!UserLayout()) {
      ReflowAutomatic();
    }
    if (DoPainting) {
      AdjustAllObjects();
      Updateall();
    }
  }
  UpdateScrollParams();
}

// ---------------------------------------------------------------------------
// Scrolling

void TChannelview::ApplyScrollParams(QScrollBar* Bar, const TScrollParams& P, int Value) {
  // The bar's range is one of offsets, so its maximum is Max - Page but never below Min: Min 0,
  // Max 301 and Page 250 give 0..51. Signals are blocked, so setting the bar does not call
  // SetDelta.
  if (!Bar) return;
  const QSignalBlocker block(Bar);
  Bar->setRange(P.Min, std::max(P.Min, P.Max - P.Page));
  Bar->setSingleStep(std::max(1, P.Small));
  Bar->setPageStep(std::max(1, P.Page));
  Bar->setValue(Value);
}

void TChannelview::UpdateScrollParams() {
  TVChannelcoll* layout = CurrentChannels();
  const bool user = UserLayout();
  // When there is no layout, or it reports no bounds, both ranges fall back to the defaults 0..1
  // with no page.
  if (layout && layout->UpdateBounds()) {
    const int s = fChanSpacing;
    const int h = FChanSize.height() + s;
    // A user layout may scroll until its topmost object sits just below the view. An automatic
    // layout stops one spacing above its top cell.
    fVScroll.Min = user ? layout->MinVertical() - height() : layout->MinVertical() - s;
    // The row below the lowest cell: a cell's bottom is its last pixel row,
    // and the last row must fit into the page when the control holds whole
    // rows.
    fVScroll.Max = layout->MaxVertical() + 1;
    fVScroll.Small = std::max(1, h);
    // The page holds whole rows: a height of 230 with 52-pixel rows gives 4 rows, or 208. The next
    // line keeps the page within the range.
    fVScroll.Page = h > 0 ? h * (height() / h) : 0;
    fVScroll.Page = std::clamp(fVScroll.Page, 0, std::max(0, fVScroll.Max - fVScroll.Min));
    if (user) {
      // The horizontal range, for user layouts only, follows the same rules with whole columns of
      // cell width plus spacing.
      const int small = std::max(1, FChanSize.width() + s);
      fHScroll.Min = layout->MinHorisontal() - width();
      fHScroll.Max = layout->MaxHorisontal() + s;
      fHScroll.Small = small;
      fHScroll.Page = std::clamp(small * (width() / small), 0, std::max(0, fHScroll.Max - fHScroll.Min));
    } else {
      fHScroll = TScrollParams{};
    }
  } else {
    fVScroll = TScrollParams{};
    fHScroll = TScrollParams{};
  }
  QPoint delta = FDelta;
  // Only the vertical offset is held below its maximum; an empty layout puts the view back at 0,
  // 0.
  delta.setY(std::min(delta.y(), std::max(fVScroll.Min, fVScroll.Max - fVScroll.Page)));
  if (!layout || layout->Count() == 0) delta = QPoint(0, 0);
  ApplyScrollParams(fVScrollbar, fVScroll, delta.y());
  ApplyScrollParams(fHScrollbar, fHScroll, delta.x());
  // SetDelta runs only when clamping moved the offset; the bars already show the clamped value.
  if (delta != FDelta) SetDelta(delta);
}

// Only the upper bound of y is applied here. ScrollToTop, ScrollVertBy and ScrollHorzBy clamp the
// lower bound themselves, or leave it to the bar's range.
void TChannelview::SetDelta(QPoint Value) {
  Value.setY(std::min(Value.y(), std::max(fVScroll.Min, fVScroll.Max - fVScroll.Page)));
  if (Value == FDelta) return;
  FDelta = Value;
  // The bars are set with signals blocked, since their handlers would call SetDelta again.
  for (auto [bar, v] : {std::pair{fVScrollbar.data(), Value.y()}, std::pair{fHScrollbar.data(), Value.x()}})
    if (bar && bar->value() != v) {
      const QSignalBlocker block(bar);
      bar->setValue(v);
    }
  AdjustAllObjects();
  Updateall();
}

// With a bar, the bar clamps to its range and its handler calls SetDelta. Without one, the same
// range is applied here.
void TChannelview::ScrollVertBy(int Amount) {
  if (Amount == 0) return;
  if (fVScrollbar) {
    fVScrollbar->setValue(fVScrollbar->value() + Amount);
    return;
  }
  const int top = std::clamp(FDelta.y() + Amount, fVScroll.Min, std::max(fVScroll.Min, fVScroll.Max - fVScroll.Page));
  SetDelta(QPoint(FDelta.x(), top));
}

void TChannelview::ScrollHorzBy(int Amount) {
  if (Amount == 0) return;
  if (fHScrollbar) {
    fHScrollbar->setValue(fHScrollbar->value() + Amount);
    return;
  }
  const int left = std::clamp(FDelta.x() + Amount, fHScroll.Min, std::max(fHScroll.Min, fHScroll.Max - fHScroll.Page));
  SetDelta(QPoint(left, FDelta.y()));
}

// Clamped before reaching the bar as well, so the same top results with or without a bar.
void TChannelview::ScrollToTop(int Top) {
  const int top = std::clamp(Top, fVScroll.Min, std::max(fVScroll.Min, fVScroll.Max - fVScroll.Page));
  if (fVScrollbar) {
    fVScrollbar->setValue(top);
    return;
  }
  SetDelta(QPoint(FDelta.x(), top));
}

// ---------------------------------------------------------------------------
// Queries

uint16_t TChannelview::ChanAtPos(int X, int Y, bool Nearest) const {
  // The client point plus FDelta gives layout coordinates: a click at y 10 with offset 100 asks
  // for the object at 110. An object that is not a channel cell gives 0.
  const TVChannelcoll* layout = CurrentChannels();
  if (!layout) return 0;
  const TVXyObject* obj = layout->XYAtPos(X + FDelta.x(), Y + FDelta.y(), Nearest);
  if (!obj || !obj->InheritsFrom(TVChannel::StaticClass())) return 0;
  return static_cast<const TVChannel*>(obj)->Channel();
}

// Works in layout order, not channel order. If cells 40 and then 12 are visible, Amin is 40 and
// Amax is 12; the last line then sets Amin to 12 as well.
void TChannelview::GetMinMaxVisible(uint16_t& Amin, uint16_t& Amax) const {
  Amin = 0;
  Amax = 0;
  const TVChannelcoll* layout = CurrentChannels();
  if (UpDating > 0 || !layout) return;
  bool first = true;
  for (int i = 0; i < layout->Count(); ++i) {
    const TVXyObject* obj = layout->Object(i);
    if (!obj->IsVisible() || !obj->InheritsFrom(TVChannel::StaticClass())) continue;
    const uint16_t c = static_cast<const TVChannel*>(obj)->Channel();
    if (first) Amin = c;
    first = false;
    Amax = c;
  }
  if (Amax < Amin) Amin = Amax;
}

// ---------------------------------------------------------------------------
// Notifications

void TChannelview::ViewNotify(TViewNotify& Notification) {
  if (fDestroying) return;
  switch (Notification.Msg) {
    case VM_LevelsChanged:
      // Only the level parts are drawn again, and only the changed area is invalidated.
      PaintLevels();
      Updatedirty();
      break;
    case VM_ActiveChanChanged: {
      TActiveColl* coll = AsActiveColl(Notification.Sender);
      SelectionChanged(coll, true);
      // Active-channel news from another collection only updates the selection. Scrolling happens
      // for this view's own collection, and only while the view is shown.
      if (!isVisible() || coll != fActiveChans || !CurrentChannels()) break;
      const uint16_t active = fActiveChans->ActiveChan();
      const TVNumSortColl* index = CurrentChannels()->NumSort();
      const auto* cell = index ? static_cast<const TVChannel*>(index->Find(&active)) : nullptr;
      const int h = FChanSize.height();
      // The active channel's cell, when it is out of sight, comes to about
      // the middle; the cells were drawn anew already.
      if (cell && !cell->IsVisible() && h > 0) ScrollToTop(cell->Bounds1().Top - h * ((height() / 2) / h));
      break;
    }
    case VM_SelChanged: SelectionChanged(AsActiveColl(Notification.Sender), true); break;
    case VM_SelChangedUnfocused: SelectionChanged(AsActiveColl(Notification.Sender), false); break;
    case VM_MouseTrapMove:
      DoMouseTrapMove(static_cast<int8_t>(Notification.P1), static_cast<int8_t>(Notification.P2));
      break;
    default: break;
  }
}

// Layouts that depend on the selection are rebuilt; the others just redraw. A change of focus adds
// one redraw, but only when nothing was redrawn yet and the collection has items.
void TChannelview::SelectionChanged(TActiveColl* C, bool Focused) {
  bool redrawn = false;
  if (isVisible() && C && C == fActiveChans) {
    if (FLayoutId == LI_Packed || FLayoutId == LI_SelectedOnly || FLayoutId == LI_AllRebuildOnSel)
      ReCreateLauyout(true, true);
    else
      Updateall();
    redrawn = true;
  }
  // Unfocused news for this collection, or any news for another collection, clears the focus flag.
  const bool focused = C && C == fActiveChans && Focused;
  if (focused != FIamFocusedColl) {
    FIamFocusedColl = focused;
    if (!redrawn && fActiveChans && fActiveChans->Count() > 0) Updateall();
  }
}

void TChannelview::DoMouseTrapMove(int8_t, int8_t MinusDy) {
  // Up raises, down lowers the levels of the selected channels.
  if (MinusDy != 0) ChanCommand(1046, MinusDy);
}

// ---------------------------------------------------------------------------
// Widget events

void TChannelview::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  SetGraphSize();
  // The bitmap follows the new size even while updates are open; only the reflow is skipped then.
  if (fDestroying || !parentWidget() || UpDating > 0) return;
  // The row that was at the top stays at the top.
  const TVChannelcoll* layout = CurrentChannels();
  const TVXyObject* first = nullptr;
  // Remembers the first cell in layout order whose top is at or below the offset. After the
  // reflow, the offset puts that cell one spacing below the top.
  for (int i = 0; layout && i < layout->Count() && !first; ++i)
    if (layout->Object(i)->Bounds1().Top >= FDelta.y()) first = layout->Object(i);
  ReCreateLauyout(false, false);
  const int top = first ? first->Bounds1().Top - fChanSpacing : fChanSpacing;
  const int clamped = std::clamp(top, fVScroll.Min, std::max(fVScroll.Min, fVScroll.Max - fVScroll.Page));
  // An empty layout goes back to offset 0.
  FDelta.setY(layout && layout->Count() > 0 ? clamped : 0);
  if (fVScrollbar) {
    const QSignalBlocker block(fVScrollbar);
    fVScrollbar->setValue(FDelta.y());
  }
  AdjustAllObjects();
  Updateall();
}

void TChannelview::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  SetGraphSize();  // its screen may have another device pixel ratio than when it was made
  Updateall();
}

void TChannelview::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // A new parent matters because ReCreateLauyout does nothing without one. A new font needs new
  // metrics, which ApplyDefaultCellSize measures again.
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::ParentChange) {
    if (parentWidget() && !fDestroying) ApplyDefaultCellSize();
  }
}

}  // namespace vela
