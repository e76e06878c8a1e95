#pragma once
// TLayoutView: what a layout needs of the channel view that shows it, and
// the layout-edit operations that view offers. The channel view control
// derives from it and supplies the pure virtual parts (its scroll offset,
// size, cell size, colours, bitmap, selection collection, current layout,
// the drawing of one channel cell and the repaint of the control); the
// scale, the edit mode with its edit set, the partial redraws of the bitmap
// and the mouse operations of the edit mode are done here.
//
// Typical use by the view's mouse handling in edit mode:
//   press + release without movement, or a double click:
//       SelectEdChan(button, modifiers, doubleClick, y, x)
//   first move with the left button held:
//       handle = StartEdDrag(pressX, pressY, modifiers); EdDragCursor(handle)
//   every further move:  DragEdObjects(dx, dy)
//   the Delete key:      DeleteLayobjects1()
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>

#include "channels/DevLayout.h"

class QFont;

namespace vela {

class TActiveColl;

class TLayoutView {
 public:
  TLayoutView();
  TLayoutView(const TLayoutView&) = delete;
  TLayoutView& operator=(const TLayoutView&) = delete;
  // Frees the edit set without drawing (the view is half gone by then); a
  // view leaves edit mode with LeaveEdLayMode(false) early in its own
  // destruction so that no layout keeps editing marks.
  virtual ~TLayoutView();

  // ---- supplied by the view
  // The layout coordinate of the control's top-left pixel.
  virtual QPoint Delta() const = 0;
  // The control's client size in pixels.
  virtual QSize ClientSize() const = 0;
  // The size of a channel cell in pixels.
  virtual QSize Chansize() const = 0;
  virtual QColor ChBackColor() const = 0;
  // The off-screen bitmap everything is drawn into (null: nothing is drawn).
  virtual QImage* Bitmap() = 0;
  virtual TActiveColl* Activechans() const = 0;
  // The layout shown now: the user layout or the automatic cells.
  virtual TVChannelcoll* CurrentChannels() const = 0;
  // Draws one channel cell, or only its level part, into the bitmap.
  virtual void DrawChannelCell(TVChannel& Cell) = 0;
  virtual void DrawChannelLevel(TVChannel& Cell) = 0;
  // Asks for the control to be painted from the bitmap.
  virtual void InvalidateControl() = 0;
  // Clears the bitmap, draws every object and invalidates the control.
  virtual void Updateall() = 0;
  // The font graphic texts are drawn with (its size is set per text).
  virtual QFont GraphicFont() const;
  // The part of the bitmap drawing is confined to: the bitmap less one pixel
  // at the left and top and two at the right and bottom.
  virtual QRect DefaultClipRect();

  // ---- drawing support for the objects
  // The clip in force: narrowed during a partial redraw, else the default.
  QRect ClipRect();
  // Clears RI (client pixels) to the background and lets every visible
  // object except HideObj whose full hit rectangle overlaps it draw itself,
  // graphics first, all clipped to RI.
  void RedrawArea(const TLayRect& RI, TVXyObject* HideObj = nullptr);
  // RedrawArea, then the control is invalidated.
  void InvalidateArea(const TLayRect& RI, TVXyObject* HideObj = nullptr);

  // ---- scale between layout units and pixels (1.0: a unit is 1/16 pixel)
  double SizeFactor() const { return FSizeFactor; }
  // Positive values only; others are ignored.
  void SetSizeFactor(double Value);

  // ---- layout-edit mode
  bool EdLayMode() const { return FEdLayMode; }
  // True creates an empty edit set (empties it when already on); false ends
  // editing of every object (redrawn) and frees the set.
  void SetEdLayMode(bool Value);
  // Leaves the mode; without Redraw nothing is drawn (for destruction).
  void LeaveEdLayMode(bool Redraw);
  TEdChanColl* EdChanColl() const { return fEdChanColl; }
  // The handle of the edited object the drag started on.
  THitResult EdDragPoint() const { return fEdDragPoint; }
  // Called with the only edited object, or with null, after every change of
  // the edit set by the mouse.
  std::function<void(TVXyObject* Selected)> SelGrCallback;

  // The object at the client point: a cell or graphic of the current layout,
  // else a graphic of its graphics layout.
  TVXyObject* ObjectAtPos(int X, int Y) const;
  // Null outside the edit mode or with an empty edit set; the single edited
  // object (the one with size marks); otherwise the object at the point.
  TVXyObject* FirstEdObject(int X, int Y) const;
  // EdDragPoint := the handle of AChanView at the point when it is being
  // edited, else HR_None; that is the result.
  THitResult CheckDragMode(TVXyObject* AChanView, int X, int Y);
  // A click in edit mode (press and release without movement, or a double
  // click at the press): edits the edit set, places or renumbers channel
  // cells from the input box on left double clicks.
  void SelectEdChan(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, bool DoubleClick, int Y, int X);
  // The first move of a left drag from the press point (X, Y): finds the
  // handle to drag; with Ctrl on empty space a new single frame is inserted
  // there and its bottom-right handle is taken.
  THitResult StartEdDrag(int X, int Y, Qt::KeyboardModifiers Shift);
  // Moves and resizes the edited objects by the pointer movement, by the
  // handle in EdDragPoint, redrawing only what changed.
  void DragEdObjects(int dx, int dy);
  // Places a channel cell at the client point and adds it to the edit set.
  TVChannel* DoInsertChannel(uint16_t AChan, int Y, int X);
  // Places a new graphic at the client point as the only edited object.
  TVGraphic* DoInsertGraphic(TVGrKind Kind, int X, int Y);
  // Lines the edited objects up on the first one: a column (Vertical) or a
  // row. Needs two objects at least.
  void AlignEdChan(bool Vertical);
  // Frees the edited objects from their layouts (the Delete key).
  void DeleteLayobjects1();

  // ---- told by the layouts
  // A layout or an object shown by this view goes away.
  void LayoutGoing(const TVChannelcoll* Layout);
  void ObjectGoing(const TVXyObject* Object);

 private:
  // The layout point of a client point, in layout units at this scale.
  QPoint LayoutPosition(int X, int Y) const;
  void CallSelGrCallback();

  double FSizeFactor = 1.0;
  bool FEdLayMode = false;
  THitResult fEdDragPoint = HR_None;
  TEdChanColl* fEdChanColl = nullptr;
  std::optional<QRect> fNarrowClip;
};

// The pointer shape while dragging a handle; none for values without one.
std::optional<Qt::CursorShape> EdDragCursor(THitResult Handle);

}  // namespace vela
