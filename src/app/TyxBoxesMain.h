#pragma once
// The main window of the Device Browser: the box list. It creates the box
// manager, starts its network and shows its boxes as a list with columns.
#include <QMenuBar>
#include <memory>

#include "app/BasicAppFprm.h"
#include "app/MainOptions.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;

namespace vela {

class TExplorerRoot;
class TGeneralBrowser;
class TMidiDevices;
class TToolWindows;
class TLogDock;
class TTyxBoxes;
class TTyxPortList;
class TRoutingStore;
class TTyxProblems;
class TVelaBrowser;
class TVelaObject;

class TBasicVelaAppForm1 : public TBasicVelaAppForm {
  Q_OBJECT
 public:
  explicit TBasicVelaAppForm1(TMainWindowOptions Options, QWidget* parent = nullptr);
  ~TBasicVelaAppForm1() override;

  // Title, one blank and the product version (the blank stays when the
  // version is empty).
  static QString MainCaption(const QString& title, const QString& productVersion);

  // The box list: a row per box.
  TVelaBrowser* VelaBrowser1;
  // The Ports view: a row per port of every box, the same columns in every row.
  TVelaBrowser* PortsBrowser1 = nullptr;
  QMenuBar* MainMenu1;
  QAction* About1;
  QAction* Quit1;
  // "View" -> "Object Explorer...": the general browser over the program's
  // objects (the box manager and the MIDI object).
  QAction* ObjectExplorer1;
  QAction* Identify1 = nullptr;
  // "Tools" -> "MIDI Ports...": the general browser over the MIDI object.
  QAction* MidiPorts1 = nullptr;
  // "Tools" -> "WAN Boxes...": the predefined boxes frame in a tool window.
  QAction* WanBoxes1 = nullptr;
  // "Tools" -> "DMX Monitor...": the live levels of the DMX pool universes heard.
  QAction* DmxMonitor1 = nullptr;
  // The box manager's events; "View" -> "Log" shows it.
  TLogDock* LogDock1 = nullptr;
  // "File" -> "Network Interface...": the interface the boxes are found through.
  QAction* NetworkInterface1 = nullptr;
  // "View" -> "Boxes" / "Ports": which of the two lists the window shows.
  QAction* ViewBoxes1 = nullptr;
  QAction* ViewPorts1 = nullptr;

  // The menus of the menu bar, in this order: "File", "View", "Tools",
  // "Help". Other parts of the program add their entries here, once, right
  // after the window is built, for example
  //   QAction* a = window->MenuTools()->addAction(QStringLiteral("WAN Boxes..."));
  //   QObject::connect(a, &QAction::triggered, window, [window] { ... });
  // "File" holds "Quit" (add entries in front of it with insertAction);
  // "Help" holds "About". A menu without entries is hidden from the bar and
  // shows itself as soon as something is added.
  QMenu* MenuFile() const { return fMenuFile; }
  QMenu* MenuView() const { return fMenuView; }
  QMenu* MenuTools() const { return fMenuTools; }
  QMenu* MenuHelp() const { return fMenuHelp; }

  // The browser's root: the box manager.
  TTyxBoxes* BoxManager() const;
  // The computer's MIDI ports, listed at start.
  TMidiDevices* MidiDevices() const { return fMidi; }
  // The Object Explorer's root, above the box manager and the MIDI object.
  TExplorerRoot* ExplorerRoot() const { return fExplorerRoot; }
  // The Ports view's root: the ports of the manager's boxes.
  TTyxPortList* PortList() const { return fPortList; }

  // The list the window shows (the box list or the Ports view); switching
  // is remembered for the next start.
  enum class TListView { Boxes, Ports };
  TListView ListView() const;
  void SetListView(TListView View);
  TVelaBrowser* CurrentBrowser() const;

