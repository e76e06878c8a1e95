#pragma once
// The DMX monitor: an output map over the DMX pool's out area, the live
// levels of every pool universe heard on the network. While it is open the
// pool gives each universe it hears an out block of its own (up to sixteen);
// the packed layout, which it starts with, shows the channels of those
// universes one after the other, and "No Input" stands in the window until
// the first one is heard. The status line names the block, net group,
// universe and channel under the pointer.
//
// Made with a universe overview, a bar above the map chooses what it shows:
// "Universe" lists, beside the pool's universes heard, every universe of the
// overview (Art-Net, sACN and pool universes used, heard or watched), and
// "Source" shows one of them merged or as one of its sources sends it. One
// universe shows in a block of the monitor's own, filled from the overview.
#include <QTimer>
#include <QWidget>
#include <optional>

#include "dmx/ObjRef.h"
#include "tyx/PortUniverse.h"

class QComboBox;

namespace vela {

class TDmxArea;
class TDmxBlock;
class TOutputform;
class TUniverseOverview;
class TVelaPoolProtocol;

// A new monitor window over Pool (shown by the caller); null without a pool.
TOutputform* MakeDmxMonitor(TVelaPoolProtocol* Pool, TUniverseOverview* Overview = nullptr);
// Shows Universe (merged) on a monitor made with an overview; false when it has none.
bool ShowMonitorUniverse(TOutputform* Monitor, const TPortUniverse& Universe);

// The bar of "Universe" and "Source" choosers above the map.
class TMonitorChoice : public QWidget {
  Q_OBJECT

 public:
  TMonitorChoice(TOutputform& Form, TVelaPoolProtocol* Pool, TUniverseOverview& Overview);
  ~TMonitorChoice() override;

  // Item 0: the pool's universes heard (when there is a pool), then one per universe.
  QComboBox* UniverseBox = nullptr;
  // Item 0: "Merged", then one per source (the item data is its IP).
  QComboBox* SourceBox = nullptr;

  // The universe shown alone; none while the pool's universes are.
  const std::optional<TPortUniverse>& Universe() const { return fUniverse; }
  // None: the pool's universes heard.
  void ShowUniverse(const std::optional<TPortUniverse>& Universe);
  // The block that shows the chosen universe.
  TDmxBlock* Block() const;
  // Brings the choosers and the block in line with the overview.
  void Refresh();

 private:
  void FillUniverses();
  void FillSources();
  void UniverseChosen(int Index);
  void UpdateCaption();

  TOutputform& fForm;
  TObjRef<TVelaPoolProtocol> fPool;
  TUniverseOverview& fOverview;
  TDmxArea* fArea = nullptr;  // owned: one block, the chosen universe's levels
  std::optional<TPortUniverse> fUniverse;
  QTimer fRefresh;
};

}  // namespace vela
