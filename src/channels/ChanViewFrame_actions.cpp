// TChanFrame: the channel actions, their keys, the rotation of levels, the
// format menu and the level menu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <vector>

#include "browser/InpBox.h"
#include "channels/ChanViewFrame.h"

namespace vela {

namespace {
// The tag is stored in the action's data; the triggered lambdas read it back to choose what to
// run.
QAction* MakeAction(QObject* Owner, const QString& Name, const QString& Caption, int Tag) {
  auto* action = new QAction(Caption, Owner);
  action->setObjectName(Name);
  action->setData(Tag);
  return action;
}
}  // namespace

void TChanFrame::BuildMenusAndActions() {
  // ---- the channel actions ("ChanActions")
  ChthruIF = MakeAction(this, QStringLiteral("ChthruIF"), QStringLiteral("Thru IF level >0"), CA_ThruIfLevel);
  Channel = MakeAction(this, QStringLiteral("Channel"), QStringLiteral("Ch"), CA_Channel);
  ChPlus = MakeAction(this, QStringLiteral("ChPlus"), QStringLiteral("+"), CA_ChPlus);
  ChMinus = MakeAction(this, QStringLiteral("ChMinus"), QStringLiteral("-"), CA_ChMinus);
  ChThru = MakeAction(this, QStringLiteral("ChThru"), QStringLiteral("Th"), CA_ChThru);
  ChAll = MakeAction(this, QStringLiteral("ChAll"), QStringLiteral("All"), CA_ChAll);
  ChInvert = MakeAction(this, QStringLiteral("ChInvert"), QStringLiteral("Inv"), CA_ChInvert);
  ChLevel = MakeAction(this, QStringLiteral("ChLevel"), QStringLiteral("@"), CA_ChLevel);
  ChPlusPros = MakeAction(this, QStringLiteral("ChPlusPros"), QStringLiteral("+%"), CA_ChPlusPros);
  ChMinPros = MakeAction(this, QStringLiteral("ChMinPros"), QStringLiteral("-%"), CA_ChMinPros);
  const QList<std::pair<QAction*, QString>> tips = {
      {Channel, QStringLiteral("Select the channel in the entry alone (C)")},
      {ChPlus, QStringLiteral("Add the channel in the entry (* on the numeric pad)")},
      {ChMinus, QStringLiteral("Remove the channel in the entry (Shift and * on the numeric pad)")},
      {ChThru, QStringLiteral("Select from the last channel to the one in the entry (T)")},
      {ChAll, QStringLiteral("Select every channel with a level (A)")},
      {ChInvert, QStringLiteral("Invert the selection")},
      {ChLevel, QStringLiteral("Set the selected channels to the entry: percent, or a DMX value ending in \".\" (L)")},
      {ChPlusPros, QStringLiteral("Raise the selected channels by the step in percent (a fresh entry sets the step)")},
      {ChMinPros, QStringLiteral("Lower the selected channels by the step in percent (a fresh entry sets the step)")},
      {ChthruIF, QStringLiteral("Select from the last channel to the one in the entry, only channels with a level")},
  };
  for (const auto& [action, tip] : tips) action->setToolTip(tip);
  // Each lambda captures its own action and reads that action's tag when triggered, so one handler
  // serves all ten actions.
  for (QAction* action : {ChthruIF, Channel, ChPlus, ChMinus, ChThru, ChAll, ChInvert, ChLevel, ChPlusPros, ChMinPros})
    connect(action, &QAction::triggered, this, [this, action] { ExecuteChannelAction(action->data().toInt()); });
  // The rotation actions are connected straight to RotateLevels, so their tag of 0 is never read.
  RotateCw = MakeAction(this, QStringLiteral("Rc"), QStringLiteral("Rc"), 0);
  RotateCw->setToolTip(QStringLiteral("Move the levels of the selected channels up by the entry's number of places"));
  RotateCcw = MakeAction(this, QStringLiteral("Rcc"), QStringLiteral("Rcc"), 0);
  RotateCcw->setToolTip(
      QStringLiteral("Move the levels of the selected channels down by the entry's number of places"));
  connect(RotateCw, &QAction::triggered, this, [this] { RotateLevels(true); });
  connect(RotateCcw, &QAction::triggered, this, [this] { RotateLevels(false); });

  // ---- the format menu
  FormatMenu = new QMenu(this);
  FormatMenu->setObjectName(QStringLiteral("FormatMenu"));
  ShowBars1 = FormatMenu->addAction(QStringLiteral("Show Bars"));
  ShowBars1->setObjectName(QStringLiteral("ShowBars1"));
  ShowBars1->setCheckable(true);
  // toggled also fires on setChecked, so checking the action in code also switches the view's
  // bars.
  connect(ShowBars1, &QAction::toggled, this, [this](bool on) { ChannelBox->SetShowGraph(on); });
  FormatMenu->addSeparator();
  fFormatGroup = new QActionGroup(this);
  D_Decimal = MakeAction(this, QStringLiteral("D_Decimal"), QStringLiteral("Decimal"), CHF_Dec);
  D_Hex = MakeAction(this, QStringLiteral("D_Hex"), QStringLiteral("Hex"), CHF_Hex);
  D_Percent = MakeAction(this, QStringLiteral("D_Percent"), QStringLiteral("Percent"), CHF_Pros);
  for (QAction* action : {D_Decimal, D_Hex, D_Percent}) {
    action->setCheckable(true);
    fFormatGroup->addAction(action);
    FormatMenu->addAction(action);
    // Connecting to triggered rather than toggled matters: SetLevelformat calls setChecked, and
    // that does not fire triggered, so there is no loop.
    connect(action, &QAction::triggered, this,
            [this, action] { SetLevelformat(static_cast<TChanFormat>(action->data().toInt())); });
  }
  // The view starts in percent; the menu says so.
  D_Percent->setChecked(true);
  FormatMenu->addSeparator();
  // A QActionGroup is exclusive by default, so at most one of Numeric and Packed is checked.
  fLayoutGroup = new QActionGroup(this);
  Numeric1 = MakeAction(this, QStringLiteral("Numeric1"), QStringLiteral("Numeric"), LI_AllChannels);
  Packed1 = MakeAction(this, QStringLiteral("Packed1"), QStringLiteral("Packed"), LI_Packed);
  for (QAction* action : {Numeric1, Packed1}) {
    action->setCheckable(true);
    fLayoutGroup->addAction(action);
    FormatMenu->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, action] { ChannelBox->SetLayoutId(static_cast<int16_t>(action->data().toInt())); });
  }
  // Offered only while something decides what the packed layout shows.
  Packed1->setEnabled(false);
  User1 = FormatMenu->addAction(QStringLiteral("User"));
  User1->setObjectName(QStringLiteral("User1"));
  // There are no user layouts to choose from yet.
  User1->setEnabled(false);

  ChanViewmenu = new QMenu(this);
  ChanViewmenu->setObjectName(QStringLiteral("ChanViewmenu"));

  // ---- the level menu
  LevelMenu = new QMenu(this);
  LevelMenu->setObjectName(QStringLiteral("LevelMenu"));
  // This gives eleven entries, 0 to 100 in steps of 10. Each sends the same view command that the
  // L key uses for a percentage.
  for (int percent = 0; percent <= 100; percent += 10) {
    const QString caption = percent == 0     ? QStringLiteral("Off")
                            : percent == 100 ? QStringLiteral("Full")
                                             : QString::number(percent) + '%';
    QAction* action = LevelMenu->addAction(caption);
    action->setData(percent);
    connect(action, &QAction::triggered, this, [this, percent] { ChannelBox->ChanCommand(2007, percent); });
  }
}

