#pragma once
// "Tools" -> "DMX Monitor...": the live levels of every DMX pool universe
// heard on the network (tool window kind "DmxMonitor", over the box
// manager's DMX pool); where the Art-Net and sACN receivers run, a bar above
// it chooses one universe of theirs or the pool's, merged or per source.
#include "app/MainWindowFeature.h"
#include "tyx/PortUniverse.h"

class QWidget;

namespace vela {

class TDmxMonitorFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void AddMenuEntries() override;
  void RegisterToolWindowKinds(TToolWindows& Windows) override;

  // Opens (or brings forward) the monitor; null (and the reason in the
  // status line) when the DMX pool does not run.
  QWidget* Open();
  // Opens the monitor on one universe (merged).
  QWidget* OpenUniverse(const TPortUniverse& Universe);
};

}  // namespace vela
