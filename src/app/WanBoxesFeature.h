#pragma once
// "Tools" -> "WAN Boxes...": boxes outside the local network, entered by
// address, in the box manager's own setup frame (tool window kind
// "WanBoxes"), which writes the file of --boxes-file.
#include "app/MainWindowFeature.h"

namespace vela {

class TWanBoxesFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void AddMenuEntries() override;
  void RegisterToolWindowKinds(TToolWindows& Windows) override;
};

}  // namespace vela
