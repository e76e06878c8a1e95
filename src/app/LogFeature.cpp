#include "app/LogFeature.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

#include "app/LogDock.h"
#include "app/TyxBoxesMain.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TLogFeature::Start(TTyxBoxes& Boxes) {
  Window().LogDock1 = new TLogDock(&Window());
  Window().LogDock1->Attach(&Boxes);
  // A refused edit is said where the operator looks while editing, too.
  QObject::connect(&Boxes.Events(), &TTyxBoxEvents::BoxEvent, Window().LogDock1, [this](const TTyxBoxEvent& Event) {
    if (Event.Kind == TTyxEventKind::Refused) Window().statusBar()->showMessage(Event.Detail, kRefusalShownMs);
  });
}

void TLogFeature::AddMenuEntries() { Window().MenuView()->addAction(Window().LogDock1->toggleViewAction()); }

void TLogFeature::AddDocks() {
  // Hidden until asked for; it records from the start all the same.
  Window().addDockWidget(Qt::BottomDockWidgetArea, Window().LogDock1);
  Window().LogDock1->hide();
}

}  // namespace vela
