#pragma once
// One feature of the main window (the Ports view, the problems, the log
// dock, the interface chooser, a tool...): a unit that brings its menu
// entries, docks, status-bar parts, tool windows and settings to the window
// through these calls. The window owns its features in a list and calls each
// step on all of them in list order, so the list's order is the order of the
// entries within a menu and of the parts in the status bar; the closing
// steps run in the reverse order.
//
// A new feature: derive from TMainWindowFeature, override the steps it
// needs, and add it to the list in TBasicVelaAppForm1::AddFeatures. What it
// makes it keeps itself; what other code reaches by name goes into the
// window's parts (MainWindowParts.h).
#include <QObject>

namespace vela {

class TBasicVelaAppForm1;
class TToolWindows;
class TTyxBoxes;
struct TTyxNetOptions;

// A QObject so that its connections end with it.
class TMainWindowFeature : public QObject {
 public:
  explicit TMainWindowFeature(TBasicVelaAppForm1& Window) : fWindow(Window) {}

  // ---- while the window is made, in this order
  // Before the box manager's network starts: how it starts.
  virtual void PrepareNet(TTyxNetOptions& Net) { (void)Net; }
  // The network started (or failed): the feature's objects and views.
  virtual void Start(TTyxBoxes& Boxes) { (void)Boxes; }
  // Entries of the window's menus (MenuFile() ... MenuHelp()) and shortcuts.
  virtual void AddMenuEntries() {}
  // Permanent parts of the status bar, left to right in list order.
  virtual void AddStatusParts() {}
  // What the feature remembered from the last run.
  virtual void LoadSettings() {}
  // The kinds of tool window it opens; the windows open at the last exit
  // come back right after all kinds are registered.
  virtual void RegisterToolWindowKinds(TToolWindows& Windows) { (void)Windows; }
  // Dock widgets, added after the tool windows came back.
  virtual void AddDocks() {}

  // ---- while the window runs
  // With every status bar update (once a second and after box events).
  virtual void UpdateStatus() {}

  // ---- while the window closes, in the reverse order
  // The window is closing: windows of the feature's own go.
  virtual void Close() {}
  // What the feature remembers for the next run (the window syncs the
  // settings after all have written).
  virtual void SaveSettings() {}
  // Before the box manager goes: let go of the objects of its tree and of
  // the hooks the feature installed.
  virtual void Stop() {}

 protected:
  TBasicVelaAppForm1& Window() const { return fWindow; }

 private:
  TBasicVelaAppForm1& fWindow;
};

}  // namespace vela
