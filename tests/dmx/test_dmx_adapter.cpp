// The DMX adapter: its state icon, node text, and the area state and test
// ramp it keeps on each alive check.
#include <QPointer>

#include "common/DeviceTestSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"

namespace vela::testing {
namespace {

class DmxAdapterTest : public ::testing::Test {
 protected:
  // Tests install state-image hooks that capture locals by reference, so the hook is reset after
  // each test.
  void TearDown() override { FrameworkHooks().StateImageByTypeKind = nullptr; }
  // Sends one VM_AliveCheck through Dispatch, the message on which the adapter refreshes its area
  // states and steps the test ramp.
  void Tick() {
    TMessage check{VM_AliveCheck, 0, 0, 0};
    adapter->Dispatch(check);
  }
  TFakeClock clock;
  TFreeAtEnd<TDmxAdapter> adapter{SNew<TDmxAdapter>()};
};

TEST_F(DmxAdapterTest, StateIconFollowsDetectedOverrideActiveAndAlive) {
  struct Case {
    bool detected;
    uint8_t ioStatus;
    bool active, alive;
    int icon;
  };
  // An undetected adapter shows 4 whatever else is set; a detected one shows its IO status when
  // that is nonzero, else 3 when active and alive, 2 when only alive and 1 when neither.
  const Case cases[] = {
      {false, 0, false, false, 4}, {false, 30, true, true, 4}, {true, 30, true, true, 30},
      {true, 0, true, true, 3},    {true, 0, false, true, 2},  {true, 0, false, false, 1},
  };
  for (const Case& c : cases) {
    // A fresh adapter for each case, so no state leaks between rows.
    TFreeAtEnd<TDmxAdapter> a(SNew<TDmxAdapter>());
    a->SetIsDetected(c.detected);
    a->SetIoStatus(c.ioStatus);
    if (c.alive) a->SetAlive(true);
    if (c.active) a->SetActive(true);
    EXPECT_EQ(a->GetStateindex(), c.icon) << c.detected << "/" << int(c.ioStatus) << "/" << c.active << "/" << c.alive;
  }
}

TEST_F(DmxAdapterTest, NodeTextTellsDetection) {
  adapter->SetName(QStringLiteral("Pool"));
  // Both node text getters append the detection state to the name.
  EXPECT_EQ(adapter->GetNodetext(), QStringLiteral("Pool, Not detected"));
  adapter->SetIsDetected(true);
  EXPECT_EQ(adapter->NodeText(), QStringLiteral("Pool, Detected!"));
}

TEST_F(DmxAdapterTest, AliveCheckShowsTheAreaStatesAndRunsTheRamp) {
  std::vector<std::pair<int, int>> asked;
  // The hook receives the icon states of the in and out areas; its result, 40, becomes the IO
  // status and so the icon.
  FrameworkHooks().StateImageByTypeKind = [&](int type, int kind, int) {
    asked.emplace_back(type, kind);
    return 40;
  };
  adapter->SetIsDetected(true);
  TDmxBlock* out = adapter->EnsureOutArea(1, false)->Block(0);
  out->SetEnabled(true);
  out->SetSimulate(true);
  Tick();
  EXPECT_NE(out->LastChanged(), 0.0) << "one ramp step";
  ASSERT_EQ(asked.size(), 1u);
  // A missing in area gives state 0 and the passive out area gives 2; an active in block later
  // raises the first to 3.
  EXPECT_EQ(asked[0], std::make_pair(0, 2)) << "no in area; the out area is passive";
  EXPECT_EQ(adapter->IoStatus(), 40);
  EXPECT_EQ(adapter->GetStateindex(), 40);

  adapter->EnsureInArea(1, false)->Block(0)->SetEnabled(true);
  adapter->InBlocks()->Block(0)->SetActiveState(Dmx_Active);
  Tick();
  EXPECT_EQ(asked.back(), std::make_pair(3, 2));
}

TEST_F(DmxAdapterTest, AdaptersThatKeepTheirOwnStateSkipTheAreas) {
  FrameworkHooks().StateImageByTypeKind = [](int, int, int) { return 40; };
  // With SetNoAliveOnInput set, the alive check leaves the areas alone: no ramp step, no hook
  // call, and the IO status stays 0.
  adapter->SetNoAliveOnInput(true);
  TDmxBlock* out = adapter->EnsureOutArea(1, false)->Block(0);
  out->SetEnabled(true);
  out->SetSimulate(true);
  Tick();
  EXPECT_EQ(out->LastChanged(), 0.0);
  EXPECT_EQ(adapter->IoStatus(), 0);
}

// Without a hook the IO status stays 0, so a detected adapter that is neither alive nor active
// shows 1.
TEST_F(DmxAdapterTest, WithoutTheImageTableNothingOverridesTheIcon) {
  adapter->SetIsDetected(true);
  adapter->EnsureOutArea(1, false);
  Tick();
  EXPECT_EQ(adapter->IoStatus(), 0);
  EXPECT_EQ(adapter->GetStateindex(), 1);
}

// The adapter owns its send timer; freeing the adapter deletes it, which the QPointer sees as
// null.
TEST_F(DmxAdapterTest, TheSendTimerGoesWithTheAdapter) {
  QPointer<QTimer> timer;
  {
    TFreeAtEnd<TDmxAdapter> a(SNew<TDmxAdapter>());
    a->SetSendTimer(std::make_unique<QTimer>());
    timer = a->SendTimer();
    ASSERT_FALSE(timer.isNull());
  }
  EXPECT_TRUE(timer.isNull());
}

}  // namespace
}  // namespace vela::testing
