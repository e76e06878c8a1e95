// Output maps in the running program: the main window lends the object
// menus its output map windows and closes them when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "AppTestSupport.h"
#include "app/TyxBoxesMain.h"
#include "boxsetup/Channelmap.h"
#include "channels/VelaChanViewFrame.h"
#include "dmx/DmxAdapter.h"
#include "dmx/DmxArea.h"
#include "framework/FrameworkHooks.h"
#include "framework/ObjectMenus.h"

using namespace vela;

namespace {

int OpenOutputMaps() {
  int open = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TOutputform*>(w) && w->isVisible()) ++open;
  return open;
}

// A device "Desk" with an out area of two blocks.
TSOwned<TDmxAdapter> DeskWithTwoOutBlocks() {
  TSOwned<TDmxAdapter> device(SNew<TDmxAdapter>());
  device->SetName(QStringLiteral("Desk"));
  device->EnsureOutArea(2, false);
  return device;
}

}  // namespace

TEST(OutputMaps, OpenFromTheObjectMenusAndCloseWithTheMainWindow) {
  TSOwned<TDmxAdapter> device = DeskWithTwoOutBlocks();
  {
    TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TVelaMenuItem menu;
    device->AddMenuItems(nullptr, Pop_Click, &menu, FK_Text, 0, device.get(), 0, TDropParams{}, nullptr);
    TVelaMenuItem* show = nullptr;
    for (int i = 0; i < menu.Count(); ++i)
      if (menu.Items(i)->text() == QStringLiteral("Show Input")) show = AsVelaMenuItem(menu.Items(i));
    ASSERT_NE(show, nullptr);
    show->Click();
    EXPECT_EQ(OpenOutputMaps(), 1);
    form.close();
    EXPECT_EQ(OpenOutputMaps(), 0) << "an output map would keep the program running";
  }
  EXPECT_FALSE(FrameworkHooks().OutputMap) << "the hook goes with the main window";
  QTest::qWait(10);
}

// Escape closes an output map as it closes a tool window, whichever of its
// controls has the keyboard.
TEST(OutputMaps, EscapeClosesAnOutputMap) {
  TSOwned<TDmxAdapter> device = DeskWithTwoOutBlocks();
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* map = qobject_cast<TOutputform*>(FrameworkHooks().OutputMap(device->OutBlocks(), nullptr, false));
  ASSERT_NE(map, nullptr);
  QPointer<TOutputform> alive(map);
  map->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(map));
  map->TChanFrame1->ChannelBox->setFocus();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : map, Qt::Key_Escape);
  QTest::qWait(10);
  EXPECT_TRUE(!alive || !alive->isVisible());
  EXPECT_EQ(OpenOutputMaps(), 0);
}
