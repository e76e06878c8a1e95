#pragma once
// Operator input on menus, lists and up-downs, shared by the GUI tests.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "browser/UpDown.h"

namespace vela::test {

// Opens the list and clicks the item with this text; false when the list has
// no such item.
inline bool ChooseItem(QComboBox* List, const QString& Text) {
  const int row = List->findText(Text);
  if (row < 0) return false;
  List->showPopup();
  QAbstractItemView* view = List->view();
  // The list ignores a release that follows its opening too closely.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QRect item = view->visualRect(List->model()->index(row, List->modelColumn()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  if (view->isVisible()) List->hidePopup();
  return true;
}

// Opens Menu of Bar with the mouse and clicks its Entry, as a user does;
// false when the menu did not open.
inline bool ChooseFromMenuBar(QMenuBar* Bar, QMenu* Menu, QAction* Entry) {
  QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->actionGeometry(Menu->menuAction()).center());
  if (!Menu->isVisible()) return false;
  QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Entry).center());
  return true;
}

// Clicks a check box on its indicator (its centre may lie beside its text).
inline void ClickCheckBox(QCheckBox* Check) {
  QStyleOptionButton option;
  option.initFrom(Check);
  const QRect indicator = Check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, Check);
  QTest::mouseClick(Check, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// A click on the up-down's upper or lower arrow.
inline void ClickArrow(TUpDown* UpDown, bool Up) {
  QTest::mouseClick(UpDown, Qt::LeftButton, Qt::NoModifier,
                    QPoint(UpDown->width() / 2, Up ? UpDown->height() / 4 : UpDown->height() * 3 / 4));
}

}  // namespace vela::test
