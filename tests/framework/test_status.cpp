// Real-time objects, the status list and the window hand-off.
#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "framework/FrameworkHooks.h"
#include "framework/RealTime.h"
#include "framework/SConstants.h"
#include "framework/StatusList.h"
#include "framework/ViewList.h"
#include "framework/WindowHandoff.h"
#include "framework/sstreams.h"
#include "framework/velaobject.h"

using namespace vela;

namespace {

// Exercises the real-time status machinery through its public calls. TRealTime objects record
// which status and status-data bits flipped. The status list turns those dirty bits into
// SOM_StatusDirty messages for registered listeners on each pass. The window hand-off routes
// framework notifications and posted commands through a main window receiver. The StatusTest
// fixture creates a fresh status list before each test and afterwards clears the notify window,
// the broadcast hook, the list and the closing and by-timer flags, so nothing leaks between tests.
// kAllStatus and kAllData set all 32 bits, so a listener registered with them wants every status
// or data bit.
constexpr TStBits kAllStatus = TStBits::FromBits(0xFFFFFFFFu);
constexpr TDtBits kAllData = TDtBits::FromBits(0xFFFFFFFFu);

// One recorded delivery, with the parameters narrowed to 32 bits.
struct TReceived {
  uint32_t Msg;
  uint32_t WParam;
  uint32_t LParam;
  // The source that StatusMessageSource reported while the message was being delivered. It must be
  // captured inside Dispatch, because after the pass the same call gives null.
  TRealTime* Source;
};

// A view that records what the status list tells it.
class TListener : public TMessageReceiver {
 public:
  // Records the delivery before running onMessage, so a hook that throws or unregisters the
  // listener still leaves the delivery counted.
  void Dispatch(TMessage& m) override {
    got.push_back({m.Msg, static_cast<uint32_t>(m.WParam), static_cast<uint32_t>(m.LParam), StatusMessageSource(m)});
    if (onMessage) onMessage(m);
  }
  std::vector<TReceived> got;
  // Optional hook that runs during a delivery, used to throw, to remove the listener from the
  // list, or to inspect the message in flight.
  std::function<void(TMessage&)> onMessage;
};

// A main window stand-in: records every message and hands the framework's
// ones to the dispatcher, as the real window procedure does.
class TWindow : public TMessageReceiver {
 public:
  // Framework messages pass through DispatchFrameworkMessage before they are recorded, so the
  // stored copy already carries the Result set by the dispatcher. The record is appended only
  // after dispatch returns, so an exception that escaped the dispatcher would leave no record.
  void Dispatch(TMessage& m) override {
    if (IsFrameworkMessage(m.Msg)) DispatchFrameworkMessage(m);
    got.push_back(m);
  }
  std::vector<TMessage> got;
};

// An object that records the commands it executes.
class TCommandObject : public TVelaObject {
  VELA_CLASS(TCommandObject, TVelaObject)
  void ExecCommand(uint32_t Command, uint32_t Data) override {
    // With fail set, ExecCommand throws before recording. This is used to show that processing a
    // posted command catches the exception.
    if (fail) throw std::runtime_error("command failed");
    // Each executed command is kept as (command, data) in arrival order, so the tests can check
    // how the hand-off split or widened the values.
    executed.push_back({Command, Data});
  }
  std::vector<std::pair<uint32_t, uint32_t>> executed;
  bool fail = false;
};
VELA_CLASS_IMPL(TCommandObject, TVelaObject)

// A row object that is not real-time itself but has one behind it.
class TRow : public TVelaObject {
  VELA_CLASS(TRow, TVelaObject)
  TVelaObject* GetSRtl() override {
    // GetSRtl yields the real-time object behind the row. When throws is set it raises instead,
    // which lets ChangeListenerSource be tested on an object whose lookup fails.
    if (throws) throw std::runtime_error("no status");
    return behind;
  }
  // Null means the row has no real-time object behind it.
  TVelaObject* behind = nullptr;
  bool throws = false;
};
VELA_CLASS_IMPL(TRow, TVelaObject)

TRealTime* NewRealTime(uint32_t status = 0) {
  // SetStatusWord marks the bits it changes as dirty (see WordFiveOnSix), so every dirty mark and
  // flag is cleared afterwards. Without that, a test would see the initial bits as pending
  // changes. The caller owns the returned object.
  TRealTime* rt = SNew<TRealTime>();
  rt->SetStatusWord(status);
  rt->ClearStatusDirty1(kAllStatus);
  rt->ClearStatusDataDirty(kAllData);
  rt->SetStatusFlags({});
  return rt;
}

class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing is reset before the list is created, because a test that calls StatusShutdown would
    // otherwise stop every later pass.
    SetStatusClosing(false);
    list = CreateStatusList();
  }
  void TearDown() override {
    // Undoes every global that a test may have set, so the next test starts with no window, no
    // hook, no list and no closing or timer mode.
    SetNotifyWindow(nullptr);
    FrameworkHooks().Broadcast = nullptr;
    DestroyStatusList();
    SetStatusClosing(false);
    SetStatusByTimer(false);
  }
  // Bytes written by Fill into a memory stream with the given settings.
  static QByteArray Written(bool useNetid, const std::function<void(TSWriter&)>& Fill) {
    // The writer lives in an inner scope and is flushed explicitly, so all buffered bytes reach
    // the array before it is returned. useNetid also picks the mode: R_Status for net-id streams,
    // W_ToFile otherwise.
    QByteArray bytes;
    auto* out = new QBuffer(&bytes);
    out->open(QIODevice::WriteOnly);
    {
      TSWriter writer(out, 1024, useNetid ? R_Status : W_ToFile, EV_6);
      writer.UseNetid = useNetid;
      Fill(writer);
      writer.FlushBuffer();
    }
    return bytes;
  }
  // The status list made in SetUp. HandoffBeginStatusByTimerWiresTheWindow points it at the list
  // that BeginStatusByTimer creates, so TearDown destroys that one.
  TStatuslist* list = nullptr;
};

// Each int becomes one byte through a char cast, so values 0 to 255 come out as written. This
// spells out expected stream contents.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// TRealTime