void TChanFrame::LayoutChanged() {
  // When neither test holds (a user layout), both actions end up unchecked.
  Packed1->setChecked(ChannelBox->ShowPacked());
  Numeric1->setChecked(ChannelBox->LayoutId() == LI_AllChannels);
}

// ---------------------------------------------------------------------------
// Keys

void TChanFrame::FrameKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  TInpBox* box = fInpBox;
  if (!box || Key == 0) return;
  // The input box gets the key first; if it consumes the key (Key set to 0), no command runs.
  box->BoxKeyDown(Key, Shift);
  // While the box is hidden, for example InpBox1 in output-only mode, the command keys are left
  // alone.
  if (Key == 0 || box->isHidden()) return;
  // plain ignores the keypad modifier, so A and T count as plain whether or not they come from the
  // keypad.
  const bool plain = !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const bool shift = Shift & Qt::ShiftModifier;
  const bool keypad = Shift & Qt::KeypadModifier;
  int tag = -1;
  switch (Key) {
    case Qt::Key_Delete:
      // Only the edit mode takes it; otherwise the key is left alone.
      if (ChannelBox->EdLayMode()) {
        ChannelBox->DeleteLayobjects1();
        Key = 0;
      }
      return;
    // A with a modifier gets tag 0: the key is consumed but nothing runs.
    case Qt::Key_A: tag = plain ? CA_ChAll : 0; break;
    case Qt::Key_C: tag = CA_Channel; break;
    case Qt::Key_T: tag = plain ? CA_ChThru : 0; break;
    case Qt::Key_L: tag = CA_ChLevel; break;
    case Qt::Key_Asterisk:
      if (!keypad) return;
      tag = shift ? CA_ChMinus : CA_ChPlus;
      break;
    case Qt::Key_Plus:
      if (!keypad) return;
      // Shift with keypad plus is consumed without an action.
      tag = shift ? 0 : CA_ChLevel;
      break;
    case Qt::Key_Minus:
      if (!keypad) return;
      tag = CA_Channel;
      break;
    case Qt::Key_Slash:
      if (!keypad) return;
      tag = shift ? CA_ChAll : CA_ChThru;
      break;
    default: return;
  }
  // A key of the table is taken, also when it does nothing.
  Key = 0;
  // Keys never produce CA_ThruIfLevel, whose tag is 0; a tag of 0 here only means "consumed,
  // nothing to do".
  if (tag > 0) ExecuteChannelAction(tag);
}

