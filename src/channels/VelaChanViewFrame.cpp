/*
 * Builds the frame around a channel view. A splitter pairs the channel panel with a source panel,
 * tool strips cover format, blocks, channel control and source visibility, and a context menu on
 * the tool area chooses which strips show. The view shows either a whole area, with channels
 * counted across its blocks, or one block. Switching between the two swaps the level getter, the
 * level setter and the channel count. ListArea fills the block combo, and SetDisplayBlock and
 * ComboBox2Change move between the modes. Dispatch watches change and deletion messages about the
 * area and its owners; CloseForGoneBlocks cuts every link to the blocks and closes the window, and
 * fClosing then stops Dispatch.
 */
#include "channels/VelaChanViewFrame.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "browser/InpSources.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/SConstants.h"

namespace vela {

TVelaChanFrame::TVelaChanFrame(QWidget* AOwner) : TChanFrame(AOwner, TDeferView{}) {
  setObjectName(QStringLiteral("VelaChanFrame"));
  // The view area and the source panel share the middle, split.
  sSplitter1 = new QSplitter(Qt::Horizontal, this);
  sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
  sSplitter1->setHandleWidth(10);
  sSplitter1->setChildrenCollapsible(false);
  // A widget belongs to one layout, so the panel leaves the body layout before it enters the
  // splitter.
  fBodyLayout->removeWidget(ChanPanel);
  sSplitter1->addWidget(ChanPanel);
  SourceFrame1 = new TSourceFrame(sSplitter1);
  SourceFrame1->setObjectName(QStringLiteral("SourceFrame1"));
  SourceFrame1->setMinimumWidth(30);
  sSplitter1->addWidget(SourceFrame1);
  // Extra width goes to the channel panel; the source panel keeps its width when the frame
  // resizes.
  sSplitter1->setStretchFactor(0, 1);
  sSplitter1->setStretchFactor(1, 0);
  fBodyLayout->addWidget(sSplitter1, 1);
  BuildToolStrips();
  InitView();
  SetSourcesValid(false);
}

// The timer is stopped before the members are torn down.
TVelaChanFrame::~TVelaChanFrame() { Timer1->stop(); }

TChannelview* TVelaChanFrame::CreateChannelView(TActiveColl* Coll) {
  auto* view = new TVelaChanView(this, Chanviewbox, Chanviewbox->rect(), Coll, ScrollBar1, HScrollBar, 0);
  // The view keeps a back-pointer to its frame.
  view->OwnerFrame = this;
  return view;
}

void TVelaChanFrame::BuildToolStrips() {
  auto makeBar = [this](const QString& Name, const QString& Title) {
    auto* bar = new QToolBar(Title, ControlBar1);
    bar->setObjectName(Name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // With text-only buttons, a 1 x 1 icon size keeps the strips from reserving icon room.
    bar->setIconSize(QSize(1, 1));
    fControlBarLayout->addWidget(bar);
    return bar;
  };
  // ---- format and mode
  Formatbar = makeBar(QStringLiteral("Formatbar"), QStringLiteral("View"));
  ToolButton1 = new QToolButton(Formatbar);
  ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
  ToolButton1->setText(QStringLiteral("Format"));
  ToolButton1->setToolTip(QStringLiteral("Level format, bars and layout"));
  ToolButton1->setMenu(FormatMenu);
  // InstantPopup opens the menu on any click; the button has no action of its own.
  ToolButton1->setPopupMode(QToolButton::InstantPopup);
  // Some styles draw the menu arrow over a text-only button's text: room is
  // made for it on the right.
  ToolButton1->setStyleSheet(QStringLiteral("QToolButton { padding-right: 12px; }"));
  Formatbar->addWidget(ToolButton1);
  EditCombo = new QComboBox(Formatbar);
  EditCombo->setObjectName(QStringLiteral("EditCombo"));
  EditCombo->addItems({QStringLiteral("Output only"), QStringLiteral("Edit levels")});
  EditCombo->setMinimumWidth(114);
  // The frame starts in level-editing mode. The activated signal fires only on user choice, so the
  // programmatic setCurrentIndex in SetOutputOnly does not call back into it.
  EditCombo->setCurrentIndex(1);
  EditCombo->setToolTip(QStringLiteral("Watch the levels only, or select channels and set their levels"));
  connect(EditCombo, &QComboBox::activated, this, [this](int Index) { SetOutputOnly(Index == 0); });
  Formatbar->addWidget(EditCombo);

  // ---- what is shown
  ToolBar1 = makeBar(QStringLiteral("ToolBar1"), QStringLiteral("Blocks"));
  ComboBox2 = new QComboBox(ToolBar1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setMinimumWidth(97);
  // AdjustToContents widens the combo to fit the longest block name.
  ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ComboBox2->setToolTip(QStringLiteral("All blocks one after the other, or one block"));
  connect(ComboBox2, &QComboBox::activated, this, &TVelaChanFrame::ComboBox2Change);
  ToolBar1->addWidget(ComboBox2);

  // ---- channel control
  Channelbar = makeBar(QStringLiteral("Channelbar"), QStringLiteral("Channel Control"));
  auto addButton = [this](QAction* Action, QMenu* Menu) {
    Channelbar->addAction(Action);
    // widgetForAction returns the button the toolbar made for the action; anything that is not a
    // QToolButton is left as it is.
    auto* button = qobject_cast<QToolButton*>(Channelbar->widgetForAction(Action));
    if (!button) return;
    button->setMinimumWidth(26);
    if (Menu) {
      button->setMenu(Menu);
      // With MenuButtonPopup the main part triggers the action and the arrow opens the menu.
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  };
  auto* thruMenu = new QMenu(this);
  thruMenu->setObjectName(QStringLiteral("ThruMenu"));
  thruMenu->addAction(ChthruIF);
  addButton(Channel, nullptr);
  addButton(ChMinus, nullptr);
  addButton(ChPlus, nullptr);
  addButton(ChThru, thruMenu);
  addButton(ChInvert, nullptr);
  addButton(ChAll, nullptr);
  addButton(ChLevel, LevelMenu);
  addButton(ChPlusPros, nullptr);
  addButton(ChMinPros, nullptr);
  addButton(RotateCcw, nullptr);
  addButton(RotateCw, nullptr);

  // The stretch pushes the sources strip to the right end.
  fControlBarLayout->addStretch(1);
  sToolBar1 = makeBar(QStringLiteral("sToolBar1"), QStringLiteral("Sources"));
  ShowSourcesButton = new QToolButton(sToolBar1);
  ShowSourcesButton->setObjectName(QStringLiteral("ShowSourcesButton"));
  ShowSourcesButton->setText(QStringLiteral("Show Sources"));
  ShowSourcesButton->setCheckable(true);
  connect(ShowSourcesButton, &QToolButton::clicked, this, [this](bool Down) {
    // Clicks do nothing while sources are invalid; fSourceVisible remembers the user's choice.
    if (!FSourcesValid) return;
    SourceFrame1->setVisible(Down);
    fSourceVisible = Down;
  });
  // The action returned by addWidget is kept, because a toolbar widget is hidden through its
  // action's visibility.
  fShowSourcesAction = sToolBar1->addWidget(ShowSourcesButton);

  // ---- which strips are shown: the tool area's context menu
  Visibletoolsmenu = new QMenu(this);
  Visibletoolsmenu->setObjectName(QStringLiteral("Visibletoolsmenu"));
  // A disabled first entry serves as the menu's title.
  Visibletoolsmenu->addAction(QStringLiteral("Visible Tools"))->setEnabled(false);
  ViewTools1 = Visibletoolsmenu->addAction(QStringLiteral("View"));
  ChannelControl1 = Visibletoolsmenu->addAction(QStringLiteral("Channel Control"));
  for (auto [action, bar] : {std::pair{ViewTools1, Formatbar}, std::pair{ChannelControl1, Channelbar}}) {
    action->setCheckable(true);
    action->setChecked(true);
    // Unchecking an entry hides its strip, and checking it shows the strip again.
    connect(action, &QAction::toggled, bar, &QWidget::setVisible);
  }
  ControlBar1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ControlBar1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { Visibletoolsmenu->popup(ControlBar1->mapToGlobal(At)); });
  ControlBar1->show();
}

// ---------------------------------------------------------------------------
// What the frame shows

void TVelaChanFrame::SetOwnerObject(TDmxArea* Value) {
  // An area given as such is shown whole, also after one of its blocks (or
  // a block of another area) was shown.
  if (FDisplayBlock) {
    FDisplayBlock.Clear();
    SourceFrame1->SetMyobject(nullptr);
  }
  ListArea(Value);
}

void TVelaChanFrame::ListArea(TDmxArea* Value) {
  FOwnerObject.Set(Value);
  // While the combo is rebuilt, no change signals reach handlers.
  const QSignalBlocker block(ComboBox2);
  ComboBox2->clear();
  if (!Value) {
    // Without an area the block is dropped and the view gets zero channels.
    SetDisplayBlock(nullptr);
    SetMaxChan(0);
    return;
  }
  ComboBox2->addItem(QStringLiteral("All"));
  // When a block is shown, ShowWholeArea is skipped and the combo index is left to
  // SetDisplayBlock.
  if (!DisplayBlock()) {
    ShowWholeArea();
    ComboBox2->setCurrentIndex(0);
  }
  // Item i + 1 is "Block i+1", matching the Index - 1 lookup in ComboBox2Change.
  for (int i = 0; i < Value->Numblocks(); ++i) ComboBox2->addItem(QStringLiteral("Block ") + QString::number(i + 1));
}

void TVelaChanFrame::ShowWholeArea() {
  if (TDmxArea* area = OwnerObject()) {
    // Channel c of the view is channel c counted across all blocks.
    TObjRef<TDmxArea> ref(area);
    // The callbacks hold a reference, not the pointer; when it yields null, reads give 0 and
    // writes do nothing.
    SetOnGetLevel([ref](uint16_t c) -> uint8_t {
      const TDmxArea* a = ref.Get();
      return a ? a->GetFlatLevel(c) : 0;
    });
    SetOnSetLevel([ref](uint16_t c, uint8_t level) {
      if (TDmxArea* a = ref.Get()) a->SetFlatLevel(c, level);
    });
    // The count is clamped so the uint16_t cast cannot wrap; for example, 70000 channels become
    // 65535.
    SetMaxChan(static_cast<uint16_t>(std::min(area->TotalChans(), 0xFFFF)));
    if (OnSetFormCaption) OnSetFormCaption();
  }
  // The whole-area mode has no sources, so the source panel and its button are hidden.
  SetSourcesValid(false);
}

void TVelaChanFrame::SetDisplayBlock(TDmxBlock* Value) {
  // Showing the same block again, or clearing when none is shown, changes nothing.
  if (FDisplayBlock.Is(Value) || (!Value && !FDisplayBlock)) return;
  // The block is stored before ListArea runs, so ListArea sees a displayed block and skips
  // ShowWholeArea.
  FDisplayBlock.Set(Value);
  SourceFrame1->SetMyobject(Value);
  if (!Value) {
    ShowWholeArea();
    return;
  }
  ListArea(Value->Area());
  TObjRef<TDmxBlock> ref(Value);
  SetOnGetLevel([ref](uint16_t c) -> uint8_t {
    const TDmxBlock* b = ref.Get();
    return b ? b->GetLevelOffs1(c) : 0;
  });
  SetOnSetLevel([ref](uint16_t c, uint8_t level) {
    if (TDmxBlock* b = ref.Get()) b->SetLevelOffs1(c, level);
  });
  // The view shows only the block's channels, numbered from the block's start.
  SetMaxChan(Value->BlockSize());
  if (TDmxArea* area = Value->Area()) {
    const QSignalBlocker block(ComboBox2);
    // Item 0 is "All", so the block's index is shifted by one; the third block, index 2, selects
    // "Block 3".
    ComboBox2->setCurrentIndex(area->SIndexof(Value) + 1);
  }
  if (OnSetFormCaption) OnSetFormCaption();
}

void TVelaChanFrame::ComboBox2Change(int Index) {
  TDmxArea* area = OwnerObject();
  if (!area) return;
  if (Index <= 0) {
    // SetDisplayBlock(nullptr) shows the whole area only when a block was shown; the explicit
    // ShowWholeArea covers the case where none was.
    SetDisplayBlock(nullptr);
    ShowWholeArea();
  } else if (TDmxBlock* block = area->Block(Index - 1)) {
    SetDisplayBlock(block);
  }
}

void TVelaChanFrame::SetSourcesValid(bool Value) {
  if (Value == FSourcesValid) return;
  FSourcesValid = Value;
  if (Value) {
    SourceFrame1->setVisible(fSourceVisible);
  } else {
    // On invalidation the panel's visibility is remembered, so validating again restores it.
    fSourceVisible = !SourceFrame1->isHidden();
    SourceFrame1->hide();
  }
  fShowSourcesAction->setVisible(Value);
  // The button always mirrors whether the panel is showing.
  ShowSourcesButton->setChecked(!SourceFrame1->isHidden());
}

void TVelaChanFrame::SetOutputOnly(bool Value) {
  if (Value == OutputOnly()) return;
  TChanFrame::SetOutputOnly(Value);
  // The channel strip shows only in edit mode and only when its menu entry is checked.
  Channelbar->setVisible(!Value && ChannelControl1->isChecked());
  ChannelControl1->setVisible(!Value);
  EditCombo->setCurrentIndex(Value ? 0 : 1);
  // In output-only mode the combo is disabled, so it cannot leave that mode by itself.
  EditCombo->setEnabled(!Value);
}

// ---------------------------------------------------------------------------
// Blocks that may be gone

bool TVelaChanFrame::IsAreaOrOwner(const TVelaObject* Obj) const {
  if (!Obj) return false;
  // The walk goes from the area up through its owners.
  for (const TVelaObject* o = OwnerObject(); o; o = o->SOwner())
    if (o == Obj) return true;
  return false;
}

void TVelaChanFrame::Dispatch(TMessage& Message) {
  // Messages are ignored once closing has begun or when no area is shown.
  if (fClosing || !OwnerObject()) return;
  // WParam carries the object the message is about.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case SOM_SubsDirty:
      if (IsAreaOrOwner(obj)) CloseForGoneBlocks();
      break;
    case SOM_ToBeDeleted:
      // The area, a block of it or a device above it is about to go.
      if (IsAreaOrOwner(obj) || (obj && obj->SOwner() == OwnerObject())) CloseForGoneBlocks();
      break;
    default: break;
  }
}

void TVelaChanFrame::CloseForGoneBlocks() {
  // Setting fClosing first makes Dispatch ignore any message raised while the frame closes.
  fClosing = true;
  Timer1->stop();
  // Nothing reads the blocks from here on.
  FDisplayBlock.Clear();
  FOwnerObject.Clear();
  SourceFrame1->SetMyobject(nullptr);
  // With the level callbacks cleared, the view can no longer read or write levels.
  SetOnGetLevel(nullptr);
  SetOnSetLevel(nullptr);
  // Closing the top-level window ends this frame along with it.
  if (QWidget* form = window()) form->close();
}

}  // namespace vela
