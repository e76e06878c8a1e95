#pragma once
// TChanFrame: the panel around a channel view. A tool strip area at the top,
// a joystick bar at the left, the view with its scroll bars, and a status
// line at the bottom that names the channel under the pointer and holds the
// frame's channel number input box. Keys select channels and set levels
// ("5" then "*" on the numeric pad adds channel 5, "50" then "L" sets the
// selected channels to 50 %); the channel actions, the format menu and the
// level menu do the same from the mouse. In output-only mode the frame
// monitors: no joystick bar, no input box, no right-button level changes,
// and the levels repaint every 100 ms.
//
// The implementation is split by role: ChanViewFrame.cpp (construction,
// properties, notifications, mouse) and ChanViewFrame_actions.cpp (keys,
// channel actions, rotation, menus).
#include <QFrame>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

#include "channels/ChanColl.h"
#include "channels/ChannelView.h"
#include "channels/SViews.h"
#include "platform/Messages.h"

class QAction;
class QActionGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;

namespace vela {

class TInpBox;

// The joystick bar: a green band up from the middle for a positive value, a
// red band down from it for a negative one; full deflection (+-255) fills
// half the bar.
class TJoystickBar : public QWidget {
  Q_OBJECT
 public:
  explicit TJoystickBar(QWidget* Parent = nullptr);
  int32_t Value() const { return fValue; }
  // Limited to -255..255; repaints.
  void SetValue(int32_t Value);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  int32_t fValue = 0;
};

// Text for the status line of a channel.
using TChannelHint = std::function<QString(uint16_t Channel)>;

// Tags of the channel actions.
enum : int {
  CA_ThruIfLevel = 0,
  CA_Channel = 1,
  CA_ChPlus = 2,
  CA_ChMinus = 3,
  CA_ChThru = 4,
  CA_ChAll = 5,
  CA_ChInvert = 6,
  CA_ChLevel = 7,
  CA_ChPlusPros = 8,
  CA_ChMinPros = 9,
};

class TChanFrame : public QFrame, public TViewReceiver, public TMessageReceiver {
  Q_OBJECT

 public:
  explicit TChanFrame(QWidget* AOwner = nullptr);
  ~TChanFrame() override;

  // ---- components
  QFrame* Panel1 = nullptr;         // the status line
  QLabel* MouseOverView = nullptr;  // the channel under the pointer
  TInpBox* InpBox1 = nullptr;       // the frame's own channel number entry
  QFrame* ControlBar1 = nullptr;    // the tool strips of a derived frame
  QFrame* TrackPanel = nullptr;     // holds the joystick bar
  TJoystickBar* Joy = nullptr;
  QWidget* ChanPanel = nullptr;      // the scroll bars and the view area
  QScrollBar* HScrollBar = nullptr;  // user layouts only
  QScrollBar* ScrollBar1 = nullptr;
  QWidget* Chanviewbox = nullptr;  // the view area
  QLabel* NoinputPanel = nullptr;  // "No Input" instead of the view
  QTimer* Timer1 = nullptr;        // level repaint in output-only mode
  QMenu* FormatMenu = nullptr;
  QAction* ShowBars1 = nullptr;
  QAction* D_Decimal = nullptr;
  QAction* D_Hex = nullptr;
  QAction* D_Percent = nullptr;
  QAction* Numeric1 = nullptr;
  QAction* Packed1 = nullptr;
  QAction* User1 = nullptr;
  QMenu* ChanViewmenu = nullptr;  // the view area's context menu (empty)
  QMenu* LevelMenu = nullptr;     // "Off", "10%" .. "90%", "Full"
  // The channel actions, by tag (CA_...).
  QAction* ChthruIF = nullptr;
  QAction* Channel = nullptr;
  QAction* ChPlus = nullptr;
  QAction* ChMinus = nullptr;
  QAction* ChThru = nullptr;
  QAction* ChAll = nullptr;
  QAction* ChInvert = nullptr;
  QAction* ChLevel = nullptr;
  QAction* ChPlusPros = nullptr;
  QAction* ChMinPros = nullptr;
  // Rotation of the selected channels' levels.
  QAction* RotateCw = nullptr;   // "Rc"
  QAction* RotateCcw = nullptr;  // "Rcc"
  TChannelview* ChannelBox = nullptr;