struct StatusChangeCase {
  const char* name;
  uint32_t initial;
  // Set and Clear call SetStatus with true or false for the given bits; Word replaces the whole
  // status word.
  enum { Set, Clear, Word } op;
  uint32_t value;
  uint32_t expectedStatus;
  // The bits that actually flipped, which is initial XOR expectedStatus. For example, 0x6 replaced
  // by word 0x5 flips 0x3.
  uint32_t expectedChanged;
};

class RealTimeStatusChange : public StatusTest, public ::testing::WithParamInterface<StatusChangeCase> {};

// A change marks only the bits that flipped. The object gets VS_SelfDirty, the list has something
// pending, and one pass sends a single SOM_StatusDirty whose WParam is the flipped mask and whose
// LParam is 0. A no-op change leaves no dirty bit, no flag and no message.
TEST_P(RealTimeStatusChange, MarksExactlyTheFlippedBits) {
  const StatusChangeCase& c = GetParam();
  TSOwned<TRealTime> rt(NewRealTime(c.initial));
  TListener view;
  // Registered for every status bit and no data bit, so WParam equals the whole flipped mask and
  // LParam stays 0.
  list->AddStatusListener(rt.get(), &view, {}, kAllStatus);

  const TStBits value = TStBits::FromBits(c.value);
  if (c.op == StatusChangeCase::Word)
    rt->SetStatusWord(value);
  else
    rt->SetStatus(value, c.op == StatusChangeCase::Set);

  EXPECT_EQ(rt->Status().ToBits(), c.expectedStatus);
  EXPECT_EQ(rt->DirtyStatus().ToBits(), c.expectedChanged);
  EXPECT_EQ(rt->StatusFlags().Has(VS_SelfDirty), c.expectedChanged != 0);
  EXPECT_EQ(list->SomeDirty(), c.expectedChanged != 0);
  EXPECT_EQ(rt->SkipServerCount(), 0);
  list->Execute();
  if (c.expectedChanged == 0) {
    EXPECT_TRUE(view.got.empty());
  } else {
    ASSERT_EQ(view.got.size(), 1u);
    EXPECT_EQ(view.got[0].Msg, SOM_StatusDirty);
    EXPECT_EQ(view.got[0].WParam, c.expectedChanged);
    EXPECT_EQ(view.got[0].LParam, 0u);
    EXPECT_EQ(view.got[0].Source, rt.get());
  }
}

// Cases are named after their name field. SetMixedMask sets 0x5 on 0x1, and only 0x4 is new.
// ClearUnsetBit clears 0x2 from 0x1 and changes nothing. WordHighBit shows that bit 31 is handled
// like any other.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealTimeStatusChange,
    ::testing::Values(StatusChangeCase{"SetBitAlreadySet", 0x1, StatusChangeCase::Set, 0x1, 0x1, 0x0},
                      StatusChangeCase{"SetNewBit", 0x1, StatusChangeCase::Set, 0x2, 0x3, 0x2},
                      StatusChangeCase{"SetMixedMask", 0x1, StatusChangeCase::Set, 0x5, 0x5, 0x4},
                      StatusChangeCase{"ClearSetBit", 0x3, StatusChangeCase::Clear, 0x2, 0x1, 0x2},
                      StatusChangeCase{"ClearUnsetBit", 0x1, StatusChangeCase::Clear, 0x2, 0x1, 0x0},
                      StatusChangeCase{"WordFiveOnSix", 0x6, StatusChangeCase::Word, 0x5, 0x5, 0x3},
                      StatusChangeCase{"WordSame", 0x6, StatusChangeCase::Word, 0x6, 0x6, 0x0},
                      StatusChangeCase{"WordHighBit", 0x0, StatusChangeCase::Word, 0x80000000u, 0x80000000u,
                                       0x80000000u}),
    [](const ::testing::TestParamInfo<StatusChangeCase>& info) { return std::string(info.param.name); });

// Status 0x5 holds ST_1 and ST_3, since ST_n is bit n-1. GetStatus is true if any given bit is
// set, so {ST_2, ST_3} is true. GetStatusAll needs every bit, so the same pair is false while
// {ST_1, ST_3} is true. A real-time object is its own GetSRtl, and type 103 is the 0x67 that
// starts its stream.
TEST_F(StatusTest, RealTimeStatusQueries) {
  TSOwned<TRealTime> rt(NewRealTime(0x5));
  EXPECT_TRUE(rt->GetStatus(ST_1));
  EXPECT_FALSE(rt->GetStatus(ST_2));
  EXPECT_TRUE(rt->GetStatus(TStBits{ST_2, ST_3}));
  EXPECT_FALSE(rt->GetStatusAll(TStBits{ST_2, ST_3}));
  EXPECT_TRUE(rt->GetStatusAll(TStBits{ST_1, ST_3}));
  EXPECT_EQ(rt->GetSRtl(), rt.get());
  EXPECT_EQ(rt->Objtype(), 103u);
}

// Setting a bit on a child marks the child VS_SelfDirty and its owner VS_PChildrenStatusDirty. The
// owner mark is what StoreNetStatus follows down the tree.
TEST_F(StatusTest, RealTimeSelfDirtyMarksOwners) {
  TSOwned<TVelaObject> root(SNew<TVelaObject>());
  root->CreateStdSubs();
  auto* rt = static_cast<TRealTime*>(root->SInsert(NewRealTime(), false));
  rt->SetStatus(ST_4, true);
  EXPECT_TRUE(rt->StatusFlags().Has(VS_SelfDirty));
  EXPECT_TRUE(root->StatusFlags().Has(VS_PChildrenStatusDirty));
}

