/*
 * Adds the "WAN Boxes..." entry to the Tools menu and keeps it in the window's WanBoxes1;
 * triggering it opens the "WanBoxes" tool-window kind, whose widget the factory registered below
 * makes.
 */
#include "app/WanBoxesFeature.h"

#include <QAction>
#include <QMenu>

#include "app/LogDock.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "boxsetup/TYXBoxesFrm.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TWanBoxesFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  window.WanBoxes1 = window.MenuTools()->addAction(QStringLiteral("&WAN Boxes..."));
  window.WanBoxes1->setToolTip(
      QStringLiteral("Boxes outside the local network, entered by address, and the DMX sent to them"));
  connect(window.WanBoxes1, &QAction::triggered, this,
          [this] { Window().ToolWindows()->Open(QStringLiteral("WanBoxes")); });
}

void TWanBoxesFeature::RegisterToolWindowKinds(TToolWindows& Windows) {
  Windows.RegisterKind(QStringLiteral("WanBoxes"), [this](const QString&) -> QWidget* {
    TTyxBoxes* boxes = Window().BoxManager();
    // The frame comes from the box manager's AdvancedSetup; without a box manager, or when that
    // widget is not a TTyxBoxesFrame, the factory returns null. Its file and section come from the
    // start options.
    auto* frame = qobject_cast<TTyxBoxesFrame*>(boxes ? boxes->AdvancedSetup(nullptr) : nullptr);
    if (!frame) return nullptr;
    frame->PredefinedFile = Window().Options().PredefinedFile;
    frame->Section = Window().Options().PredefinedSection;
    // A change that could not be stored is said in the window and kept in the log.
    connect(frame, &TTyxBoxesFrame::StoreFailed, this, [this](const QString& Text) {
      if (TLogDock* log = Window().LogDock1) log->AddLine(Text);
    });
    return frame;
  });
}

}  // namespace vela
