#pragma once
// What a screen reader says of a window's controls: the controls the
// operator can reach with Tab that it would announce without a name.
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

namespace vela::test {

// "QComboBox PM1" for every control below Root, shown and reachable with
// Tab, whose accessible name is empty.
inline QStringList ControlsWithoutAccessibleName(QWidget* Root) {
  QStringList unnamed;
  for (QWidget* w : Root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(Root) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    // Scroll bars and scroll areas are named by their kind; the areas' content is checked itself.
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QAbstractScrollArea*>(w)) continue;
    // A spin box's or a combo box's own line edit speaks through its owner, checked itself.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
      unnamed << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
  }
  return unnamed;
}

}  // namespace vela::test
