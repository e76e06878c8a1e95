#pragma once
// The "Box" menu of the menu bar: the row actions of the box selected in the
// list the window shows (in the Ports view, the box of the selected port),
// found without a right click: "Identify" (Ctrl+I, every selected box),
// "Advanced Setup…", "Set IP…" and "Restart". Set IP and Restart take the
// road of the box's IP and status cells, so they ask and check as those do.
#include "app/MainWindowFeature.h"

class QAction;

namespace vela {

class TCustomTyxBox;
class TTyxBox;

class TBoxMenuFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void AddMenuEntries() override;

  // The box the entries act on: the focused row's box, else null.
  TCustomTyxBox* SelectedBox() const;

 private:
  // Enables the entries that the selected box offers while the menu is open;
  // closed, all stay enabled so that their shortcuts work.
  void UpdateEntries(bool MenuOpen);
  // Each box once, however many of its ports are selected.
  void IdentifySelected();
  TTyxBox* SelectedFullBox() const;

  QAction* fAdvancedSetup = nullptr;
  QAction* fSetIp = nullptr;
  QAction* fRestart = nullptr;
};

}  // namespace vela
