#pragma once
// The main window of the Device Browser: the box list. It creates the box
// manager, starts its network and shows its boxes as a list with columns.
// Everything else in it (the Ports view, the status bar's parts, the log,
// the tools) is a feature (MainWindowFeature.h) that the window owns in a
// list and calls while it is made, runs and closes.
#include <QMenuBar>
#include <memory>
#include <vector>

#include "app/BasicAppFprm.h"
#include "app/MainOptions.h"
#include "app/MainWindowFeature.h"
#include "app/MainWindowParts.h"

class QAction;
class QMenu;
class QStackedWidget;

namespace vela {

class TExplorerRoot;
class TGeneralBrowser;
class TMidiDevices;
class TToolWindows;
class TTyxBoxes;
class TVelaBrowser;

class TBasicVelaAppForm1 : public TBasicVelaAppForm, public TMainWindowParts {
  Q_OBJECT
 public:
  explicit TBasicVelaAppForm1(TMainWindowOptions Options, QWidget* parent = nullptr);
  ~TBasicVelaAppForm1() override;

  // Title, one blank and the product version (the blank stays when the
  // version is empty).
  static QString MainCaption(const QString& title, const QString& productVersion);

  // The box list: a row per box.
  TVelaBrowser* VelaBrowser1 = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QAction* About1 = nullptr;
  QAction* Quit1 = nullptr;

  // The menus of the menu bar, in this order: "File", "View", "Box" (the
  // selected box's actions), "Tools", "Help". Features add their entries in AddMenuEntries; other parts of
  // the program may add theirs at any later time, for example
  //   QAction* a = window->MenuTools()->addAction(QStringLiteral("WAN Boxes..."));
  //   QObject::connect(a, &QAction::triggered, window, [window] { ... });
  // "File" holds "Quit" (add entries in front of it with insertAction);
  // "Help" holds "About". A menu without entries is hidden from the bar and
  // shows itself as soon as something is added.
  QMenu* MenuFile() const { return fMenuFile; }
  QMenu* MenuView() const { return fMenuView; }
  QMenu* MenuBox() const { return fMenuBox; }
  QMenu* MenuTools() const { return fMenuTools; }
  QMenu* MenuHelp() const { return fMenuHelp; }

  // The browser's root: the box manager.
  TTyxBoxes* BoxManager() const { return fBoxes; }
  // What the program was started with.
  const TMainWindowOptions& Options() const { return fOptions; }
  // The window's middle: the box list and the other lists (the Ports view);
  // one of them shows.
  QStackedWidget* ListViews() const { return fListViews; }
  // The tool windows by name, their layouts kept in the settings; see
  // ToolWindows.h for how to open content in a tool window.
  TToolWindows* ToolWindows() const { return fToolWindows; }

  // The feature of type T, or null when the window has none.
  template <class T>
  T* Feature() const {
    for (const std::unique_ptr<TMainWindowFeature>& feature : fFeatures)
      if (auto* found = dynamic_cast<T*>(feature.get())) return found;
    return nullptr;
  }

  // ---- what features offer, asked of the window
  // The computer's MIDI ports, listed at start.
  TMidiDevices* MidiDevices() const;
  // The Object Explorer's root, above the box manager and the MIDI object.
  TExplorerRoot* ExplorerRoot() const;
  // Opens (or brings forward) the Object Explorer.
  TGeneralBrowser* OpenObjectExplorer();
  // Restarts the box manager's sockets (and its DMX pool's) at once on the
  // interface Name (empty: the system's choice) and remembers it for the
  // next start; false when the network did not start (the status line says why).
  bool UseNetworkInterface(const QString& Name);

  // Asks every feature to update its part of the status bar.
  void UpdateStatusBar();

 protected:
  virtual void FormCreate();
  void About1Click();
  // The open tool windows are remembered before they close with the window.
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateMenus();
  // The window's features, in the order of their menu entries and status-bar parts.
  void AddFeatures();
  // The window's size and place from the last run (or a default that shows
  // a two-port row).
  void RestoreWindowLayout();
  void SaveSettings();
  void StartToolWindows();
  void StartStatusUpdates();
  void SaveAndCloseToolWindows();
  // Calls Step on every feature in list order (Reverse: the other way).
  template <class TStep>
  void ForEachFeature(TStep Step, bool Reverse = false);

  TMainWindowOptions fOptions;
  QMenu* fMenuFile = nullptr;
  QMenu* fMenuView = nullptr;
  QMenu* fMenuBox = nullptr;
  QMenu* fMenuTools = nullptr;
  QMenu* fMenuHelp = nullptr;
  // Freed with the window; the browser shows it until then.
  TTyxBoxes* fBoxes = nullptr;
  QStackedWidget* fListViews = nullptr;
  TToolWindows* fToolWindows = nullptr;
  bool fToolWindowsSaved = false;
  std::vector<std::unique_ptr<TMainWindowFeature>> fFeatures;
};

}  // namespace vela
