// Edits the box never took, end to end: universes typed into the real box
// list against a simulated box that drops half the commands it receives or
// refuses every universe. Each edit ends confirmed (the box holds it and the
// cell shows it) or marked (orange, with a tool tip naming the value asked
// and the value kept, a "Log" line, a problem in the status bar); none is
// silently undone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "SimulatedNetwork.h"
#include "app/LogDock.h"
#include "common/LoopbackMulticast.h"
#include "common/QtPrinters.h"

namespace vela::testing {
namespace {

struct TLossCase {
  const char* Name;
  int DropPercent;
  bool RefuseUniverse;
};

void PrintTo(const TLossCase& c, std::ostream* os) { *os << c.Name; }

class NotTaken : public SimulatedNetwork, public ::testing::WithParamInterface<TLossCase> {
 protected:
  // One TYX2-10 reporting every 100 ms whose port 1 outputs the DMX pool.
  ::testing::AssertionResult StartLossyBox() {
    if (auto started = StartReporting({E_Tyx2_10}, 1); !started) return started;
    if (auto set = SetPort(0, 0, P_Dmx_Out, tyxp_VelaPool, 0, 1); !set) return set;
    // Only now the box begins to lose commands.
    Sim().Box(0).RefusedFields = fRefused;
    Sim().SetDropCommandsPercent(fDropPercent);
    return ::testing::AssertionSuccess();
  }
  QModelIndex UniverseCell() { return CellOf(RowOfBox(0), QStringLiteral("1:Universe")); }

  // Types Text into the universe cell as the operator does: a click, Enter, the digits, Enter.
  ::testing::AssertionResult TypeUniverse(const QString& Text) {
    if (!Window().isActiveWindow()) {
      Window().activateWindow();
      if (!QTest::qWaitForWindowActive(&Window())) return ::testing::AssertionFailure() << "the window is not active";
    }
    const QModelIndex cell = UniverseCell();
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, Reveal(cell));
    if (View().currentIndex() != cell) return ::testing::AssertionFailure() << "the click did not focus the cell";
    QTest::keyClick(&View(), Qt::Key_Return);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit) return ::testing::AssertionFailure() << "no editor opened";
    edit->selectAll();
    QTest::keyClicks(edit, Text);
    QTest::keyClick(edit, Qt::Key_Return);
    return ::testing::AssertionSuccess();
  }
  QStringList NotTakenLines() {
    return Window().LogDock1->Lines().filter(QStringLiteral(": the box did not take port1.universe"));
  }

  QStringList fRefused;
  int fDropPercent = 0;
};

TEST_P(NotTaken, EveryUniverseEditEndsConfirmedOrMarked) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  fDropPercent = GetParam().DropPercent;
  if (GetParam().RefuseUniverse) fRefused = {QStringLiteral("universe")};
  ASSERT_TRUE(StartLossyBox());
  auto* problems = Window().findChild<QLabel*>(QStringLiteral("Problems"));
  ASSERT_NE(problems, nullptr);

  int confirmed = 0, marked = 0;
  for (int i = 0; i < 20; ++i) {
    const int shown = Cell(RowOfBox(0), QStringLiteral("1:Universe")).toInt();
    const int wanted = shown == 7 ? 8 : 7;
    const int logLines = static_cast<int>(NotTakenLines().size());
    SCOPED_TRACE(::testing::Message() << "edit " << i << ": " << shown << " -> " << wanted);
    ASSERT_TRUE(TypeUniverse(QString::number(wanted)));
    // Asking again ends the mark of the edit before.
    ASSERT_TRUE(WaitUntil([&] { return !Model().data(UniverseCell(), BR_Problem).toBool(); }, 1000));
    const QString note =
        QStringLiteral("%1 did not take universe %2 (still %3)").arg(Sim().Box(0).Name).arg(wanted).arg(shown);
    // Confirmed: the cell shows the value and the box holds it. Marked: the
    // cell keeps the old value, orange, with the tool tip.
    const auto ended = [&] {
      const bool isConfirmed = Cell(RowOfBox(0), QStringLiteral("1:Universe")) == QString::number(wanted) &&
                               !BoxOf(0)->EditWatch().Waiting();
      const bool isMarked = Model().data(UniverseCell(), BR_Problem).toBool();
      return isConfirmed || isMarked;
    };
    ASSERT_TRUE(WaitUntil(ended, 5000)) << "neither confirmed nor marked";
    if (Model().data(UniverseCell(), BR_Problem).toBool()) {
      ++marked;
      // Below the column's full title, as every note of a cell.
      EXPECT_EQ(Model().data(UniverseCell(), Qt::ToolTipRole).toString(), "One based Universe\n" + note);
      EXPECT_EQ(Cell(RowOfBox(0), QStringLiteral("1:Universe")), QString::number(shown));
      EXPECT_EQ(Sim().Box(0).Ports[0].Universe + 1, shown);
      EXPECT_EQ(NotTakenLines().size(), logLines + 1);
      EXPECT_TRUE(WaitUntil([&] { return problems->text() == QStringLiteral("1 problem"); }, 1000))
          << problems->text().toStdString();
      EXPECT_TRUE(problems->toolTip().contains(QStringLiteral("port 1 did not take universe %1").arg(wanted)));
    } else {
      ++confirmed;
      EXPECT_EQ(Sim().Box(0).Ports[0].Universe + 1, wanted);
    }
  }
  if (GetParam().RefuseUniverse) {
    EXPECT_EQ(marked, 20);
  } else {
    EXPECT_GT(confirmed, 10);  // half the commands lost, a quarter of the edits lose both sends
  }
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty() && marked > 0) {
    // Hovering shows the tool tip in the picture too.
    Window().grab().save(QDir(dir).filePath(QStringLiteral("nottaken-%1.png").arg(GetParam().Name)));
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, NotTaken,
                         ::testing::Values(TLossCase{"DropsHalf", 50, false}, TLossCase{"RefusesUniverse", 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NotTaken, AMarkEndsWhenTheOperatorEditsAgain) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  fRefused = {QStringLiteral("universe")};
  ASSERT_TRUE(StartLossyBox());
  ASSERT_TRUE(TypeUniverse(QStringLiteral("9")));
  ASSERT_TRUE(WaitUntil([&] { return Model().data(UniverseCell(), BR_Problem).toBool(); }, 5000));
  // The box takes universes again; the operator asks once more.
  Sim().Box(0).RefusedFields.clear();
  ASSERT_TRUE(TypeUniverse(QStringLiteral("9")));
  EXPECT_TRUE(WaitUntil([&] { return !Model().data(UniverseCell(), BR_Problem).toBool(); }, 1000))
      << "the new edit is watched, not marked";
  EXPECT_TRUE(WaitUntil([&] { return Cell(RowOfBox(0), QStringLiteral("1:Universe")) == QStringLiteral("9"); }, 3000));
  EXPECT_FALSE(Model().data(UniverseCell(), BR_Problem).toBool());
}

}  // namespace
}  // namespace vela::testing
