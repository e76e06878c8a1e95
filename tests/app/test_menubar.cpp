/*
 * Checks the main window's menu bar through its public menus and actions, each test building its
 * own window with loopback options: there are five menus in a fixed order, and a menu with no
 * entries is hidden until an entry is added. It also checks that About and Quit work when chosen
 * by mouse, and that every visible entry, including those in submenus, has an Alt letter. The
 * About tests register their dialog with SetTyxAboutForm and unregister it before the stack object
 * goes away.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AppTestSupport.h"
#include "app/TyxAbout.h"
#include "app/TyxBoxesMain.h"
#include "common/WidgetInput.h"

using namespace vela;

namespace {

// Returns only the titles of visible top-level actions, so a hidden menu drops out of the list
// even though it is still on the bar.
QStringList VisibleMenuTitles(QMenuBar* bar) {
  QStringList titles;
  for (QAction* action : bar->actions())
    if (action->isVisible()) titles << action->text();
  return titles;
}

}  // namespace

TEST(MenuBar, MenusInOrderAndEmptyOnesHiddenUntilFilled) {
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  const QList<QAction*> all = form.MainMenu1->actions();
  // Exactly five top-level actions. The indices below fix their order.
  ASSERT_EQ(all.size(), 5);
  EXPECT_EQ(all[0]->menu(), form.MenuFile());
  EXPECT_EQ(all[1]->menu(), form.MenuView());
  EXPECT_EQ(all[2]->menu(), form.MenuBox());
  EXPECT_EQ(all[3]->menu(), form.MenuTools());
  EXPECT_EQ(all[4]->menu(), form.MenuHelp());
  EXPECT_EQ(form.MenuFile()->title(), "&File");
  EXPECT_EQ(form.MenuHelp()->title(), "&Help");

  // Tools holds the tools' entries.
  EXPECT_TRUE(form.MenuTools()->actions().contains(form.MidiPorts1));
  EXPECT_TRUE(form.MenuTools()->actions().contains(form.WanBoxes1));
  EXPECT_TRUE(form.MenuTools()->actions().contains(form.DmxMonitor1));
  EXPECT_TRUE(form.MenuTools()->menuAction()->isVisible());
  // A menu without entries is hidden; an entry added later shows it,
  // removing the last entry hides it again.
  for (QAction* own : form.MenuTools()->actions()) form.MenuTools()->removeAction(own);
  EXPECT_FALSE(form.MenuTools()->menuAction()->isVisible());
  EXPECT_FALSE(VisibleMenuTitles(form.MainMenu1).contains("&Tools"));
  QAction* entry = form.MenuTools()->addAction(QStringLiteral("Something..."));
  EXPECT_TRUE(form.MenuTools()->menuAction()->isVisible());
  EXPECT_TRUE(VisibleMenuTitles(form.MainMenu1).contains("&Tools"));
  form.MenuTools()->removeAction(entry);
  EXPECT_FALSE(form.MenuTools()->menuAction()->isVisible());
  // removeAction only detaches the entry, and the menu no longer lists it, so the test deletes it.
  delete entry;
}

TEST(MenuBar, AboutIsReachableThroughHelpByMouse) {
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  TTyxAboutForm about(&form);
  SetTyxAboutForm(&about);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.MenuHelp()->actions().value(0), form.About1);
  bool aboutShown = false;
  // Answers the modal About box that the click on the entry opens.
  QTimer::singleShot(0, &about, [&] {
    aboutShown = about.isVisible();
    QTest::mouseClick(about.Button1, Qt::LeftButton);
  });
  ASSERT_TRUE(test::ChooseFromMenuBar(form.MainMenu1, form.MenuHelp(), form.About1));
  EXPECT_TRUE(aboutShown);
  EXPECT_FALSE(about.isVisible());
  // Unregisters the dialog before this stack object is destroyed.
  SetTyxAboutForm(nullptr);
}

TEST(MenuBar, QuitClosesTheMainWindow) {
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.Quit1->text(), "&Quit");
  ASSERT_TRUE(test::ChooseFromMenuBar(form.MainMenu1, form.MenuFile(), form.Quit1));
  EXPECT_FALSE(form.isVisible());
}

// Every entry of the menu bar, in its submenus too, can be chosen with its
// Alt letter, and an entry with a shortcut shows it.
TEST(MenuBar, EveryEntryHasAnAltLetter) {
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QStringList without;
  int entries = 0;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    // The signal is emitted by hand because some menus fill their entries only as they open.
    // aboutToHide is emitted to match it.
    emit menu->aboutToShow();  // menus filled as they open
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      ++entries;
      // "&&" is a plain "&".
      if (!QString(a->text()).remove(QStringLiteral("&&")).contains('&')) without << menu->title() + " > " + a->text();
      if (a->menu()) walk(a->menu());
    }
    emit menu->aboutToHide();
  };
  for (QAction* top : form.MainMenu1->actions()) {
    if (!top->isVisible()) continue;
    EXPECT_TRUE(top->text().contains('&')) << top->text().toStdString();
    walk(top->menu());
  }
  EXPECT_TRUE(without.isEmpty()) << without.join(", ").toStdString();
  // At least 15 visible entries must have been walked, so an empty walk cannot pass.
  EXPECT_GT(entries, 14);
  // The Box menu: the row actions, Ctrl+I beside "Identify".
  QStringList box;
  for (QAction* a : form.MenuBox()->actions())
    if (!a->isSeparator()) box << a->text();
  EXPECT_EQ(box, QStringList({"&Identify", "&Advanced Setup\u2026", "Set I&P\u2026", "&Restart"}));
  EXPECT_EQ(form.Identify1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
}
