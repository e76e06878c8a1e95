/*
 * Adds the Tools menu entry for the DMX monitor and registers its tool window kind. Open checks
 * the box manager's pool protocol first and reports why in the status bar when it is missing or
 * its network has not started; only then does it ask the tool windows to open the kind.
 * OpenUniverse goes through that same check and then points the monitor at one universe.
 */
#include "app/DmxMonitorFeature.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

#include "app/EtherFeature.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "boxsetup/Channelmap.h"
#include "boxsetup/DmxMonitor.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TDmxMonitorFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  window.DmxMonitor1 = window.MenuTools()->addAction(QStringLiteral("&DMX Monitor\u2026"));
  window.DmxMonitor1->setToolTip(
      QStringLiteral("The live levels of the DMX pool's universes heard, or of one Art-Net, sACN or pool universe"));
  connect(window.DmxMonitor1, &QAction::triggered, this, &TDmxMonitorFeature::Open);
}

void TDmxMonitorFeature::RegisterToolWindowKinds(TToolWindows& Windows) {
  // The key is ignored, so there is a single monitor kind. The overview is null when the Ether
  // feature is absent or built no container, and the monitor then gets only the pool. With no box
  // manager the factory returns null.
  Windows.RegisterWindowKind(QStringLiteral("DmxMonitor"), [this](const QString&) -> QWidget* {
    TTyxBoxes* boxes = Window().BoxManager();
    TEtherFeature* ether = Window().Feature<TEtherFeature>();
    TUniverseOverview* overview = ether && ether->Container() ? &ether->Overview() : nullptr;
    return boxes ? MakeDmxMonitor(boxes->PoolProtocol(), overview) : nullptr;
  });
}

QWidget* TDmxMonitorFeature::Open() {
  const TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !boxes->PoolProtocol() || !boxes->PoolProtocol()->NetStarted()) {
    // The box manager's own pool error text is preferred; with no box manager, or an empty text,
    // the generic reason is shown.
    const QString reason = boxes && !boxes->PoolErrorText().isEmpty() ? boxes->PoolErrorText()
                                                                      : QStringLiteral("the network is not started");
    Window().statusBar()->showMessage(QStringLiteral("DMX Monitor: no DMX pool (%1)").arg(reason));
    return nullptr;
  }
  return Window().ToolWindows()->Open(QStringLiteral("DmxMonitor"));
}

QWidget* TDmxMonitorFeature::OpenUniverse(const TPortUniverse& Universe) {
  QWidget* window = Open();
  // The cast is null when Open returned null or a widget of another type, so the universe is only
  // set on a real monitor form.
  if (auto* monitor = qobject_cast<TOutputform*>(window)) ShowMonitorUniverse(monitor, Universe);
  return window;
}

}  // namespace vela
