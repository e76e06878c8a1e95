#pragma once
// TChannelview: the channel view control. It shows the DMX channels
// 1 .. MaxChan as a grid of small cells (the channel's name on top, its level
// at the bottom, optionally a bar graph), drawn into an off-screen QImage
// that painting copies to the screen. The operator selects channels with the
// mouse, scrolls and zooms with wheel and keys, drags the selection to other
// controls and changes the levels of the selected channels by dragging with
// the right button held (the mouse trap). Which channels are selected, and
// their levels, live in a selection collection (TActiveColl); the view only
// draws and forwards.
//
// The view lays its cells out itself (all channels, packed, selected only)
// or shows a user layout, whose layout-edit operations come from
// TLayoutView.
//
// The implementation is split by role: ChannelView.cpp (construction,
// properties, layouts, scrolling, notifications), ChannelView_draw.cpp (the
// cells and their level parts), ChannelView_input.cpp (mouse, wheel, keys,
// mouse trap, dragging).
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "channels/ChanColl.h"
#include "channels/DevLayout.h"
#include "channels/LayoutView.h"
#include "channels/SViews.h"

namespace vela {

class TSDrag;

// Whether the packed layout shows a channel.
using TOnChannelInPacked = std::function<bool(uint16_t Channel)>;

// Layout ids of a view: above 0 a user layout; the automatic ones below.
enum : int16_t {
  LI_AllChannels = 0,
  LI_Packed = -1,
  LI_SelectedOnly = -2,
  // All channels, rebuilt on every selection change.
  LI_AllRebuildOnSel = -3,
  // Keep the cells there are.
  LI_KeepCells = -5,
};

class TChannelview : public QWidget, public TLayoutView, public TViewReceiver {
  Q_OBJECT

 public:
  // A view for the frame aParentChanFrame, child of AOwner at Abounds, with
  // the selection collection AActivecoll (null: the view makes its own for
  // AMaxChan channels and frees it), scrolled by the two bars (either may
  // be null). The view registers with the view collection for the
  // notifications it answers.
  TChannelview(QWidget* aParentChanFrame, QWidget* AOwner, const QRect& Abounds, TActiveColl* AActivecoll,
               QScrollBar* AVScrollbar, QScrollBar* aHScrollbar, uint16_t AMaxChan);
  ~TChannelview() override;

  QWidget* ParentChanFrame() const { return fParentChanFrame; }

  // ---- the selection collection
  TActiveColl* Activechans() const override { return fActiveChans; }
  // Takes another collection (not owned); the view's own one is freed.
  void SetActivechans(TActiveColl* Value);
  bool ActiveCollIsMine() const { return fActiveCollIsMine; }

  // ---- channels and levels
  uint16_t MaxChan() const { return FMaxChan; }
  // Also sizes the selection collection; a non-zero count sets the cell
  // width to fit the widest channel name.
  void SetMaxChan(uint16_t Value);
  // The level buffer read when no level event is assigned (not owned).
  std::span<uint8_t> Field() const { return FField; }
  void SetField(std::span<uint8_t> Value);
  const TOnGetLevel& OnGetLevel() const { return FOnGetLevel; }
  // Also the selection collection's level source.
  void SetOnGetLevel(TOnGetLevel Value);
  const TOnSetLevel& OnSetLevel() const;
  // The selection collection's level sink.
  void SetOnSetLevel(TOnSetLevel Value);
  const TOnGetLevel& OnGetDisplayLevel() const { return FOnGetDisplayLevel; }
  // Takes precedence over OnGetLevel for what the cells show.
  void SetOnGetDisplayLevel(TOnGetLevel Value) { FOnGetDisplayLevel = std::move(Value); }
  // The level a cell shows: OnGetDisplayLevel, else OnGetLevel, else the
  // Field buffer (0 outside 1..MaxChan), else 0.
  uint8_t GetDisplayLevel(uint16_t Channel) const;

