#pragma once
// TVelaChanFrame: the channel view frame over DMX data. It shows a whole DMX
// area (its blocks one after the other: channel 513 is channel 1 of the
// second block) or one block of it, chosen in a drop-down ("All", "Block 1",
// ...), with tool strips for the level format, output-only or editing, and
// the channel actions, and a panel that lists the sources of the shown
// block. A frame whose area, or an owner of it, changes its sub-objects or
// goes away closes its window: the blocks it shows may be gone.
#include "channels/ChanViewFrame.h"
#include "dmx/ObjRef.h"

class QComboBox;
class QSplitter;
class QToolBar;
class QToolButton;

namespace vela {

class TDmxArea;
class TDmxBlock;
class TSourceFrame;
class TVelaChanFrame;
class TVelaObject;

// The view of a TVelaChanFrame.
class TVelaChanView : public TChannelview {
  Q_OBJECT
 public:
  using TChannelview::TChannelview;
  TVelaChanFrame* OwnerFrame = nullptr;
  void Updatedirty() override { update(); }
};

class TVelaChanFrame : public TChanFrame {
  Q_OBJECT

 public:
  explicit TVelaChanFrame(QWidget* AOwner = nullptr);
  ~TVelaChanFrame() override;

  // ---- components
  QToolBar* Formatbar = nullptr;
  QToolButton* ToolButton1 = nullptr;  // "Format"
  // Item 0: output only; item 1: editing.
  QComboBox* EditCombo = nullptr;
  QToolBar* ToolBar1 = nullptr;
  // What the view shows: "All" or one block.
  QComboBox* ComboBox2 = nullptr;
  QToolBar* Channelbar = nullptr;  // "Channel Control"
  QToolBar* sToolBar1 = nullptr;
  QToolButton* ShowSourcesButton = nullptr;
  QSplitter* sSplitter1 = nullptr;
  TSourceFrame* SourceFrame1 = nullptr;
  QMenu* Visibletoolsmenu = nullptr;
  QAction* ViewTools1 = nullptr;       // "View"
  QAction* ChannelControl1 = nullptr;  // "Channel Control"

  // ---- what the frame shows
  TDmxArea* OwnerObject() const { return FOwnerObject.Get(); }
  // Lists "All" and the area's blocks and shows the whole area (a block
  // shown so far is let go).
  void SetOwnerObject(TDmxArea* Value);
  // Null: the whole area.
  TDmxBlock* DisplayBlock() const { return FDisplayBlock.Get(); }
  // One block of an area (its area becomes the frame's area).
  void SetDisplayBlock(TDmxBlock* Value);
  // Channel c of the view is channel c counted across the area's blocks.
  void ShowWholeArea();
  bool SourcesValid() const { return FSourcesValid; }
  // True: the source panel shows as it was; false: it is hidden and "Show
  // Sources" with it.
  void SetSourcesValid(bool Value);

  void SetOutputOnly(bool Value) override;
  // Closes the window when the shown area or one of its owners changes its
  // sub-objects, or when the area, a block of it or an owner goes away.
  void Dispatch(TMessage& Message) override;

 protected:
  TChannelview* CreateChannelView(TActiveColl* Coll) override;

 private:
  void BuildToolStrips();
  // Stores the area and lists "All" and its blocks; without a block shown,
  // shows the whole area.
  void ListArea(TDmxArea* Value);
  void ComboBox2Change(int Index);
  // Whether Obj is the shown area or stands above it.
  bool IsAreaOrOwner(const TVelaObject* Obj) const;
  // Lets go of the area and closes the window.
  void CloseForGoneBlocks();

  TObjRef<TDmxArea> FOwnerObject;
  TObjRef<TDmxBlock> FDisplayBlock;
  // The tool strip's place of ShowSourcesButton (a strip shows or hides
  // its widgets through it).
  QAction* fShowSourcesAction = nullptr;
  bool fSourceVisible = true;
  bool FSourcesValid = true;
  bool fClosing = false;
};

}  // namespace vela