// Dirty bits clear one at a time: clearing ST_2 leaves ST_1 pending. The status-data dirty mask is
// kept and cleared separately.
TEST_F(StatusTest, RealTimeDirtyBitsClearAndTest) {
  TSOwned<TRealTime> rt(NewRealTime());
  rt->SetStatus(TStBits{ST_1, ST_2}, true);
  EXPECT_TRUE(rt->IsStatusDirty(TStBits{ST_2}));
  rt->ClearStatusDirty1(TStBits{ST_2});
  EXPECT_FALSE(rt->IsStatusDirty(TStBits{ST_2}));
  EXPECT_TRUE(rt->IsStatusDirty(TStBits{ST_1}));

  rt->SetStatusDataDirty(DT_3);
  EXPECT_TRUE(rt->IsStatusDataDirty(TDtBits{DT_3}));
  rt->ClearStatusDataDirty(TDtBits{DT_3});
  EXPECT_FALSE(rt->IsStatusDataDirty(TDtBits{DT_3}));
}

// The listener wants only data bits, so WParam is 0 and LParam holds bit 1 for DT_2 and bit 31 for
// DT_32. Delivery does not clear the object's own DT_32 mark or VS_SelfDirty; in these tests
// StoreNetStatus is what clears them.
TEST_F(StatusTest, RealTimeStatusDataAndStatusChangedReachListeners) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, TDtBits{DT_2, DT_32}, {});
  rt->SetStatusDataDirty(DT_2);
  rt->SetStatusChanged();  // adds DT_32
  list->Execute();
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].WParam, 0u);
  EXPECT_EQ(view.got[0].LParam, (1u << 1) | (1u << 31));
  EXPECT_TRUE(rt->IsStatusDataDirty(TDtBits{DT_32}));
  EXPECT_TRUE(rt->StatusFlags().Has(VS_SelfDirty));
}

// SetSemaDirty reaches listeners without touching the object's dirty masks or VS_SelfDirty, so
// StoreNetStatus finds nothing to write. The listener still gets 1<<4 for ST_5 and 1<<5 for DT_6.
TEST_F(StatusTest, RealTimeSemaDirtyMarksListenersOnly) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, kAllData, kAllStatus);
  rt->SetSemaDirty(TStBits{ST_5}, TDtBits{DT_6});
  EXPECT_TRUE(rt->DirtyStatus().Empty());
  EXPECT_TRUE(rt->DirtyStatusData().Empty());
  EXPECT_FALSE(rt->StatusFlags().Has(VS_SelfDirty));
  list->Execute();
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].WParam, 1u << 4);
  EXPECT_EQ(view.got[0].LParam, 1u << 5);
}

// An FK_Status write with 1 ORs in the pointed-to bits: 0x1 | 0x6 = 0x7. With 0 it removes them:
// 0x7 & ~0x5 = 0x2. A null value pointer changes nothing.
TEST_F(StatusTest, RealTimeStatusFieldWritesSetAndClear) {
  TSOwned<TRealTime> rt(NewRealTime(0x1));
  const TStBits bits{ST_2, ST_3};
  rt->SetFieldValue(FK_Status, 1, &bits, false);
  EXPECT_EQ(rt->Status().ToBits(), 0x7u);
  const TStBits clear{ST_1, ST_3};
  rt->SetFieldValue(FK_Status, 0, &clear, false);
  EXPECT_EQ(rt->Status().ToBits(), 0x2u);
  rt->SetFieldValue(FK_Status, 1, nullptr, false);
  EXPECT_EQ(rt->Status().ToBits(), 0x2u);
}

// A file stream without net ids: the status block follows the name, and reading it back with
// TSReader restores both the status word and the dirty data bits.
TEST_F(StatusTest, RealTimeStreamCarriesStatusBlockAfterName) {
  TSOwned<TRealTime> rt(NewRealTime(0x5));
  rt->SetStatusDataDirty(DT_32);
  const QByteArray bytes = Written(false, [&](TSWriter& w) { w.Put(rt.get()); });
  // type 103, empty name, status 5, dirty data bit 31, no sub collection
  EXPECT_EQ(bytes, Bytes({0x67, 0, 0, 0, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0}));

  // The reader reads from a separate buffer holding a copy of the written bytes, so the round trip
  // depends only on the byte layout.
  auto* in = new QBuffer;
  in->setData(bytes);
  in->open(QIODevice::ReadOnly);
  TSReader reader(in, 1024, R_FromFile, EV_6);
  TSOwned<TSobject> copy(reader.Get());
  ASSERT_TRUE(copy && copy->InheritsFrom(TRealTime::StaticClass()));
  auto* loaded = static_cast<TRealTime*>(copy.get());
  EXPECT_EQ(loaded->Status().ToBits(), 0x5u);
  EXPECT_EQ(loaded->DirtyStatusData().ToBits(), 0x80000000u);
}