  // ---- the view's properties
  std::span<uint8_t> Field() const { return ChannelBox->Field(); }
  void SetField(std::span<uint8_t> Value) { ChannelBox->SetField(Value); }
  uint16_t MaxChan() const { return ChannelBox->MaxChan(); }
  // The view changes only when the value differs.
  virtual void SetMaxChan(uint16_t Value);
  TChanFormat Levelformat() const { return ChannelBox->Chanformat(); }
  // The view's format; the matching format action is checked.
  void SetLevelformat(TChanFormat Value);
  const TOnGetLevel& OnGetLevel() const { return ChannelBox->OnGetLevel(); }
  void SetOnGetLevel(TOnGetLevel Value) { ChannelBox->SetOnGetLevel(std::move(Value)); }
  const TOnGetLevel& OnGetDisplayLevel() const { return ChannelBox->OnGetDisplayLevel(); }
  void SetOnGetDisplayLevel(TOnGetLevel Value) { ChannelBox->SetOnGetDisplayLevel(std::move(Value)); }
  const TOnSetLevel& OnSetLevel() const { return ChannelBox->OnSetLevel(); }
  void SetOnSetLevel(TOnSetLevel Value) { ChannelBox->SetOnSetLevel(std::move(Value)); }
  const TOnChannelInPacked& OnChannelInPacked() const { return ChannelBox->OnChannelInPacked(); }
  // "Packed" is offered only while this event is assigned.
  void SetOnChannelInPacked(TOnChannelInPacked Value);
  TActiveColl* Activechans() const { return ChannelBox->Activechans(); }

  // ---- own properties
  int32_t Joylevel() const { return fJoyLevel; }
  // Limited to -255..255; the joystick bar shows it.
  void SetJoylevel(int32_t Value);
  bool OutputOnly() const { return FOutputOnly; }
  // Monitoring: no joystick bar, no own input box, no level changes by the
  // right button, levels repainted every 100 ms; the selection is emptied.
  virtual void SetOutputOnly(bool Value);
  const TChannelHint& GetchannelHint() const { return FGetchannelHint; }
  void SetGetchannelHint(TChannelHint Value) { FGetchannelHint = std::move(Value); }
  // Asks the host to renew its caption.
  std::function<void()> OnSetFormCaption;
  // The entry the frame works with: the application's current input box
  // when there is one, else InpBox1.
  TInpBox* MyInputBox() const { return fInpBox; }
  int32_t InNumberLink() const { return -1; }
  // Step of "+%" and "-%" in percent; a fresh entry sets it.
  uint8_t PlusMinPros = 5;

  // ---- operations
  void RefreshLayout(bool Rebuild) { ChannelBox->ReCreateLauyout(Rebuild, true); }
  void UpdateLevels();
  int MaxVisibleChannels() const;
  // The status line: empty for 0, else the hint or the number.
  void ShowChannelText(uint16_t Channel);
  // Runs the channel action of a tag with the input box's number.
  void ExecuteChannelAction(int Tag);
  // Moves the levels of the held channels round by the input number of
  // places, upwards ("Rc") or downwards ("Rcc"); needs two channels.
  void RotateLevels(bool Clockwise);
  // The key handler of the view, the frame and its scroll bar: the input
  // box first, then the command keys. A consumed key is set to 0.
  void FrameKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  // Every character goes to the input box.
  void FrameKeyPress(QChar& Key);

  // The beep of a refused level; tests replace it.
  static std::function<void()>& BeepHook();

  void ViewNotify(TViewNotify& Notification) override;
  // Framework broadcasts (the base handles none).
  void Dispatch(TMessage& Message) override;

 protected:
  struct TDeferView {};
  // Builds the frame without its view; the derived constructor calls
  // InitView once it can make its own kind of view.
  TChanFrame(QWidget* AOwner, TDeferView);
  void InitView();
  // Makes the view (a plain TChannelview here) over the collection Coll
  // (null: the view makes its own).
  virtual TChannelview* CreateChannelView(TActiveColl* Coll);
  // Told after every layout change of the view.
  virtual void LayoutChanged();

  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  // The middle row: joystick bar and view area (a derived frame adds to it).
  QHBoxLayout* fBodyLayout = nullptr;
  // The tool strips' row inside ControlBar1.
  QHBoxLayout* fControlBarLayout = nullptr;
  QActionGroup* fFormatGroup = nullptr;
  QActionGroup* fLayoutGroup = nullptr;

 private:
  void BuildComponents();
  void BuildMenusAndActions();
  void WireView();
  void FocusChanged(QWidget* Old, QWidget* Now);
  void Timer1Timer();

  bool Joylevelupdate = false;
  int32_t fJoyLevel = 0;
  bool FOutputOnly = false;
  TChannelHint FGetchannelHint;
  TInpBox* fInpBox = nullptr;
  QPoint LastMouseXy{-1, -1};
  bool fInMousetrap = false;
};

}  // namespace vela
