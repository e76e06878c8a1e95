// End to end: "Tools" -> "DMX Monitor..." against the simulator on
// loopback. Simulated boxes multicast their DMX inputs on the DMX pool; the
// monitor learns their universes and its view follows the levels as the
// packets arrive.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <vector>

#include "SimulatedNetwork.h"
#include "app/ToolWindows.h"
#include "boxsetup/Channelmap.h"
#include "channels/VelaChanViewFrame.h"
#include "common/WidgetInput.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "platform/ProductVersion.h"
#include "pool/VelaProtocol.h"

namespace vela::testing {
namespace {

class DmxMonitorE2E : public SimulatedNetwork {
 protected:
  // Opens "Tools" -> "DMX Monitor..." with the mouse.
  QWidget* OpenMonitorByMouse() {
    if (!test::ChooseFromMenuBar(Window().MainMenu1, Window().MenuTools(), Window().DmxMonitor1)) return nullptr;
    return Window().ToolWindows()->Find(QStringLiteral("DmxMonitor"));
  }
  // The out block of the pool that took group 0, Universe, and its position.
  TDmxBlock* BlockOf(int Universe, int* Position = nullptr) {
    TDmxArea* area = Boxes().PoolProtocol()->OutBlocks();
    for (int i = 0; i < area->Numblocks(); ++i)
      if (TDmxBlock* b = area->Block(i); b->Enabled() && b->NetGroup() == 0 && b->NetUniverse() == Universe) {
        if (Position) *Position = i;
        return b;
      }
    return nullptr;
  }
  // The levels the view shows for the first Count channels of the block at
  // Position (the view shows the whole area).
  static std::vector<uint8_t> Shown(TChannelview* View, int Position, int Count) {
    std::vector<uint8_t> shown;
    const TVNumSortColl* index = View->CurrentChannels()->NumSort();
    for (int c = 1; c <= Count; ++c) {
      const uint16_t channel = static_cast<uint16_t>(Position * 512 + c);
      const auto* cell = static_cast<const TVChannel*>(index->Find(&channel));
      shown.push_back(cell ? cell->Level() : 0);
    }
    return shown;
  }
};

TEST_F(DmxMonitorE2E, TheMonitorFollowsThePoolUniversesAsTheirPacketsArrive) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  fConfig.PoolInputs = true;
  // Slower than the monitor's 100 ms repaint, so that it catches every step.
  fConfig.PoolIntervalMs = 400;
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx8_10, E_Tyx2_100}, 3));
  ASSERT_TRUE(WaitForRows(3));
  ASSERT_TRUE(Window().isVisible());

  QWidget* window = OpenMonitorByMouse();
  auto* monitor = qobject_cast<TOutputform*>(window);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->windowTitle(), QStringLiteral("From VelaNet DMX Pool to ") + ApplicationTitle());
  TVelaChanFrame* frame = monitor->TChanFrame1;
  EXPECT_TRUE(frame->OutputOnly());
  EXPECT_TRUE(frame->ChannelBox->ShowPacked()) << "the universes heard, one after the other";

  // Box i multicasts group 0, universe i + 1: each gets an out block.
  ASSERT_TRUE(WaitUntil([&] { return BlockOf(1) && BlockOf(2) && BlockOf(3); }, 8000));
  EXPECT_FALSE(frame->NoinputPanel->isVisible());
  EXPECT_TRUE(frame->ChannelBox->isVisible());
  int position = 0;
  TDmxBlock* universe2 = BlockOf(2, &position);
  auto simLevels = [&] {
    const TDmxOneBlock levels = Sim().Box(1).PoolLevels(0);
    return std::vector<uint8_t>(levels.begin(), levels.begin() + 24);
  };
  // The view shows what box 1 sends, and follows it as it moves.
  ASSERT_TRUE(WaitUntil([&] { return Shown(frame->ChannelBox, position, 24) == simLevels(); }, 5000));
  const std::vector<uint8_t> first = Shown(frame->ChannelBox, position, 24);
  EXPECT_NE(first, std::vector<uint8_t>(24, 0));
  ASSERT_TRUE(WaitUntil([&] { return Shown(frame->ChannelBox, position, 24) != first; }, 5000));
  ASSERT_TRUE(WaitUntil([&] { return Shown(frame->ChannelBox, position, 24) == simLevels(); }, 5000));
  EXPECT_EQ(universe2->GetLevelOffs1(1), simLevels()[0]);

  // A picture for the documentation when asked for.
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QTest::qWait(500);
    EXPECT_TRUE(monitor->grab().save(QDir(dir).filePath(QStringLiteral("dmxmonitor.png"))));
  }

  // The chooser's item names its universe as the box list counts it.
  EXPECT_EQ(frame->ComboBox2->itemData(position + 1, Qt::ToolTipRole).toString(),
            QStringLiteral("group 0, universe %1").arg(Cell(RowOfBox(1), QStringLiteral("1:Universe"))));

  // One block chosen alone; the status line names its universe.
  ASSERT_TRUE(test::ChooseItem(frame->ComboBox2, QStringLiteral("Block %1").arg(position + 1)));
  ASSERT_EQ(frame->DisplayBlock(), universe2);
  EXPECT_EQ(frame->MaxChan(), 512);
  const uint16_t channel = 5;
  const auto* cell = static_cast<const TVChannel*>(frame->ChannelBox->CurrentChannels()->NumSort()->Find(&channel));
  ASSERT_TRUE(cell && cell->IsVisible());
  const TLayRect& b = cell->ShowBounds();
  QTest::mouseMove(frame->ChannelBox, QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  // The universe as the box list shows box 1's input (counted from one).
  const QString shownUniverse = Cell(RowOfBox(1), QStringLiteral("1:Universe"));
  EXPECT_EQ(shownUniverse, QStringLiteral("3"));
  EXPECT_EQ(frame->MouseOverView->text(),
            QStringLiteral("Block %1, group 0, universe %2: channel 5").arg(position + 1).arg(shownUniverse));
  ASSERT_TRUE(WaitUntil([&] { return Shown(frame->ChannelBox, 0, 24) == simLevels(); }, 5000));

  // Closing the main window closes the monitor (and frees it: only the guard may be asked).
  const QPointer<TOutputform> guard(monitor);
  Window().close();
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(DmxMonitorE2E, EscapeClosesTheMonitorAsItClosesOtherToolWindows) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(Start({E_Tyx2_10}, 1));
  ASSERT_TRUE(WaitForRows(1));
  auto* monitor = qobject_cast<TOutputform*>(OpenMonitorByMouse());
  ASSERT_NE(monitor, nullptr);
  QPointer<QWidget> host(monitor->window());
  host->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(host));
  monitor->TChanFrame1->ChannelBox->setFocus();
  QTest::keyClick(monitor->TChanFrame1->ChannelBox, Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !host || !host->isVisible(); }, 1000));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(host.isNull());
}

}  // namespace
}  // namespace vela::testing