// With net ids, the net id follows the type and the status block moves behind the name, unlike the
// file layout above.
TEST_F(StatusTest, RealTimeStreamWithNetIdsPutsStatusAfterContent) {
  TSOwned<TRealTime> rt(NewRealTime(0x2));
  rt->SetNetId(9);
  rt->SetName(QStringLiteral("A"));
  const QByteArray bytes = Written(true, [&](TSWriter& w) { w.Put(rt.get()); });
  // type, net id, name "A" (80 01 41 00), status block, no subs
  EXPECT_EQ(bytes, Bytes({0x67, 0, 0, 0, 9, 0, 0, 0, 0x80, 0x01, 0x41, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// StoreNetStatus walks down only through flagged objects. quiet has VS_SelfDirty but no dirty
// bits, so it writes no record yet loses its flag. rt, with net id 7 and status 0x2, writes one
// 16-byte record whose first field, 16, is the position of the next record. Every flag along the
// way is cleared.
TEST_F(StatusTest, RealTimeStoreNetStatusWritesOneRecordAndClears) {
  TSOwned<TVelaObject> root(SNew<TVelaObject>());
  root->CreateStdSubs();
  auto* quiet = static_cast<TRealTime*>(root->SInsert(NewRealTime(), false));
  auto* rt = static_cast<TRealTime*>(root->SInsert(NewRealTime(), false));
  rt->SetNetId(7);
  rt->SetStatus(ST_2, true);
  quiet->SetStatusFlags(quiet->StatusFlags() + VS_SelfDirty);  // dirty flag, no dirty bits

  const QByteArray first = Written(true, [&](TSWriter& w) { root->StoreNetStatus(w); });
  // next record at 16, net id 7, status 2, no dirty data
  EXPECT_EQ(first, Bytes({16, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(rt->StatusFlags().Has(VS_SelfDirty));
  EXPECT_FALSE(quiet->StatusFlags().Has(VS_SelfDirty));
  EXPECT_TRUE(rt->DirtyStatus().Empty());
  EXPECT_FALSE(root->StatusFlags().Has(VS_PChildrenStatusDirty));

  // Nothing is flagged any more, so a second walk writes no bytes at all.
  const QByteArray second = Written(true, [&](TSWriter& w) { root->StoreNetStatus(w); });
  EXPECT_TRUE(second.isEmpty());
}

// LoadStatus with net ids reads status 3 and dirty data 1. AfterLoadNetStatus passes those data
// bits to the listener and clears them, so one pass gives LParam 1.
TEST_F(StatusTest, RealTimeAfterLoadNetStatusMarksAndClearsDataBits) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, TDtBits{DT_1}, {});
  auto* in = new QBuffer;
  in->setData(Bytes({3, 0, 0, 0, 1, 0, 0, 0}));
  in->open(QIODevice::ReadOnly);
  TSReader reader(in, 1024, R_Status, EV_6);
  reader.UseNetid = true;
  rt->LoadStatus(reader);
  EXPECT_EQ(rt->Status().ToBits(), 3u);
  EXPECT_EQ(rt->DirtyStatusData().ToBits(), 1u);
  rt->AfterLoadNetStatus();
  EXPECT_TRUE(rt->DirtyStatusData().Empty());
  list->Execute();
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].LParam, 1u);
}

// ---------------------------------------------------------------------------
// TStatuslist

TEST_F(StatusTest, StatusListTwoListenersGetOnlyTheirBits) {
  // Each listener receives the dirty bits ANDed with its own masks. a wants ST_1 and gets 0x1. b
  // wants ST_2 and DT_4 and gets WParam 0x2 and LParam 0x8. ST_3 and DT_5 reach nobody.
  TSOwned<TRealTime> rt(NewRealTime());
  TListener a, b;
  list->AddStatusListener(rt.get(), &a, {}, TStBits{ST_1});
  list->AddStatusListener(rt.get(), &b, TDtBits{DT_4}, TStBits{ST_2});
  rt->SetStatus(TStBits{ST_1, ST_2, ST_3}, true);
  rt->SetStatusDataDirty(TDtBits{DT_4, DT_5});
  list->Execute();
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0].WParam, 0x1u);
  EXPECT_EQ(a.got[0].LParam, 0u);
  ASSERT_EQ(b.got.size(), 1u);
  EXPECT_EQ(b.got[0].WParam, 0x2u);
  EXPECT_EQ(b.got[0].LParam, 0x8u);
}

// Dirty bits accumulate between passes: three flips of ST_1 plus ST_3 give one message with WParam
// 0x5. The first pass consumes them, so the second delivers nothing and nothing stays dirty.
TEST_F(StatusTest, StatusListChangesBetweenPassesCoalesce) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, {}, TStBits{ST_1, ST_3});
  rt->SetStatus(ST_1, true);
  rt->SetStatus(ST_1, false);
  rt->SetStatus(ST_1, true);
  rt->SetStatus(ST_3, true);
  list->Execute();
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].WParam, 0x5u);
  list->Execute();
  EXPECT_EQ(view.got.size(), 1u);
  EXPECT_FALSE(list->SomeDirty());
}

// Freeing a source keeps its entries and a dirty mark until the next pass, which is why the count
// is still 3. That pass sends each of its listeners one SOM_ToBeDeleted with zero parameters
// instead of the pending status bits, then drops those entries. Only other's entry survives. The
// freed pointer is only compared as a value.
TEST_F(StatusTest, StatusListDestroyedSourceSendsToBeDeletedThenForgets) {
  TRealTime* rt = NewRealTime();
  TSOwned<TRealTime> other(NewRealTime());
  TListener a, b;
  list->AddStatusListener(rt, &a, {}, TStBits{ST_1});
  list->AddStatusListener(rt, &b, TDtBits{DT_1}, {});
  list->AddStatusListener(other.get(), &a, {}, TStBits{ST_1});
  rt->SetStatus(ST_1, true);  // pending bits do not outlive the source
  TRealTime* gone = rt;
  FreeObj(rt);
  EXPECT_TRUE(list->SomeDirty());
  EXPECT_EQ(list->Count(), 3);
  list->Execute();
  for (TListener* v : {&a, &b}) {
    ASSERT_EQ(v->got.size(), 1u);
    EXPECT_EQ(v->got[0].Msg, SOM_ToBeDeleted);
    EXPECT_EQ(v->got[0].WParam, 0u);
    EXPECT_EQ(v->got[0].LParam, 0u);
    EXPECT_EQ(v->got[0].Source, gone);
  }
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Entry(0)->Source, other.get());
}

// A source freed because its owner was freed is reported the same way, and its entry is removed.
TEST_F(StatusTest, StatusListSourceFreedWithItsOwnerIsReported) {
  TVelaObject* root = SNew<TVelaObject>();
  root->CreateStdSubs();
  root->SInsert(NewRealTime(), false);
  TListener view;
  list->AddStatusListener(static_cast<TRealTime*>(root->Sub(0)), &view, {}, TStBits{ST_1});
  FreeObj(root);
  list->Execute();
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].Msg, SOM_ToBeDeleted);
  EXPECT_EQ(list->Count(), 0);
}

// After StatusShutdown, a timer tick runs no pass and PassCount stays the same. Even a direct
// Execute delivers the pending ST_1 change to nobody.
TEST_F(StatusTest, StatusListNoPassAfterClosing) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, {}, TStBits{ST_1});
  rt->SetStatus(ST_1, true);
  StatusShutdown();
  const int passes = list->PassCount();
  StatusTimerTick();
  EXPECT_EQ(list->PassCount(), passes);
  list->Execute();  // even a direct pass delivers nothing now
  EXPECT_TRUE(view.got.empty());
}

