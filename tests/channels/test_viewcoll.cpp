// The view collection: registrations, delivery order and robustness.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ChannelFixtures.h"

namespace vela::testing {
namespace {

// Tests the global view collection: Sendtoall hands a TViewNotify with its number, sender and two
// parameters to each receiver registered for that number, in registration order. Count counts
// registrations rather than receivers, so one receiver registered for two numbers counts twice,
// and RemoveView drops all of them. An exception thrown by one receiver does not keep later
// receivers from hearing the broadcast. Receivers may remove themselves or others during a
// broadcast, and removed receivers are not called. A destroyed receiver leaves on its own, and
// outside a ViewCollectionScope ChanBroadcastHook is empty, so collections send nothing.
TEST(ViewCollection, DeliversToTheRegisteredNumbersInListOrder) {
  ViewCollectionScope scope;
  std::vector<std::string> order;
  struct TNamed : TViewReceiver {
    std::string name;
    std::vector<std::string>* order = nullptr;
    TViewNotify last;
    void ViewNotify(TViewNotify& N) override {
      order->push_back(name);
      last = N;
    }
  } a, b, c;
  a.name = "a";
  b.name = "b";
  c.name = "c";
  a.order = b.order = c.order = &order;
  TViewcollection* views = TheViewCollection();
  views->InsertView(&b, {VM_LevelsChanged, VM_JoyLevel});
  views->InsertView(&a, {VM_LevelsChanged});
  views->InsertView(&c, {VM_CollFocused});
  // b's two numbers count twice, which with a and c gives 4.
  EXPECT_EQ(views->Count(), 4);

  Owned<TSobject> sender(SNew<TSobject>());
  views->Sendtoall(VM_LevelsChanged, sender.get(), 11, 22);
  // b was inserted before a, so it hears first.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(a.last.Msg, VM_LevelsChanged);
  EXPECT_EQ(a.last.P1, 11);
  EXPECT_EQ(a.last.P2, 22);
  EXPECT_EQ(a.last.Sender, sender.get());

  views->RemoveView(&b);
  order.clear();
  views->Sendtoall(VM_LevelsChanged, nullptr, 0, 0);
  views->Sendtoall(VM_JoyLevel, nullptr, 0, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"a"}));
  // Removing b drops both of its registrations, leaving a and c.
  EXPECT_EQ(views->Count(), 2);
}

TEST(ViewCollection, ARaisingReceiverDoesNotStopTheBroadcast) {
  ViewCollectionScope scope;
  struct TThrowing : TViewReceiver {
    void ViewNotify(TViewNotify&) override { throw std::runtime_error("receiver failed"); }
  } thrower;
  TRecordingReceiver later;
  TheViewCollection()->InsertView(&thrower, {VM_JoyLevel});
  TheViewCollection()->InsertView(&later, {VM_JoyLevel});
  EXPECT_NO_THROW(TheViewCollection()->Sendtoall(VM_JoyLevel, nullptr, 3, 0));
  ASSERT_EQ(later.Heard.size(), 1u);
  EXPECT_EQ(later.Heard[0].P1, 3);
}

TEST(ViewCollection, ReceiversMayLeaveDuringABroadcastAndLeaveWhenDestroyed) {
  ViewCollectionScope scope;
  TRecordingReceiver second;
  struct TLeaving : TViewReceiver {
    TViewReceiver* other = nullptr;
    int heard = 0;
    void ViewNotify(TViewNotify&) override {
      ++heard;
      TheViewCollection()->RemoveView(this);
      // second is removed before its turn in this broadcast and never hears it.
      TheViewCollection()->RemoveView(other);
    }
  } leaving;
  leaving.other = &second;
  TheViewCollection()->InsertView(&leaving, {VM_LevelsChanged});
  TheViewCollection()->InsertView(&second, {VM_LevelsChanged});
  TheViewCollection()->Sendtoall(VM_LevelsChanged, nullptr, 0, 0);
  EXPECT_EQ(leaving.heard, 1);
  EXPECT_TRUE(second.Heard.empty());
  EXPECT_EQ(TheViewCollection()->Count(), 0);

  {
    TRecordingReceiver shortLived;
    TheViewCollection()->InsertView(&shortLived, {VM_LevelsChanged, VM_JoyLevel});
    EXPECT_EQ(TheViewCollection()->Count(), 2);
  }
  EXPECT_EQ(TheViewCollection()->Count(), 0);
  TheViewCollection()->Sendtoall(VM_LevelsChanged, nullptr, 0, 0);
}

TEST(ViewCollection, CollectionsBroadcastOnlyThroughTheHook) {
  TRecordingReceiver view;
  Owned<TActiveColl> c(SNew<TActiveColl>(8));
  c->AddChannelName(1, true);
  {
    ViewCollectionScope scope;
    TheViewCollection()->InsertView(&view, {VM_LevelsChanged});
    c->SetAllLevels(10);
    EXPECT_EQ(view.Numbers(), (std::vector<uint32_t>{VM_LevelsChanged}));
  }
  EXPECT_FALSE(ChanBroadcastHook());
  // A level change after the scope ended does not reach view.
  c->SetAllLevels(20);  // no view collection, no hook: nothing is sent
  EXPECT_EQ(view.Heard.size(), 1u);
}

}  // namespace
}  // namespace vela::testing