  // ---- look
  TChanFormat Chanformat() const { return fChanformat; }
  void SetChanformat(TChanFormat Value);
  bool ShowGraph() const { return FShowGraph; }
  // A bar graph in each cell: the default cell height grows by two lines.
  void SetShowGraph(bool Value);
  QSize Chansize() const override { return FChanSize; }
  // Negative or unchanged sizes are ignored; otherwise everything is drawn
  // again and the cells re-flow.
  virtual void SetChansize(QSize Value);
  int32_t ChanSpacing() const { return fChanSpacing; }
  void SetChanSpacing(int32_t Value);
  float ZoomFactor() const { return FZoomFactor; }
  // Kept within 0.5 .. 2.0.
  void SetZoomFactor(float Value);
  QColor ChBackColor() const override { return fChBackColor; }
  void SetChBackColor(const QColor& Value);
  QColor ChLevelBk() const { return FChLevelBk; }
  void SetChLevelBk(const QColor& Value);
  QColor ChFramecolor() const { return FChFramecolor; }
  void SetChFramecolor(const QColor& Value);
  QColor ChSelectedBK() const { return FChSelectedBK; }
  void SetChSelectedBK(const QColor& Value);
  // Stored, not used for drawing.
  QColor ChSelectedColor() const { return FChSelectedColor; }
  void SetChSelectedColor(const QColor& Value) { FChSelectedColor = Value; }
  QColor ChNameColor() const { return FChNameColor; }
  QColor ChNameBk() const { return FChNameBk; }
  QColor ChLevelColor() const { return FChLevelColor; }
  // Per-channel colours a descendant may give.
  virtual QColor GetNameColor(uint16_t Channel) const;
  virtual QColor GetNameBackColor(uint16_t Channel) const;
  virtual QColor GetLevelColor(const TVChannel& Cell) const;

  // ---- layouts
  int16_t LayoutId() const { return FLayoutId; }
  // Shows the horizontal bar only for a user layout, rebuilds and repaints,
  // tells OnLayotChanged when the id changed and scrolls to the start.
  virtual void SetLayoutId(int16_t Value);
  bool ShowPacked() const { return FLayoutId == LI_Packed; }
  void SetShowPacked(bool Value);
  bool ShowSelectedOnly() const { return FLayoutId == LI_SelectedOnly; }
  void SetShowSelectedOnly(bool Value);
  bool UserLayout() const { return FLayoutId > 0; }
  bool IsLayoutPacked() const { return FLayoutId < 0; }
  // The user layout (owned; assigning frees the previous one).
  TVChannelcoll* UserChannels() const { return FUserChannels; }
  void SetUserChannels(TVChannelcoll* Value);
  // The cells of the automatic layout.
  TVChannelcoll* Channels() const { return FChannels; }
  TVChannelcoll* CurrentChannels() const override;
  const TOnChannelInPacked& OnChannelInPacked() const { return FOnChannelInPacked; }
  void SetOnChannelInPacked(TOnChannelInPacked Value);
  // Told when the layout id changes.
  std::function<void(TChannelview* Sender)> OnLayotChanged;
  bool Linked() const { return FLinked; }
  void SetLinked(bool Value) { FLinked = Value; }
  // True only in the selected-only layout.
  bool SortSelOrder() const { return FSortSelOrder && ShowSelectedOnly(); }
  void SetSortSelOrder(bool Value) { FSortSelOrder = Value; }

  // Layouts are not rebuilt while an update is open; the last EndUpdate
  // rebuilds and repaints.
  void BeginUpdate() { ++UpDating; }
  void EndUpdate();
  // Rebuild: the automatic cells anew (unless the layout id keeps them);
  // otherwise the automatic cells re-flow. DoPainting draws everything.
  void ReCreateLauyout(bool Rebuild, bool DoPainting);
  virtual void BuildLayout();
  void UpdateScrollParams();

  // ---- drawing
  void Updateall() override;
  // Gives every cell its current level; only cells whose level changed
  // redraw their level part. Invalidates what changed.
  void PaintLevels();
  virtual void Updatedirty();
  void InvalidateControl() override { Updatedirty(); }
  QImage* Bitmap() override { return &GrafBmp; }
  const QImage& GrafBitmap() const { return GrafBmp; }
  void DrawChannelCell(TVChannel& Cell) override;
  void DrawChannelLevel(TVChannel& Cell) override;
  QFont GraphicFont() const override { return font(); }
  // Resizes the bitmap to the control and to its screen's device pixel ratio.
  void SetGraphSize();