// StatusPending is true only when a dirty bit matches some listener's mask. ST_2 is wanted by
// nobody, so the tick runs no pass. Once ST_1 is set, one tick runs exactly one pass, and after it
// nothing is pending.
TEST_F(StatusTest, StatusTimerRunsPassOnlyWhenPending) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, {}, TStBits{ST_1});
  const int passes = list->PassCount();
  EXPECT_FALSE(StatusPending());
  StatusTimerTick();
  EXPECT_EQ(list->PassCount(), passes);
  rt->SetStatus(ST_2, true);  // not wanted: nothing pending
  StatusTimerTick();
  EXPECT_EQ(list->PassCount(), passes);
  rt->SetStatus(ST_1, true);
  EXPECT_TRUE(StatusPending());
  StatusTimerTick();
  EXPECT_EQ(list->PassCount(), passes + 1);
  EXPECT_EQ(view.got.size(), 1u);
  EXPECT_FALSE(StatusPending());
}

// A listener that throws does not stop the pass. The listener registered after it still gets its
// message, and the tick itself does not throw.
TEST_F(StatusTest, StatusTimerSwallowsListenerExceptions) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener bad, good;
  bad.onMessage = [](TMessage&) { throw std::runtime_error("view failed"); };
  list->AddStatusListener(rt.get(), &bad, {}, TStBits{ST_1});
  list->AddStatusListener(rt.get(), &good, {}, TStBits{ST_1});
  rt->SetStatus(ST_1, true);
  EXPECT_NO_THROW(StatusTimerTick());
  EXPECT_EQ(bad.got.size(), 1u);
  EXPECT_EQ(good.got.size(), 1u);
}

struct AddCase {
  const char* name;
  bool withSource;
  bool withListener;
  uint32_t data;
  uint32_t status;
  bool registers;
};

class StatusListAdd : public StatusTest, public ::testing::WithParamInterface<AddCase> {};

// Registration returns null and adds nothing when the source or the listener is null or when both
// masks are empty. One non-empty mask is enough.
TEST_P(StatusListAdd, RegistersOnlyWithSourceListenerAndBits) {
  const AddCase& c = GetParam();
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  TStatusDirty* e = list->AddStatusListener(c.withSource ? rt.get() : nullptr, c.withListener ? &view : nullptr,
                                            TDtBits::FromBits(c.data), TStBits::FromBits(c.status));
  EXPECT_EQ(e != nullptr, c.registers);
  EXPECT_EQ(list->Count(), c.registers ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusListAdd,
                         ::testing::Values(AddCase{"BothMasksEmpty", true, true, 0, 0, false},
                                           AddCase{"NoSource", false, true, 1, 1, false},
                                           AddCase{"NoListener", true, false, 1, 1, false},
                                           AddCase{"StatusOnly", true, true, 0, 1, true},
                                           AddCase{"DataOnly", true, true, 1, 0, true}),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// Adding the same pair again returns the same entry and ORs in the new masks: 0x1 | 0x2 = 0x3.
// SetWantStatus and SetWantStatusData replace a mask instead, for example ST_4 gives 0x8. The
// entry stays even when its data mask becomes empty.
TEST_F(StatusTest, StatusListAddingAgainWidensTheEntry) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  TStatusDirty* e = list->AddStatusListener(rt.get(), &view, TDtBits{DT_1}, TStBits{ST_1});
  EXPECT_EQ(list->AddStatusListener(rt.get(), &view, TDtBits{DT_2}, TStBits{ST_2}), e);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(e->WantStatus.ToBits(), 0x3u);
  EXPECT_EQ(e->WantStatusData.ToBits(), 0x3u);
  list->SetWantStatus(&view, rt.get(), TStBits{ST_4});
  list->SetWantStatusData(&view, rt.get(), {});
  EXPECT_EQ(e->WantStatus.ToBits(), 0x8u);
  EXPECT_TRUE(e->WantStatusData.Empty());
  TListener stranger;
  // A listener with no entry for this source is ignored, and no entry is created for it.
  list->SetWantStatus(&stranger, rt.get(), kAllStatus);  // no entry: nothing
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(StatusTest, StatusListChangeListenerSourceKeepsOrder) {
  std::vector<TSOwned<TRealTime>> sources;
  // Six sources are sorted by address, since the list keeps its entries ordered by key. Moving the
  // listener from the highest address to the lowest can only keep that order if the entry is
  // re-sorted.
  for (int i = 0; i < 6; ++i) sources.emplace_back(NewRealTime());
  // From the highest reference to the lowest: a move that merely appended
  // would break the order.
  std::sort(sources.begin(), sources.end(),
            [](const auto& a, const auto& b) { return std::less<TRealTime*>{}(a.get(), b.get()); });
  TRealTime* from = sources[5].get();
  TRealTime* target = sources[0].get();
  TListener moving, stay;
  for (auto& s : sources) list->AddStatusListener(s.get(), &stay, {}, TStBits{ST_1});
  list->AddStatusListener(from, &moving, {}, TStBits{ST_1});

  // The move also replaces the masks, so the entry ends with ST_3 (0x4) and DT_2 (0x2).
  list->ChangeListenerSource(&moving, from, TDtBits{DT_2}, TStBits{ST_3}, target);

  // Every neighbouring pair of entries must compare in order, otherwise lookups in the sorted list
  // could miss entries.
  for (int i = 1; i < list->Count(); ++i)
    EXPECT_LE(list->Compare(list->KeyOf(list->At(i - 1)), list->KeyOf(list->At(i))), 0) << "at " << i;
  const auto entries = list->EntriesOf(&moving);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Source, target);
  EXPECT_EQ(entries[0]->WantStatus.ToBits(), 0x4u);
  EXPECT_EQ(entries[0]->WantStatusData.ToBits(), 0x2u);

  // Both sources change ST_3, but the moved listener hears only from target, because its entry for
  // from is gone.
  from->SetStatus(ST_3, true);
  target->SetStatus(ST_3, true);
  list->Execute();
  ASSERT_EQ(moving.got.size(), 1u);
  EXPECT_EQ(moving.got[0].Source, target);
  EXPECT_EQ(moving.got[0].WParam, 0x4u);
}

// ChangeListenerSource resolves both the old and the new object through GetSRtl. plain resolves to
// null, so there is no old entry and the listener is simply registered on a. rowA to rowB moves
// the entry from a to b. broken throws, which counts as null, so the entry is removed. rowA
// resolves to a, where the listener has no entry, so it is registered on b.
TEST_F(StatusTest, StatusListChangeListenerSourceFindsTheRealTimeObjectBehind) {
  TSOwned<TRealTime> a(NewRealTime()), b(NewRealTime());
  TSOwned<TRow> rowA(SNew<TRow>()), rowB(SNew<TRow>()), plain(SNew<TRow>()), broken(SNew<TRow>());
  rowA->behind = a.get();
  rowB->behind = b.get();
  broken->throws = true;
  TListener view;

  // no old real-time object: a plain registration for the new one
  list->ChangeListenerSource(&view, plain.get(), {}, TStBits{ST_1}, rowA.get());
  ASSERT_EQ(list->EntriesOf(&view).size(), 1u);
  EXPECT_EQ(list->EntriesOf(&view)[0]->Source, a.get());
  // moved from the row's object to the other row's object
  list->ChangeListenerSource(&view, rowA.get(), {}, TStBits{ST_2}, rowB.get());
  ASSERT_EQ(list->EntriesOf(&view).size(), 1u);
  EXPECT_EQ(list->EntriesOf(&view)[0]->Source, b.get());
  // an exception while asking counts as none: the registration goes
  list->ChangeListenerSource(&view, rowB.get(), {}, TStBits{ST_2}, broken.get());
  EXPECT_TRUE(list->EntriesOf(&view).empty());
  // an old object with no entry of the listener: registers on the new one
  list->ChangeListenerSource(&view, rowA.get(), {}, TStBits{ST_2}, rowB.get());
  EXPECT_EQ(list->EntriesOf(&view).size(), 1u);
}

// RemoveStatusListener drops every entry of the view. With deliverFirst it first delivers what is
// pending, here one message from a. Either way, later passes never reach the view, while other
// keeps its entry and its message.
TEST_F(StatusTest, StatusListRemoveStatusListener) {
  for (bool deliverFirst : {false, true}) {
    SCOPED_TRACE(deliverFirst);
    TSOwned<TRealTime> a(NewRealTime()), b(NewRealTime());
    TListener view, other;
    list->AddStatusListener(a.get(), &view, {}, TStBits{ST_1});
    list->AddStatusListener(b.get(), &view, {}, TStBits{ST_1});
    list->AddStatusListener(a.get(), &other, {}, TStBits{ST_1});
    a->SetStatus(ST_1, true);
    list->RemoveStatusListener(&view, deliverFirst);
    EXPECT_EQ(view.got.size(), deliverFirst ? 1u : 0u);
    if (deliverFirst) {
      EXPECT_EQ(view.got[0].Source, a.get());
    }
    EXPECT_TRUE(list->EntriesOf(&view).empty());
    EXPECT_EQ(list->Count(), 1);
    list->Execute();
    EXPECT_EQ(view.got.size(), deliverFirst ? 1u : 0u);
    EXPECT_EQ(other.got.size(), 1u);
    // Removing other leaves the list empty, so the second loop iteration's count check starts from
    // zero.
    list->RemoveStatusListener(&other, false);
  }
}

// FlushListener delivers one listener's pending bits at once. The next pass does not deliver them
// to it again, while other still gets its share from that pass.
TEST_F(StatusTest, StatusListFlushListenerDeliversAtOnce) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view, other;
  list->AddStatusListener(rt.get(), &view, {}, TStBits{ST_1});
  list->AddStatusListener(rt.get(), &other, {}, TStBits{ST_1});
  rt->SetStatus(ST_1, true);
  list->FlushListener(&view);
  EXPECT_EQ(view.got.size(), 1u);
  EXPECT_TRUE(other.got.empty());
  list->Execute();
  EXPECT_EQ(view.got.size(), 1u);
  EXPECT_EQ(other.got.size(), 1u);
}

