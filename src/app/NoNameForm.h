#pragma once
// TNoNameWindow: a plain top-level tool window that hosts one property frame
// or other content. It can stay on top, can be docked into the main window's
// dock area, fades in when run modally, closes on the host's command keys
// and describes its position and content as a layout string (FormAsString)
// from which CreateFormFromStrings rebuilds it.
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/Messages.h"

class QAction;
class QEventLoop;
class QMenu;

namespace vela {

class TPropsFrame;
class TVelaObject;

// The command message of the views and hosts: WParam points to a
// TCommandRecord. A window that handles it marks it consumed.
constexpr uint32_t WM_VelaCommand = 33877;
// The notice a tool window sends its controls when it is activated
// (WParam 1; 15 again when docked).
constexpr uint32_t WM_WindowNotice = 33879;
// System commands of the window menu.
constexpr int SC_StayOnTop = 1026;
constexpr int SC_Dockable = 1027;
// Commands a tool window answers.
constexpr uint16_t CMD_Close = 1086;
constexpr uint16_t CMD_Maximise = 1123;

struct TCommandRecord {
  uint16_t Kind = 0;  // 1: a command
  uint16_t Command = 0;
  int32_t Value = 0;
  QObject* HandledBy = nullptr;  // set by the window that consumed it
};

// Modal results.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TNoNameWindow : public QWidget, public TMessageReceiver {
  Q_OBJECT

 public:
  explicit TNoNameWindow(QWidget* AOwner = nullptr);
  // A modal tool window: OkCommand ends a modal run with OK; fades in.
  static TNoNameWindow* CreateModal1(QWidget* aOwner, uint16_t aOkCommand);
  ~TNoNameWindow() override;

  // ---- content
  // Puts Content into the window, filling it (the window owns it).
  void SetContent(QWidget* Content);
  // The single child control when it is a property frame, else null.
  TPropsFrame* ContainedEdit() const;
  // The single child control, or null.
  QWidget* Content() const;

  // ---- layout strings
  // "Left,Top,Width,Height,Visible,Floating,ClassName,NoSelOnClick[,PropsFrame]".
  QString FormAsString() const;
  // Bounds from Left/Top (default 0) and Width/Height (default 200),
  // NoSelOnClick when it holds a Boolean, the property frame of
  // "PropsFrame" (rebuilt over TopObject) filling the window.
  void CreateFormFromStrings(const QStringList& Strings, TVelaObject* TopObject);
  // The window stores nothing itself.
  bool StoreToIni(const QString&) const { return false; }

  // ---- properties
  bool KeepUnselected() const { return fKeepUnselected; }
  void SetKeepUnselected(bool v) { fKeepUnselected = v; }
  bool NoSelOnClick() const { return fNoSelOnClick; }
  void SetNoSelOnClick(bool v);
  bool Dockable() const { return fDockable; }
  void SetDockable(bool Value);
  bool KeepUndockable() const { return fKeepUndockable; }
  void SetKeepUndockable(bool Value);
  bool NoFreeOnClose() const { return fNoFreeOnClose; }
  void SetNoFreeOnClose(bool Value);
  bool EscAsClosedDisabled() const { return fEscAsClosedDisabled; }
  void SetEscAsClosedDisabled(bool v) { fEscAsClosedDisabled = v; }
  bool StayOnTop() const;
  void SetStayOnTop(bool Value);
  bool AsModal() const { return fAsModal; }
  uint16_t OkCommand() const { return fOkCommand; }
  // Not docked (or docked in a dock that floats itself).
  bool Floating() const;
  // The dock that holds the window while docked, else null.
  QDockWidget* DockHolder() const { return fDock; }

  // The main window whose dock area takes dockable tool windows; the main
  // window sets it at start-up.
  static QPointer<QMainWindow>& DockSite();

  // ---- window menu (the system menu's entries): "Stay on top" and, unless
  // KeepUndockable, "Dockable"; right-click on the window's free area.
  QMenu* SystemMenu() const { return fSystemMenu; }
  QAction* StayOnTop1() const { return fStayOnTop1; }
  QAction* Dockable1() const { return fDockable1; }
  void SysCommand(int Command);

  // ---- modal run
  // Shows the window modally until it closes; the modal result.
  int ShowModal();
  int ModalResult() const { return fModalResult; }
  void SetModalResult(int Value);

  // ---- fade-in: 0, 51, ... 255 every 40 ms
  QTimer* FadeTimer() const { return fFadeTimer; }
  int AlphaBlendValue() const { return fAlpha; }
  bool AlphaBlend() const { return fAlphaBlend; }
  void FadeTimerTimer();

  // Command messages (WM_VelaCommand).
  void Dispatch(TMessage& Message) override;

 signals:
  // The window is about to close (after its frame agreed): the moment to
  // remember its layout string.
  void Closing(TNoNameWindow* Window);

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildSystemMenu();
  void UpdateMenuChecks();
  void Dock();
  void Undock();
  void BroadcastNotice(intptr_t Code);

  bool fKeepUnselected = false;
  bool fNoSelOnClick = false;
  bool fAsModal = false;
  bool fDockable = false;
  bool fKeepUndockable = false;
  bool fNoFreeOnClose = false;
  bool fEscAsClosedDisabled = false;
  bool fStayOnTop = false;
  int fDoNotExecDocked = 0;
  uint16_t fOkCommand = 0;
  int fModalResult = mrNone;
  int fAlpha = 255;
  bool fAlphaBlend = false;
  QTimer* fFadeTimer = nullptr;
  QMenu* fSystemMenu = nullptr;
  QAction* fStayOnTop1 = nullptr;
  QAction* fDockable1 = nullptr;
  QPointer<QDockWidget> fDock;
  QEventLoop* fModalLoop = nullptr;
};

}  // namespace vela
