/*
 * Adds a permanent label to the status bar and, on each status update, refills it with counts of
 * the manager's boxes.
 */
#include "app/BoxCountsFeature.h"

#include <QLabel>
#include <QStatusBar>

#include "app/TyxBoxesMain.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TBoxCountsFeature::AddStatusParts() {
  TBasicVelaAppForm1& window = Window();
  window.CountsLabel = new QLabel(&window);
  window.CountsLabel->setObjectName(QStringLiteral("BoxCounts"));
  window.statusBar()->addPermanentWidget(window.CountsLabel);
}

void TBoxCountsFeature::UpdateStatus() {
  const TTyxBoxes* boxes = Window().BoxManager();
  QLabel* label = Window().CountsLabel;
  if (!boxes || !label) return;
  const QString counts = BoxCountsText(*boxes);
  // The label is written only when its text changed.
  if (label->text() != counts) label->setText(counts);
}

QString TBoxCountsFeature::BoxCountsText(const TTyxBoxes& Boxes) {
  int alive = 0, notAlive = 0, restart = 0;
  const int count = Boxes.BoxCount();
  for (int i = 0; i < count; ++i) {
    const TCustomTyxBox* box = Boxes.BoxAt(i);
    if (!box) continue;
    (box->Alive() ? alive : notAlive) += 1;
    if (box->NeedReboot()) ++restart;
  }
  return QStringLiteral("%1 %2 \u00B7 %3 alive \u00B7 %4 not alive \u00B7 %5 need restart")
      .arg(count)
      .arg(count == 1 ? QStringLiteral("box") : QStringLiteral("boxes"))
      .arg(alive)
      .arg(notAlive)
      .arg(restart);
}

}  // namespace vela