TEST_F(StatusTest, StatusListListenerMayRemoveItselfDuringPass) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener first, second, third;
  for (TListener* v : {&first, &second, &third}) list->AddStatusListener(rt.get(), v, {}, TStBits{ST_1});
  // Removing itself in the middle of its own delivery must neither skip nor repeat the others.
  // Each listener gets one message, and the count drops from 3 to 2.
  second.onMessage = [&](TMessage&) { list->RemoveStatusListener(&second, false); };
  rt->SetStatus(ST_1, true);
  list->Execute();
  EXPECT_EQ(first.got.size(), 1u);
  EXPECT_EQ(second.got.size(), 1u);
  EXPECT_EQ(third.got.size(), 1u);
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(StatusTest, StatusListForgetsListenerDestroyedWithoutUnregistering) {
  TSOwned<TRealTime> rt(NewRealTime());
  auto view = std::make_unique<TListener>();
  list->AddStatusListener(rt.get(), view.get(), {}, TStBits{ST_1});
  rt->SetStatus(ST_1, true);
  // The listener is destroyed while still registered and while ST_1 is pending. The pass sends it
  // nothing and drops its entry, leaving the count at 0.
  view.reset();
  list->Execute();  // nothing reaches freed memory
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(StatusTest, StatusListStopsWhileLockIsHeld) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, {}, TStBits{ST_1});
  rt->SetStatus(ST_1, true);
  // Lock raises StopCount. A pass while locked delivers nothing and keeps the dirty state, and the
  // first pass after Unlock delivers it.
  list->Lock();
  EXPECT_EQ(list->StopCount(), 1);
  list->Execute();
  list->Unlock();
  EXPECT_TRUE(view.got.empty());
  EXPECT_TRUE(list->SomeDirty());  // left for the next pass
  list->Execute();
  EXPECT_EQ(view.got.size(), 1u);
}

