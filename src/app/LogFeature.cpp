#include "app/LogFeature.h"

#include <QAction>
#include <QMenu>

#include "app/LogDock.h"
#include "app/TyxBoxesMain.h"

namespace vela {

void TLogFeature::Start(TTyxBoxes& Boxes) {
  Window().LogDock1 = new TLogDock(&Window());
  Window().LogDock1->Attach(&Boxes);
}

void TLogFeature::AddMenuEntries() { Window().MenuView()->addAction(Window().LogDock1->toggleViewAction()); }

void TLogFeature::AddDocks() {
  // Hidden until asked for; it records from the start all the same.
  Window().addDockWidget(Qt::BottomDockWidgetArea, Window().LogDock1);
  Window().LogDock1->hide();
}

}  // namespace vela
