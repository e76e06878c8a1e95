#pragma once
// The "Log" dock (LogDock.h) under the lists: the box manager's events,
// recorded from the start while hidden; "View" -> "Log" shows it. A refused
// edit also shows in the status bar for a few seconds.
#include "app/MainWindowFeature.h"

namespace vela {

class TLogFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void Start(TTyxBoxes& Boxes) override;
  void AddMenuEntries() override;
  void AddDocks() override;

  static constexpr int kRefusalShownMs = 6000;
};

}  // namespace vela