TEST_F(StatusTest, StatusMessageSourceOnlyForListDeliveries) {
  TSOwned<TRealTime> rt(NewRealTime());
  TListener view;
  list->AddStatusListener(rt.get(), &view, {}, TStBits{ST_1});
  TRealTime* inside = nullptr;
  // Starts non-null, so a null result after the hook proves the call ran and returned null.
  TRealTime* ofACopy = reinterpret_cast<TRealTime*>(1);
  view.onMessage = [&](TMessage& m) {
    // StatusMessageSource recognises only the message object being delivered right now. A copy
    // with the same fields and a Source set by hand yields null, and so does a forged message
    // after the pass.
    inside = StatusMessageSource(m);
    // Another message during the same delivery is not the one being delivered.
    TStatusMessage copy;
    static_cast<TMessage&>(copy) = m;
    copy.Source = rt.get();
    ofACopy = StatusMessageSource(copy);
  };
  rt->SetStatus(ST_1, true);
  list->Execute();
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(inside, rt.get());
  EXPECT_EQ(ofACopy, nullptr);
  // After the pass, even the message that carried the source gives none.
  TStatusMessage forged;
  forged.Msg = SOM_StatusDirty;
  forged.Source = rt.get();
  EXPECT_EQ(StatusMessageSource(forged), nullptr);
}

// ---------------------------------------------------------------------------
// Window hand-off

TEST_F(StatusTest, HandoffFrameworkMessageRange) {
  struct Case {
    uint32_t msg;
    bool framework;
  };
  // The cases check both ends of the range: 0x84B1 through 0x8513 count as framework messages,
  // while 0x84B0 and 0x8514 do not. Outside that range 0x8451 and 0x8454 count but 0x8452 does
  // not.
  for (const Case& c :
       {Case{0x84B0, false}, Case{0x84B1, true}, Case{0x84B9, true}, Case{0x8513, true}, Case{0x8514, false},
        Case{0x8451, true}, Case{0x8454, true}, Case{0x8452, false}, Case{0x86A5, false}}) {
    EXPECT_EQ(IsFrameworkMessage(c.msg), c.framework) << std::hex << c.msg;
  }
  // Messages outside the range leave Result at 0 and are not broadcast. Messages in the range set
  // Result to 1 and are broadcast once each, so two in-range messages make 2 broadcasts.
  int broadcasts = 0;
  FrameworkHooks().Broadcast = [&](uint32_t, TVelaObject*, intptr_t, int32_t) { ++broadcasts; };
  for (uint32_t msg : {0x84B0u, 0x8514u}) {
    TMessage m{msg, 0, 0, 0};
    DispatchFrameworkMessage(m);
    EXPECT_EQ(m.Result, 0);
  }
  EXPECT_EQ(broadcasts, 0);
  for (uint32_t msg : {0x84B1u, 0x8513u}) {
    TMessage m{msg, 0, 0, 0};
    DispatchFrameworkMessage(m);
    EXPECT_EQ(m.Result, 1);
  }
  EXPECT_EQ(broadcasts, 2);
}

TEST_F(StatusTest, HandoffBeginStatusByTimerWiresTheWindow) {
  // The fixture's list is destroyed first, because BeginStatusByTimer creates its own list. It
  // also switches on by-timer mode and makes the window the notify window.
  DestroyStatusList();
  TWindow window;
  BeginStatusByTimer(&window);
  EXPECT_TRUE(StatusByTimer());
  EXPECT_NE(TheStatusList(), nullptr);
  EXPECT_EQ(NotifyWindow(), &window);
  // The fixture now holds this list, so TearDown destroys it.
  list = TheStatusList();
}

TEST_F(StatusTest, HandoffWithoutWindowDropsNotificationsAndRefusesCommands) {
  TSOwned<TCommandObject> obj(SNew<TCommandObject>());
  // With no notify window both command forms return false, and a name change, which sends a
  // notification, is dropped without throwing.
  EXPECT_FALSE(obj->DispatchCommand(1, 2));
  EXPECT_FALSE(obj->DispatchCommandLong(3));
  EXPECT_NO_THROW(obj->SetName(QStringLiteral("quiet")));
}

TEST_F(StatusTest, HandoffNotificationsAreSentToTheWindow) {
  TWindow window;
  SetNotifyWindow(&window);
  std::vector<std::tuple<uint32_t, TVelaObject*, intptr_t>> broadcast;
  FrameworkHooks().Broadcast = [&](uint32_t m, TVelaObject* o, intptr_t s, int32_t) {
    broadcast.emplace_back(m, o, s);
  };
  TSOwned<TVelaObject> owner(SNew<TVelaObject>());
  owner->CreateStdSubs();
  // Inserting sub and renaming it each send one notification synchronously. Because TWindow passes
  // framework messages to the dispatcher, each one also reaches the broadcast hook and comes back
  // with Result 1.
  TVelaObject* sub = owner->SInsert(SNew<TVelaObject>());
  sub->SetName(QStringLiteral("x"));
  // delivered before the calls returned
  ASSERT_EQ(window.got.size(), 2u);
  EXPECT_EQ(window.got[0].Msg, SOM_Inserted);
  // LParam carries the object concerned.
  EXPECT_EQ(window.got[0].LParam, reinterpret_cast<intptr_t>(sub));
  EXPECT_EQ(window.got[0].WParam, 0);  // the owner of the inserting object: none
  EXPECT_EQ(window.got[0].Result, 1);
  EXPECT_EQ(window.got[1].Msg, SOM_NameChanged);
  EXPECT_EQ(window.got[1].LParam, reinterpret_cast<intptr_t>(sub));
  ASSERT_EQ(broadcast.size(), 2u);
  EXPECT_EQ(std::get<0>(broadcast[1]), SOM_NameChanged);
  EXPECT_EQ(std::get<1>(broadcast[1]), sub);
}

