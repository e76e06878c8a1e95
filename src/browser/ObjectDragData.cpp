/*
 * Runs an object drag through either a replaceable runner or a real QDrag loop. Both paths end by
 * calling Finished on the TSDrag with the taken flag.
 */
#include "browser/ObjectDragData.h"

#include <QDrag>
#include <QPixmap>
#include <QWidget>

#include "framework/Drag.h"

namespace vela {

std::function<bool(QWidget* Source, TSDrag* Drag)>& ObjectDragRunner() {
  // Empty by default, so the real QDrag loop runs until a runner is assigned.
  static std::function<bool(QWidget*, TSDrag*)> runner;
  return runner;
}

bool RunObjectDrag(QWidget* Source, TSDrag* Drag) {
  if (!Drag) return false;
  bool taken = false;
  if (ObjectDragRunner()) {
    taken = ObjectDragRunner()(Source, Drag);
  } else {
    auto* drag = new QDrag(Source);
    drag->setMimeData(new TObjectDragData(Drag));
    drag->setPixmap(QPixmap::fromImage(Drag->GetDragImages()));
    // Copy is the default action; IgnoreAction means no target accepted the drop.
    taken = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) != Qt::IgnoreAction;
  }
  Drag->Finished(nullptr, 0, 0, taken);
  return taken;
}

}  // namespace vela