  // ---- scrolling
  QPoint Delta() const override { return FDelta; }
  // Redraws all cells and repaints; the vertical offset stays at most the
  // scroll maximum less the page.
  void SetDelta(QPoint Value);
  QSize ClientSize() const override { return size(); }
  QScrollBar* VScrollbar() const { return fVScrollbar; }
  QScrollBar* HScrollbar() const { return fHScrollbar; }
  // The vertical scroll range as last computed: offsets Min .. Max - Page.
  int VScrollMin() const { return fVScroll.Min; }
  int VScrollMax() const { return fVScroll.Max; }
  int VScrollPage() const { return fVScroll.Page; }
  int VScrollSmall() const { return fVScroll.Small; }

  // ---- queries
  // The channel of the cell at the client point, or 0. With Nearest, the
  // nearest cell to the left also counts.
  uint16_t ChanAtPos(int X, int Y, bool Nearest) const;
  // The channels of the first and the last visible cell in layout order;
  // 0, 0 when none or while an update is open.
  void GetMinMaxVisible(uint16_t& Amin, uint16_t& Amax) const;

  // ---- mouse and keys (the owning frame calls these from its handlers)
  void DoMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool DoubleClick);
  void DoMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  // Handeled: a button is held and the view took the move.
  void DoMoveMouse(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y, bool& Handeled);
  // Page and arrow keys scroll; true when the key was taken.
  virtual bool KeyDown(int Key, Qt::KeyboardModifiers Shift);
  // The selection by a click at (X, Y) (in layout-edit mode: the edit set).
  void ClickSelChans(Qt::KeyboardModifiers Shift, int X, int Y, bool DoubleClick);
  bool InMousetrap() const { return fInMousetrap; }
  // Mouse events of the widget go to these when set (the frame's handlers),
  // else straight to DoMouseDown / DoMouseUp / DoMoveMouse.
  std::function<void(QMouseEvent* Event, bool DoubleClick)> OnViewMouseDown;
  std::function<void(QMouseEvent* Event)> OnViewMouseUp;
  std::function<void(QMouseEvent* Event)> OnViewMouseMove;
  // Keys and characters go to this first (the frame's key handler); a
  // consumed key is set to 0, a consumed character to QChar().
  std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnViewKeyDown;
  std::function<void(QChar& Key)> OnViewKeyPress;
  // Makes the drag object of a drag of the view (the frame's start-drag
  // event); without it the view drags its selection collection.
  std::function<TSDrag*()> OnStartDrag;

  // ---- notifications and commands
  void ViewNotify(TViewNotify& Notification) override;
  // The command message 33877 for the selection collection.
  void ChanCommand(uint16_t Command, int32_t Value);
  // The view's collection is the focused one.
  bool IamFocusedColl() const { return FIamFocusedColl; }

  // Updates are open (layouts are not rebuilt).
  int32_t UpDating = 0;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  // A view shown again draws the selection it missed while hidden.
  void showEvent(QShowEvent* Event) override;
  // Called before the cells are drawn (empty here).
  virtual void BeforeDrawCells() {}
  // Device pixels per logical pixel of the bitmap: the screen's.
  virtual qreal BitmapPixelRatio() const { return devicePixelRatioF(); }

  // Selection news for collection C (Focused: C announced itself focused).
  void SelectionChanged(TActiveColl* C, bool Focused);
  // Announces a changed selection of the view's collection to every view:
  // the active channel (34069) when it changed, else the selection (34073).
  void AnnounceSelection();