TEST_F(StatusTest, HandoffCommandsArePostedAndRunExecCommand) {
  struct Case {
    const char* name;
    bool isLong;
    uint32_t command;
    uint32_t data;
    uint32_t msg;
    uint32_t lparam;
    uint32_t execCommand;
    uint32_t execData;
  };
  TWindow window;
  SetNotifyWindow(&window);
  // Commands are posted and are seen only when ProcessPendingMessages runs, with WParam carrying
  // the object. Short: command 3 and data 0x12345 travel as LParam 0x32345 and run as (3, 0x2345),
  // so only the low 16 bits of data survive. Command 0xFFFF with data 0xABCDEF01 goes out as
  // SOM_CommandLong with the full data. DispatchCommandLong here runs as command 0xFFFF.
  for (const Case& c : {Case{"Short", false, 3, 0x12345, SOM_Command, 0x32345, 3, 0x2345},
                        Case{"ShortAsLong", false, 0xFFFF, 0xABCDEF01, SOM_CommandLong, 0xABCDEF01, 0xFFFF, 0xABCDEF01},
                        Case{"Long", true, 0, 0x80000001, SOM_CommandLong, 0x80000001, 0xFFFF, 0x80000001}}) {
    SCOPED_TRACE(c.name);
    window.got.clear();
    TSOwned<TCommandObject> obj(SNew<TCommandObject>());
    EXPECT_TRUE(c.isLong ? obj->DispatchCommandLong(c.data) : obj->DispatchCommand(c.command, c.data));
    EXPECT_TRUE(window.got.empty());  // posted, not sent
    EXPECT_TRUE(obj->executed.empty());
    ProcessPendingMessages();
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0].Msg, c.msg);
    EXPECT_EQ(window.got[0].WParam, reinterpret_cast<intptr_t>(obj.get()));
    EXPECT_EQ(static_cast<uint32_t>(window.got[0].LParam), c.lparam);
    ASSERT_EQ(obj->executed.size(), 1u);
    EXPECT_EQ(obj->executed[0].first, c.execCommand);
    EXPECT_EQ(obj->executed[0].second, c.execData);
  }
}

// The freed object's command still reaches the window but does not run, even if next reuses its
// address. Two SOM_Command messages arrive, and only next records its command 2.
TEST_F(StatusTest, HandoffCommandForFreedObjectIsDropped) {
  TWindow window;
  SetNotifyWindow(&window);
  auto* doomed = SNew<TCommandObject>();
  EXPECT_TRUE(doomed->DispatchCommand(1, 1));
  FreeObj(doomed);
  // A new object may well take the freed address; its own command still runs.
  TSOwned<TCommandObject> next(SNew<TCommandObject>());
  EXPECT_TRUE(next->DispatchCommand(2, 2));
  ProcessPendingMessages();
  int commands = 0;
  for (const TMessage& m : window.got) commands += m.Msg == SOM_Command;
  EXPECT_EQ(commands, 2);  // both arrived; only the live object's ran
  ASSERT_EQ(next->executed.size(), 1u);
  EXPECT_EQ(next->executed[0].first, 2u);
}

TEST_F(StatusTest, HandoffCommandToDestroyedWindowIsDropped) {
  auto window = std::make_unique<TWindow>();
  SetNotifyWindow(window.get());
  TSOwned<TCommandObject> obj(SNew<TCommandObject>());
  EXPECT_TRUE(obj->DispatchCommand(1, 1));
  // The window is destroyed before the posted command is processed, so the command never runs.
  // Afterwards dispatch returns false and notifications do not throw.
  window.reset();
  ProcessPendingMessages();
  EXPECT_TRUE(obj->executed.empty());
  // The hooks of a dead window stop by themselves.
  EXPECT_FALSE(obj->DispatchCommand(1, 1));
  EXPECT_NO_THROW(obj->SetName(QStringLiteral("after")));
}

TEST_F(StatusTest, HandoffExceptionInCommandIsSwallowed) {
  TWindow window;
  SetNotifyWindow(&window);
  TSOwned<TCommandObject> obj(SNew<TCommandObject>());
  obj->fail = true;
  obj->DispatchCommand(5, 5);
  EXPECT_NO_THROW(ProcessPendingMessages());
  // The window records a message only after DispatchFrameworkMessage returns. One recorded message
  // therefore shows that ExecCommand's exception was caught inside the dispatch.
  EXPECT_EQ(window.got.size(), 1u);
}

TEST_F(StatusTest, HandoffSubsDirtyReleasesOldSubsAfterBroadcast) {
  TWindow window;
  SetNotifyWindow(&window);
  TSOwned<TVelaObject> owner(SNew<TVelaObject>());
  owner->CreateStdSubs();
  TVelaObject* oldSub = owner->SInsert(SNew<TVelaObject>(), false);
  bool oldSubsSeenDuringBroadcast = false;
  FrameworkHooks().Broadcast = [&](uint32_t m, TVelaObject* o, intptr_t, int32_t) {
    if (m == SOM_SubsDirty && o == owner.get())
      oldSubsSeenDuringBroadcast = o->OldSubsCollection() != nullptr && oldSub->SOwner() == owner.get();
  };
  // Replacing the subs broadcasts SOM_SubsDirty while the old collection is still reachable and
  // its objects still name owner as their owner. By the time the call returns, the old collection
  // has been released.
  owner->SetSubobjects(SNew<TSCollection>());
  EXPECT_TRUE(oldSubsSeenDuringBroadcast);
  EXPECT_EQ(owner->OldSubsCollection(), nullptr);
  ASSERT_FALSE(window.got.empty());
  EXPECT_EQ(window.got.back().Msg, SOM_SubsDirty);
  EXPECT_EQ(window.got.back().Result, 1);
}

TEST_F(StatusTest, HandoffBroadcastsToViewListWithoutHook) {
  TViewList views;
  TViewList* previous = TheViewList();
  // With no broadcast hook set, DispatchFrameworkMessage delivers to the views registered in the
  // current view list. The test installs its own list and restores the previous one at the end.
  SetTheViewList(&views);
  TListener view;
  views.RegisterView(&view);
  TSOwned<TVelaObject> obj(SNew<TVelaObject>());
  TMessage m{SOM_DataChanged, 0x55, reinterpret_cast<intptr_t>(obj.get()), 0};
  DispatchFrameworkMessage(m);
  EXPECT_EQ(m.Result, 1);
  ASSERT_EQ(view.got.size(), 1u);
  EXPECT_EQ(view.got[0].Msg, SOM_DataChanged);
  SetTheViewList(previous);
}
