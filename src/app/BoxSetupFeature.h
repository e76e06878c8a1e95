#pragma once
// The box setup windows and dialogs the box objects open: a box's Set IP
// dialog over the main window, the question before a box restarts to store
// its changes (not asked again this session once the operator says so), the output maps of "Show Output", "Show
// Input" and "Show Block content", and a box's "Advanced Setup…" in a tool
// window of its own (BoxSetupWindows.h).
#include "app/MainWindowFeature.h"

namespace vela {

class TBoxSetupFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void Start(TTyxBoxes& Boxes) override;
  void RegisterToolWindowKinds(TToolWindows& Windows) override;
  void Close() override;
  void Stop() override;

 private:
  bool fRestartWithoutAsking = false;
};

}  // namespace vela
