/*
 * Connects the routing store to the main window: a store is made only when a box manager exists,
 * its notices go to the log dock when there is one, and its damage message goes to the status bar.
 */
#include "app/RoutingFeature.h"

#include <QStatusBar>

#include "app/LogDock.h"
#include "app/RoutingStore.h"
#include "app/TyxBoxesMain.h"

namespace vela {

void TRoutingFeature::AddDocks() {
  TBasicVelaAppForm1& window = Window();
  TTyxBoxes* boxes = window.BoxManager();
  if (!boxes) return;
  fStore = new TRoutingStore(*boxes, TRoutingStore::FileFor(window.Options().SettingsFile), this);
  fStore->OnNotice = [this](const QString& Text) {
    if (TLogDock* log = Window().LogDock1) log->AddLine(Text);
  };
  fStore->OnDamaged = [this](const QString& Text) { Window().statusBar()->showMessage(Text); };
  fStore->Start();
}

void TRoutingFeature::Stop() {
  if (fStore) fStore->Stop();
}

}  // namespace vela