 private:
  struct TScrollParams {
    int Min = 0;
    int Max = 1;
    int Page = 0;
    int Small = 1;
  };
  // The metrics the default cell size and the drawing use (kept until the
  // font changes).
  struct TTextMetrics {
    int Height = 0;
    int Ascent = 0;
    // Width of the level box: the text "100".
    int BoxWidth = 0;
  };
  const TTextMetrics& Metrics() const;
  int TextHeight() const { return Metrics().Height; }
  int TextWidth(const QString& Text) const;
  // Height of the default cell: two text lines and two pixels (and two
  // more lines with the bar graph).
  int DefaultCellHeight() const;
  void ApplyDefaultCellSize();
  void ClearBitmap();
  // The cells of the automatic layout placed again from the spacing on.
  void ReflowAutomatic();
  // Every object's show rectangle and visibility for the current offset.
  void AdjustAllObjects();
  void ApplyScrollParams(QScrollBar* Bar, const TScrollParams& P, int Value);
  void ScrollVertBy(int Amount);
  void ScrollHorzBy(int Amount);
  void ScrollToTop(int Top);
  // Keeps the view's announcement hook on its collection.
  void HookCollection();
  void UnhookCollection();
  // The level part's look for one level (a strip as wide as the cell and
  // one text line high), kept until the look changes.
  const QImage& LevelStrip(uint8_t Level, const QColor& LevelColor);
  void ForgetLevelStrips() {
    fLevelStrips.clear();
    fMetrics.reset();
  }
  void DrawLevelBar(TVChannel& Cell);
  // Mouse trap and dragging.
  void StartMouseTrap(const QPoint& Global);
  void TrapMove(const QPoint& Global);
  void EndMouseTrap();
  void StartViewDrag();
  void DoMouseTrapMove(int8_t MinusDx, int8_t MinusDy);

  QWidget* fParentChanFrame = nullptr;
  TVChannelcoll* FUserChannels = nullptr;
  TActiveColl* fActiveChans = nullptr;
  bool fActiveCollIsMine = false;
  bool fHookedCollection = false;
  uint16_t fAnnouncedActive = 0;
  QPoint FDelta;
  std::span<uint8_t> FField;
  QPointer<QScrollBar> fVScrollbar;
  QPointer<QScrollBar> fHScrollbar;
  uint16_t FMaxChan = 0;
  bool FShowGraph = false;
  QColor FChNameColor{255, 255, 255};
  QColor FChLevelBk{0, 0, 0};
  QColor FChSelectedColor{255, 255, 255};
  QColor FChFramecolor{255, 255, 255};
  QColor FChNameBk{128, 128, 128};
  QColor FChLevelColor{255, 255, 0};
  QColor fChBackColor{0, 0, 0};
  QColor FChSelectedBK{0, 128, 0};
  TOnGetLevel FOnGetLevel;
  TChanFormat fChanformat = CHF_Pros;
  TOnChannelInPacked FOnChannelInPacked;
  TOnGetLevel FOnGetDisplayLevel;
  float FZoomFactor = 1.0f;
  bool FIamFocusedColl = false;
  bool FInRightClick = false;
  bool FInLeftClick = false;
  bool fInMousetrap = false;
  bool fInDragging = false;
  // The trap hides the pointer (outside layout-edit mode).
  bool fTrapHidesPointer = false;
  // A left drag in layout-edit mode has found its handle.
  bool fEdDragStarted = false;
  QPoint DragTest;
  QPoint FWheelLastSent;
  QPoint FWheelStartPos;
  // Parts of a wheel notch not used yet.
  int fWheelRemainder = 0;
  bool FLinked = false;
  bool FSortSelOrder = false;
  TVChannelcoll* FChannels = nullptr;
  TVChannelcoll* fVisibleChannels = nullptr;
  QSize FChanSize{40, 50};
  int32_t fChanSpacing = 0;
  int16_t FLayoutId = LI_AllChannels;
  QImage GrafBmp;
  bool fDestroying = false;
  TScrollParams fVScroll;
  TScrollParams fHScroll;
  // Level strips by level colour, for the current format and look.
  QHash<QRgb, std::shared_ptr<std::array<QImage, 256>>> fLevelStrips;
  mutable std::optional<TTextMetrics> fMetrics;
  // The part of the control the last level pass changed.
  QRect fLevelDirty;
};

// The level text of a format: decimal, two hexadecimal digits or percent;
// empty for level 0.
QString ChannelLevelText(uint8_t Level, TChanFormat Format);

}  // namespace vela