void TChanFrame::FrameKeyPress(QChar& Key) {
  if (fInpBox && !Key.isNull()) fInpBox->BoxKeyPress(Key);
}

// ---------------------------------------------------------------------------
// Channel actions

void TChanFrame::ExecuteChannelAction(int Tag) {
  TActiveColl* coll = Activechans();
  TInpBox* box = fInpBox;
  if (!coll || !box) return;
  // Running an action brings back the frame's own box, except in output-only mode.
  if (box == InpBox1 && !FOutputOnly) InpBox1->show();
  const int32_t n = box->InpTall(false);
  switch (Tag) {
    case CA_Channel: coll->SelectChannelName(n, true); break;
    case CA_ChPlus: coll->AddChannelName(n, true); break;
    case CA_ChMinus: coll->RemoveChannelName(n, true); break;
    case CA_ChThru: coll->Thru(n, true); break;
    case CA_ChAll: coll->All(); break;
    case CA_ChInvert: coll->Invert(); break;
    case CA_ChLevel:
      // "200." is a DMX value, "50" a percentage; above 100 % only a beep.
      if (box->LastIsPoint() && n >= 0 && n < 256)
        ChannelBox->ChanCommand(15122, n);
      else if (n > 100)
        BeepHook()();
      else
        ChannelBox->ChanCommand(2007, n);
      break;
    case CA_ChPlusPros:
    case CA_ChMinPros:
      // A fresh entry sets the step, which is kept for the next time.
      if (box->IsInpReady() && n >= 1 && n <= 100) {
        PlusMinPros = static_cast<uint8_t>(n);
        box->SetInpUsed();
      }
      ChannelBox->ChanCommand(Tag == CA_ChPlusPros ? 2041 : 2040, PlusMinPros);
      return;
    case CA_ThruIfLevel: coll->Thru(n, true, true); break;
    default: return;
  }
  // Every action that reaches here marks the entry as used, including the level command when it
  // only beeps.
  box->SetInpUsed();
}

void TChanFrame::RotateLevels(bool Clockwise) {
  TActiveColl* coll = Activechans();
  if (!coll || coll->Count() < 2 || !fInpBox) return;
  const int k = coll->Count();
  // This brings any input into 0..k-1. For k = 4, an input of -1 gives ((-1 % 4) + 4) % 4 = 3, and
  // an input of 6 gives 2.
  const int r = ((fInpBox->InpTall(false) % k) + k) % k;
  std::vector<uint16_t> channels(static_cast<size_t>(k));
  std::vector<uint8_t> levels(static_cast<size_t>(k));
  for (int i = 0; i < k; ++i) {
    channels[i] = coll->ChannelAt(i);
    levels[i] = coll->GetLevel(channels[i]);
  }
  std::vector<uint8_t> moved(static_cast<size_t>(k));
  // Example with levels [10, 20, 30] and r = 1: clockwise gives [30, 10, 20]; counter-clockwise
  // writes index i + 2 and gives [20, 30, 10].
  for (int i = 0; i < k; ++i) moved[(Clockwise ? i + r : i + k - r) % k] = levels[i];
  for (int i = 0; i < k; ++i) coll->SetLevel(channels[i], moved[i]);
  // The collection is marked dirty once, after all the levels are written.
  coll->SetFieldContentDirty();
  fInpBox->SetInpUsed();
}

}  // namespace vela