  // The tool windows by name, their layouts kept in the settings; see
  // ToolWindows.h for how to open content in a tool window.
  TToolWindows* ToolWindows() const { return fToolWindows; }
  // Opens (or brings forward) the Object Explorer: the box manager's tree
  // with the boxes' DMX areas and the DMX pool protocol (DeviceTree.h).
  TGeneralBrowser* OpenObjectExplorer();
  // Opens (or brings forward) the MIDI Ports window.
  TGeneralBrowser* OpenMidiPorts();
  // Opens (or brings forward) the DMX monitor; null (and the reason in the
  // status line) when the DMX pool does not run.
  QWidget* OpenDmxMonitor();

  // The key under which a general browser over Obj is remembered (its mode
  // and the node texts from the box manager down), and the object of such
  // a key (null when it is gone).
  QString ObjectKey(TVelaObject* Obj, int Mode) const;
  TVelaObject* ObjectOfKey(const QString& Key, int* Mode = nullptr) const;

 protected:
  virtual void FormCreate();
  void About1Click();
  // The open tool windows are remembered before they close with the window.
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateMenus();
  // A general browser over Obj showing the device tree (the object menus'
  // "Edit ..." and "Explore ..." windows).
  TGeneralBrowser* OpenDeviceBrowser(TVelaObject* Obj, int Mode);
  // The box list's own parts (BoxListWindow.cpp): the window's size and
  // place from the last run (or a default that shows a two-port row), the
  // list's remembered column widths.
  void RestoreWindowLayout();
  void SaveWindowLayout();
  void SetUpBoxList();
  void SetUpPortsView();
  void SetUpListBrowser(TVelaBrowser* Browser, const QString& SettingsKey);
  void RegisterToolWindowKinds();
  void SaveAndCloseToolWindows();
  // Ctrl+I: every selected box (or the box of every selected port) flashes its LEDs.
  void IdentifySelected();

 public:
  // The status bar's counts: "N boxes · A alive · S not alive · R need restart".
  static QString BoxCountsText(const TTyxBoxes& Boxes);
  // The status bar's network part: the interface the box manager uses.
  static QString InterfaceText(const TTyxBoxes& Boxes);
  // Restarts the box manager's sockets (and its DMX pool's) at once on the
  // interface Name (empty: the system's choice) and remembers it for the
  // next start; false when the network did not start (the status line says why).
  bool UseNetworkInterface(const QString& Name);
  // "File" -> "Network Interface...".
  void ChooseNetworkInterface();
  // The interface to start on: --interface, else the one chosen in an earlier
  // run; one that is gone leaves the choice to the system, and the status bar
  // says so.
  QString StartInterface();
  void UpdateStatusBar();
  // Looks for setup problems among the boxes; both lists mark their cells
  // and the status bar counts them (done with every status bar update).
  void CheckProblems();
  const TTyxProblems& Problems() const { return *fProblems; }
  QLabel* CountsLabel = nullptr;
  QLabel* ProblemsLabel = nullptr;
  QLabel* InterfaceLabel = nullptr;

 private:
  TMainWindowOptions fOptions;
  QMenu* fMenuFile = nullptr;
  QMenu* fMenuView = nullptr;
  QMenu* fMenuTools = nullptr;
  QMenu* fMenuHelp = nullptr;
  // Freed with the window; the browser shows it until then.
  TTyxBoxes* fBoxes = nullptr;
  TMidiDevices* fMidi = nullptr;
  TExplorerRoot* fExplorerRoot = nullptr;
  TTyxPortList* fPortList = nullptr;
  // Why the interface chosen in an earlier run is not used (shown in the status bar).
  QString fInterfaceNotice;
  QStackedWidget* fListViews = nullptr;
  QActionGroup* fViewGroup = nullptr;
  std::unique_ptr<TTyxProblems> fProblems;
  TToolWindows* fToolWindows = nullptr;
  bool fToolWindowsSaved = false;
  // The DMX routing between runs (RoutingStore.h).
  TRoutingStore* fRouting = nullptr;
};

}  // namespace vela
