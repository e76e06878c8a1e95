#pragma once
// "View" -> "Object Explorer...": the general browser over the program's
// objects under one root (ExplorerRoot.h: the box manager and the MIDI
// object), the device tree with the settings of the focused object beside
// it. The object menus' "Edit ..." and "Explore ..." windows are general
// browsers too (tool window kind "Explore"), remembered by a key made of
// their mode and the node texts from the box manager down.
#include <QString>

#include "app/MainWindowFeature.h"

namespace vela {

class TExplorerRoot;
class TGeneralBrowser;
class TVelaObject;

class TExplorerFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void Start(TTyxBoxes& Boxes) override;
  void AddMenuEntries() override;
  void RegisterToolWindowKinds(TToolWindows& Windows) override;
  void Stop() override;

  TExplorerRoot* Root() const { return fRoot; }
  // Opens (or brings forward) the Object Explorer: the box manager's tree
  // with the boxes' DMX areas and the DMX pool protocol (DeviceTree.h).
  TGeneralBrowser* Open();

  // The key under which a general browser over Obj is remembered, and the
  // object of such a key (null when it is gone).
  QString ObjectKey(TVelaObject* Obj, int Mode) const;
  TVelaObject* ObjectOfKey(const QString& Key, int* Mode = nullptr) const;

 private:
  // A general browser over Obj showing the device tree.
  static TGeneralBrowser* OpenDeviceBrowser(TVelaObject* Obj, int Mode);
  TExplorerRoot* fRoot = nullptr;
};

}  // namespace vela
