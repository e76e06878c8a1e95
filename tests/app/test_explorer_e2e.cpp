// The Object Explorer over the box manager with simulated boxes: the tree of
// boxes beside the setup frame of the focused box.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "SimulatedNetwork.h"
#include "app/BrowserForm.h"
#include "app/ToolWindows.h"
#include "boxsetup/TyxSetup.h"
#include "boxsetup/TyxSetupProps.h"
#include "browser/VelaEdit.h"
#include "common/QtPrinters.h"
#include "tyx/TyxBox.h"

namespace vela::testing {
namespace {

using ObjectExplorer = SimulatedNetwork;

TEST_F(ObjectExplorer, ClickingABoxShowsItsSetupFrameBesideTheTree) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx8_10, E_Tyx2_100}, 3));
  ASSERT_TRUE(WaitForRows(3));
  TGeneralBrowser* explorer = Window().OpenObjectExplorer();
  ASSERT_NE(explorer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer));
  ASSERT_TRUE(WaitUntil([&] { return BoxOf(1) && BoxOf(1)->SetupReceived; }));
  TTyxBox* box = BoxOf(1);  // the eight-port box
  TBrowserView* tree = explorer->VelaBrowser1->TreeView();
  QModelIndex row;
  ASSERT_TRUE(WaitUntil([&] { return (row = explorer->VelaBrowser1->SearchForNode(box)).isValid(); }));
  const QRect r = tree->visualRect(row);
  // The names are not cut: the tree column takes the width of the pane.
  EXPECT_GE(tree->columnWidth(0), tree->viewport()->width() - 2);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
  // A box is edited in its setup frame, the one its "Advanced Setup…" window shows.
  auto* frame = qobject_cast<TTyxSetupPropsFrame*>(explorer->CurrentPropsFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Myobject(), box);
  TTyxFrame* setup = frame->SetupFrame();
  EXPECT_EQ(setup->MyBox(), box);
  EXPECT_EQ(setup->PortFrames().size(), 8u);
  EXPECT_EQ(setup->BoxName->text(), box->FF(FK_Text, 0));
  EXPECT_EQ(setup->Label2->text(), "TYX8");
  // The whole frame fits beside the tree: no sideways scrolling.
  EXPECT_GE(frame->width(), setup->minimumSizeHint().width());
  EXPECT_TRUE(setup->isVisible());

  // A picture for the documentation when asked for.
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QTest::qWait(300);
    EXPECT_TRUE(explorer->grab().save(QDir(dir).filePath(QStringLiteral("explorer.png"))));
  }
}

}  // namespace
}  // namespace vela::testing
