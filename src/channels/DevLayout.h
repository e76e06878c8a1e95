#pragma once
// Device layouts: positioned objects of a channel view (channel cells and
// graphic texts and frames), the layout collections that hold them sorted by
// position, their scaling, hit testing with sizing handles, drawing of the
// graphics into the view's bitmap, their stream form, and the edit set of
// the layout-edit mode.
//
// Coordinates are pixels of the view's layout plane; the view shows the part
// from its scroll offset Delta on. Each object also keeps its position in
// layout units (1/16 pixel at scale 1) so that a layout can be shown at any
// scale (the view's SizeFactor).
//
// The implementation is split by role: DevLayout_objects.cpp (the objects,
// geometry, properties, stream form), DevLayout_draw.cpp (drawing of the
// graphics), DevLayout_coll.cpp (the layout collections), DevLayout_edit.cpp
// (the edit set).
#include <QChar>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/sobjects.h"

class QFont;
class QPainter;

namespace vela {

class TLayoutView;
class TVChannelcoll;
class TVChannel;

// Which part of an object a point touches.
enum THitResult : uint8_t {
  HR_None = 0,
  HR_Full = 1,
  HR_Client = 2,
  HR_TopLeft = 3,
  HR_Top = 4,
  HR_TopRight = 5,
  HR_Right = 6,
  HR_BottomRight = 7,
  HR_Bottom = 8,
  HR_BottomLeft = 9,
  HR_Left = 10,
};

// Kind of a graphic object. Double and user-character frames are drawn like
// single frames.
enum TVGrKind : uint8_t { GK_Text = 0, GK_Single = 1, GK_Double = 2, GK_UserChar = 3 };

// What else joins or leaves the edit set with an object: nothing, or the
// objects that overlap a frame (CT_Inside is declared, not acted on).
enum TEdContained : uint8_t { CT_Null = 0, CT_Touched = 1, CT_Inside = 2 };

using TPaintCh = std::function<void(TVChannel* CH)>;

// A rectangle given by its four edges. A point is inside when
// Left <= x < Right and Top <= y < Bottom; a channel cell's Right and Bottom
// are its last pixel (see TVChannel::CalcBounds).
struct TLayRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  bool operator==(const TLayRect&) const = default;
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(QPoint p) const { return Left <= p.x() && p.x() < Right && Top <= p.y() && p.y() < Bottom; }
  // The rectangles share at least one point.
  bool Overlaps(const TLayRect& r) const;
  TLayRect Offset(int32_t dx, int32_t dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  TLayRect Inflated(int32_t d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
  // The smallest rectangle holding both; an empty one adds nothing.
  TLayRect United(const TLayRect& r) const;
  // The same pixels as a QRect (Right and Bottom excluded).
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TLayRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

// A positioned object of a layout.
class TVXyObject : public TSobject {
  VELA_CLASS(TVXyObject, TSobject)

  TVXyObject() = default;
  // At Aorigin (pixels) in AOwnerColl; the unscaled position is Aorigin x 16.
  TVXyObject(QPoint Aorigin, TVChannelcoll* AOwnerColl);

  // ---- position
  const TLayRect& Bounds1() const { return fBounds; }
  QPoint XY() const { return {fBounds.Left, fBounds.Top}; }
  // Places the top-left corner at Value (pixels) at the view's scale.
  void SetXY(QPoint Value);
  // Writes the top-left corner of the bounds as it is, nothing else.
  void SetBoundsXY(QPoint Value);
  const TLayRect& OriginalBounds() const { return fOriginalBounds; }
  void SetOriginalBounds(const TLayRect& Value) { fOriginalBounds = Value; }
  // The bounds become the unscaled bounds (layout units), as read from a file.
  void UseOriginalBounds() { fBounds = fOriginalBounds; }
  // The bounds shifted by -Delta of the view: the rectangle in client pixels.
  const TLayRect& ShowBounds() const { return fShowBounds; }

  // ---- state
  bool Editing() const { return FEditing; }
  // Nothing when unchanged; leaving the edit set also clears the size marks;
  // the object is drawn again.
  void SetEditing(bool Value);
  bool SizeMarks() const { return fSizeMarks; }
  void SetSizeMarks(bool Value) { fSizeMarks = Value; }
  // Ends editing without drawing (the view is going).
  void ClearEditMarks() {
    FEditing = false;
    fSizeMarks = false;
  }
  bool IsVisible() const { return fIsVisible; }
  virtual void SetIsVisible(bool Value) { fIsVisible = Value; }
  bool IsPartlyvisible = false;
  TVChannelcoll* OwnerColl = nullptr;
  // The view of the owner layout, or null.
  TLayoutView* View() const;

  // ---- geometry
  // Scales the unscaled top-left corner by factor / 16, then AdjustRect.
  void AdjustBounds(double factor);
  // CalcBounds, UpdateVisible and the show rectangle, which is the result.
  TLayRect AdjustRect(double factor);
  void UpdateVisible();
  // A hit rectangle in client pixels; the empty rectangle for a value that
  // names none.
  TLayRect HitRect(THitResult aHit) const;
  // Which part of the object the client point Pos touches. With size marks
  // the corner handles win over the inside; without them a point in the
  // object is HR_Client and a point just outside a corner still that corner.
  THitResult HitTest(QPoint Pos) const;

  // ---- drawing
  virtual void DrawLevel() = 0;
  // Sets Right and Bottom of the bounds for a scale factor.
  virtual void CalcBounds(double factor) = 0;
  // Draws the object into the view's bitmap.
  virtual void MakeContent() = 0;
  // Grows by a point given in pixels; only graphics honour it.
  virtual void IncSize(QPoint Value);
  // Draws the object and repaints its full hit rectangle in the view.
  void RedrawInView();
  // Repaints its full hit rectangle in the view without it.
  void EraseFromView();

  // Stream form: the unscaled bounds, four signed 32-bit numbers.
  void Load(TSReader& reader) override;
  void Store(TSWriter& writer) override;

  // The object's scale: the view's SizeFactor, or 1 without a view.
  double SizeFactor() const;

 protected:
  TLayRect fBounds;
  TLayRect fOriginalBounds;
  bool FEditing = false;
  bool fSizeMarks = false;
  TLayRect fShowBounds;
  bool fIsVisible = false;
};

// A channel cell. How a cell and its level part look is the view's business
// (TLayoutView::DrawChannelCell and DrawChannelLevel).
class TVChannel : public TVXyObject {
  VELA_CLASS(TVChannel, TVXyObject)

  TVChannel() = default;
  // A cell in a layout with a view gets its extent at once.
  TVChannel(QPoint Aorigin, TVChannelcoll* AOwnerColl, uint16_t Achannel);

  uint16_t Channel() const { return FChannel; }
  virtual void SetChannel(uint16_t Value) { FChannel = Value; }
  // The sort key of the number index.
  const uint16_t* ChannelKey() const { return &FChannel; }
  // The level as last drawn; writing a different one redraws the level part.
  uint8_t Level() const { return LastLevel; }
  void SetLevel(uint8_t Value);
  // Held by the view's selection collection.
  bool Selected() const;
  // Writing a value that differs from Selected() stores it and redraws.
  void SetSelected(bool Value);
  bool StoredSelected() const { return FSelected; }
  virtual void ChannelChanged() {}
  // Draws the cell when it is visible.
  void DrawChannel();

  void DrawLevel() override;
  // Right := left + cell width - 1, bottom := top + cell height - 1; the
  // factor does not apply (cells keep the view's cell size).
  void CalcBounds(double factor) override;
  void MakeContent() override;

  void Load(TSReader& reader) override;
  void Store(TSWriter& writer) override;

  // Height in pixels of the bar graph as last drawn (kept by the view).
  uint16_t LastL = 0;

 protected:
  uint16_t FChannel = 0;
  uint8_t LastLevel = 0;
  bool FSelected = false;
};

// A free text or a frame.
class TVGraphic : public TVXyObject {
  VELA_CLASS(TVGraphic, TVXyObject)

  TVGraphic() = default;
  // The back colour is the view's background made opaque, or 0 without a view.
  TVGraphic(QPoint Aorigin, TVChannelcoll* AOwnerColl, TVGrKind Kind = GK_Text);

  TVGrKind Kind() const { return FKind; }
  void SetKind(TVGrKind Value);
  // Never empty: an empty text reads "TEXT".
  QString Text() const;
  void SetText(const QString& Value);
  int32_t FontSize() const { return FFontSize; }
  void SetFontSize(int32_t Value);
  uint32_t FrontColor() const { return FFrontColor; }
  void SetFrontColor(uint32_t Value);
  uint32_t BackColor() const { return FBackColor; }
  void SetBackColor(uint32_t Value) { FBackColor = Value; }
  // FontSize := -|pixel height of Font|.
  void CopyFontProps(const QFont& Font);

  void DrawLevel() override {}
  void CalcBounds(double factor) override;
  void MakeContent() override;
  // GSize grows by Value (pixels) in layout units, each at least 32 (two
  // pixels at scale 1); then the bounds are scaled again.
  void IncSize(QPoint Value) override;

  void Load(TSReader& reader) override;
  void Store(TSWriter& writer) override;

  // Size of a frame in layout units.
  QPoint GSize;
  // Stored with the object (its low byte), not drawn.
  QChar UserChar;
  // Stored with the object, not interpreted.
  int32_t Flags = 0;
  // Font size at the current scale.
  int32_t ShowFontSize = -12;

 private:
  // The edit frame: stippled black and front colour, with the corner
  // handles when the object has size marks.
  void DrawEditFrame(QPainter& p) const;
  // Takes the new extent for the current scale, as ShowFontSize tells it.
  void RecalcAtCurrentScale(double previousFontSize);
  // The view's graphic font at ShowFontSize.
  QFont TextFont() const;

  uint32_t FBackColor = 0;
  TVGrKind FKind = GK_Text;
  uint32_t FFrontColor = 0xFFFFFFFF;
  QString FText;
  int32_t FFontSize = -12;
};

// The number index of a layout: its channel cells by channel number
// (duplicates allowed). It does not own the cells.
class TVNumSortColl : public TSortedCollection {
  VELA_CLASS(TVNumSortColl, TSortedCollection)
  explicit TVNumSortColl(int ALimit = 16, int ADelta = 16);
  const void* KeyOf(const void* Item) const override;
  int Compare(const void* Key1, const void* Key2) const override;
  void FreeItem(void*) override {}
};

// A layout: its objects sorted by (top, left) of their bounds, duplicates
// allowed. It owns its objects, its number index and its graphics layout.
class TVChannelcoll : public TSortedCollection {
  VELA_CLASS(TVChannelcoll, TSortedCollection)

  TVChannelcoll() : TVChannelcoll(16, 16, false, false) {}
  TVChannelcoll(int aLimit, int aDelta, bool asUserLayout, bool CreateNumsort);
  ~TVChannelcoll() override;

  TVXyObject* Object(int Index) const { return static_cast<TVXyObject*>(At(Index)); }
  const void* KeyOf(const void* Item) const override;
  int Compare(const void* Key1, const void* Key2) const override;

  // ---- properties
  TPaintCh OnPaintContent;
  TPaintCh OnPaintLevel;
  bool IsUserLayout() const { return fIsUserLayout; }
  bool Changed() const { return FChanged; }
  void SetChanged(bool Value) { FChanged = Value; }
  int32_t MinVertical() const { return fMinVertical; }
  int32_t MaxHorisontal() const { return fMaxHorisontal; }
  int32_t MinHorisontal() const { return fMinHorisontal; }
  int32_t MaxVertical() const { return fMaxVertical; }
  TVNumSortColl* NumSort() const { return fNumSort; }
  TVChannelcoll* GRObjects() const { return fGRObjects; }
  // Takes the graphics layout (owned from then on; the previous one is freed).
  void SetGRObjects(TVChannelcoll* Value);
  TLayoutView* Ownerview() const { return fOwnerview; }
  // The graphics layout is shown by the same view. A view that goes before
  // a layout it shows sets this back to null first.
  void SetOwnerview(TLayoutView* Value);

  // ---- objects
  TVChannel* InsertChannel(uint16_t AChan, QPoint Position);
  // Goes to the graphics layout when there is one; a new graphic has the
  // size (0, 0) until its first resize.
  class TVGraphic* InsertGraphic(TVGrKind Kind, QPoint Position);
  // Frees aItem when this layout holds it (out of the number index first);
  // Changed is set in any case. (The inherited FreeItem(void*) frees a
  // slot's item for FreeAll and stays as it is.)
  using TSortedCollection::FreeItem;
  void FreeItem(TVXyObject* aItem);
  void RemoveAll();
  // Moves aObject by D (pixels) and every object of the optional collection
  // C by D too, keeping the order.
  bool MoveObject(TVXyObject* aObject, QPoint D, TSCollection* C = nullptr);
  // Takes an object out and inserts it again at the place its bounds ask for.
  void Reposition(TVXyObject* aObject);
  // Renumbers a channel cell (the number index follows).
  void SetChId(TVXyObject* aObject, uint16_t aId);
  // The object at the layout-plane point (x, y): the nearest one to the left
  // with Nearest, else the one containing the point when it is visible.
  TVXyObject* XYAtPos(int32_t x, int32_t y, bool Nearest) const;
  uint16_t ChannelAt(int Index) const;
  int32_t YposOfChannel(uint16_t aChannel) const;
  // The extent of all objects (with the graphics layout); false without any.
  bool UpdateBounds();
  // Scales every object (and the graphics layout) by Factor.
  virtual void SetZoomSizes(double Factor);
  void RemoveChannel(uint16_t) {}
  void RemoveAtPosition(QPoint) {}

  // ---- stream form: the sorted-collection form, IsUserLayout, then the
  // graphics layout as an object. Loading links the objects to this layout,
  // builds the number index and, from a file, re-sorts by unscaled bounds.
  void* GetItem(TSReader& reader) override;
  void Load(TSReader& reader) override;
  void Store(TSWriter& writer) override;

 private:
  void ExtentOfObjects(bool& any, int32_t& minV, int32_t& minH, int32_t& maxV, int32_t& maxH) const;

  bool fIsUserLayout = false;
  bool FChanged = false;
  int32_t fMinVertical = 0;
  int32_t fMaxHorisontal = 0;
  int32_t fMinHorisontal = 0;
  int32_t fMaxVertical = 0;
  TVNumSortColl* fNumSort = nullptr;
  TVChannelcoll* fGRObjects = nullptr;
  TLayoutView* fOwnerview = nullptr;
};

// The edit set: the objects being edited, in the order they joined. It does
// not own them (they stay in their layouts).
class TEdChanColl : public TSCollection {
  VELA_CLASS(TEdChanColl, TSCollection)
  explicit TEdChanColl(TLayoutView* aOwnerView = nullptr);

  TVXyObject* Object(int Index) const { return static_cast<TVXyObject*>(At(Index)); }
  TLayoutView* Ownerview = nullptr;

  // Joins aXY (with CT_Touched and a frame, also every object of the view's
  // layout that overlaps it). A single object gets size marks; with several
  // nobody has them.
  void Add(TVXyObject* aXY, TEdContained Contained);
  void Remove(TVXyObject* aXY, TEdContained Contained);
  // Ends editing of every object.
  void RemoveAll();
  // Frees every object of the set from its own layout.
  void DeleteLayobjects();
  void Align(bool) {}

  // The union of the objects' full hit rectangles.
  TLayRect FullArea() const;
  // Forgets the objects of a layout that goes away, or one object that goes.
  void ForgetLayout(const TVChannelcoll* Layout);
  void ForgetObject(const TVXyObject* Object);

 private:
  // Objects of the view's current layout that overlap a frame graphic.
  std::vector<TVXyObject*> TouchedBy(TVXyObject* aXY) const;
  void Redraw(const TLayRect& r);
};

// True for a graphic of a frame kind (not a text).
bool IsFrameGraphic(const TVXyObject* Obj);

}  // namespace vela
