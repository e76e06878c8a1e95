/*
 * Checks how the main form routes window messages, tree notifications and timed status passes, and
 * what happens to them when the form is destroyed. TRecordingForm, TCountingView and
 * TStatusListener only record what reaches them, so each test sends or triggers something and then
 * reads those records. The fixture clears the global closing flag before and after every test,
 * because destroying a form sets it and later tests build fresh forms.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaImages.h"
#include "framework/RealTime.h"
#include "framework/SConstants.h"
#include "framework/StatusList.h"
#include "framework/WindowHandoff.h"
#include "tyx/TyxBoxes.h"

using namespace vela;

namespace {

// A main window that records what reaches its ordinary message handling.
class TRecordingForm : public TBasicVelaAppForm1 {
 public:
  TRecordingForm() : TBasicVelaAppForm1(vela::testing::LoopbackOptions()) {}
  std::vector<uint32_t> ordinary;

 protected:
  // Only messages the form does not route elsewhere fall through to here, so an empty list means
  // the message was taken over.
  void DefaultHandler(TMessage& m) override { ordinary.push_back(m.Msg); }
};

struct TCountingView : TMessageReceiver {
  std::vector<uint32_t> heard;
  void Dispatch(TMessage& m) override { heard.push_back(m.Msg); }
};

struct TStatusListener : TMessageReceiver {
  int deliveries = 0;
  void Dispatch(TMessage& m) override {
    if (m.Msg == SOM_StatusDirty) ++deliveries;
  }
};

class StatusWiring : public ::testing::Test {
 protected:
  void SetUp() override { SetStatusClosing(false); }
  void TearDown() override { SetStatusClosing(false); }
};

}  // namespace

TEST_F(StatusWiring, WindowProcedureRoutesFrameworkMessages) {
  TImagedata data;
  TCountingView view;
  data.RegisterView(&view);
  TRecordingForm form;
  struct Case {
    uint32_t msg;
    bool framework;
  };
  // Each case pairs a message number with whether the form must hand it to the registered views
  // (result 1, default handler untouched) or to its default handler (result 0, no view hears it).
  for (const Case& c :
       {Case{0x84B0, false}, Case{0x84B1, true}, Case{0x8513, true}, Case{0x8514, false}, Case{0x1234, false}}) {
    view.heard.clear();
    form.ordinary.clear();
    const intptr_t result = SendMessageTo(&form, c.msg, 0, 0);
    EXPECT_EQ(!view.heard.empty(), c.framework) << std::hex << c.msg;
    EXPECT_EQ(form.ordinary.empty(), c.framework) << std::hex << c.msg;
    EXPECT_EQ(result, c.framework ? 1 : 0) << std::hex << c.msg;
  }
  data.UnregisterView(&view);
}

TEST_F(StatusWiring, TreeNotificationsReachTheViewsThroughTheWindow) {
  TImagedata data;
  TCountingView view;
  data.RegisterView(&view);
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  // The object is never inserted into the form, yet the rename must still reach the registered
  // view.
  TSOwned<TVelaObject> obj(SNew<TVelaObject>());
  obj->SetName("renamed");
  EXPECT_NE(std::find(view.heard.begin(), view.heard.end(), SOM_NameChanged), view.heard.end());
  data.UnregisterView(&view);
}

TEST_F(StatusWiring, TimerRunsPassesOnlyWhenPendingAndNeverAfterClosing) {
  TImagedata data;
  auto form = std::make_unique<TBasicVelaAppForm1>(vela::testing::LoopbackOptions());
  TStatuslist* list = TheStatusList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(StatusByTimer());
  TSOwned<TRealTime> source(SNew<TRealTime>());
  TStatusListener listener;
  list->AddStatusListener(source.get(), &listener, {}, {ST_1});

  const int passesBefore = list->PassCount();
  QTest::qWait(250);  // two or three ticks with nothing dirty
  EXPECT_EQ(list->PassCount(), passesBefore);

  source->SetStatus(ST_1, true);
  // The delivery is awaited for up to 2000 ms because it comes from a later timer pass, not from
  // SetStatus itself.
  QTRY_COMPARE_WITH_TIMEOUT(listener.deliveries, 1, 2000);

  form.reset();  // closing: the timer stops and no pass runs any more
  EXPECT_TRUE(StatusClosing());
  source->SetStatus(ST_1, false);
  // Even a forced tick with a changed status must deliver nothing once closing, so the count stays
  // at 1.
  StatusTimerTick();
  QTest::qWait(150);
  EXPECT_EQ(listener.deliveries, 1);
  list->RemoveStatusListener(&listener, false);
}

namespace {
// Tells, when the box manager frees it, what the status wiring looked like then.
class TWitness : public TVelaObject {
  VELA_CLASS(TWitness, TVelaObject)
  ~TWitness() override {
    if (OnGone) OnGone();
  }
  std::function<void()> OnGone;
};
VELA_CLASS_IMPL(TWitness, TVelaObject)
}  // namespace

TEST_F(StatusWiring, ClosingStopsTheTimerAndSetsTheFlagBeforeAnythingIsFreed) {
  TImagedata data;
  auto form = std::make_unique<TRecordingForm>();
  QTimer* timer = form->StatusTimer();
  ASSERT_TRUE(timer->isActive());
  ASSERT_NE(form->BoxManager(), nullptr);
  bool gone = false, timerActive = true, closing = false;
  auto* witness = SNew<TWitness>();
  // Captures by reference are valid because the lambda runs inside form.reset() below; it records
  // the timer and flag at the moment the witness is freed.
  witness->OnGone = [&] {
    gone = true;
    timerActive = timer->isActive();
    closing = StatusClosing();
  };
  // Handing the witness to the box manager makes its destruction part of tearing down the form.
  form->BoxManager()->SInsert(witness);
  form.reset();
  EXPECT_TRUE(gone) << "the box manager freed its subs";
  EXPECT_FALSE(timerActive);
  EXPECT_TRUE(closing);
}
