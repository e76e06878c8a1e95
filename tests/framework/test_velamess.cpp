// The object message component: when it listens, which event hears which
// notification, the object of interest and its replacement, and leaving the
// view list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkHooks.h"
#include "framework/VelaMessComp.h"
#include "framework/ViewList.h"
#include "framework/velaobject.h"

namespace vela {
namespace {

// A call of one of the component's events.
struct TCall {
  std::string Event;
  uint32_t Msg = 0;
  TVelaObject* Obj = nullptr;
  TVelaObject* Other = nullptr;  // OnExchangeObject: the replaced object
  bool operator==(const TCall&) const = default;
};

void PrintTo(const TCall& c, std::ostream* os) {
  *os << c.Event << "(" << c.Msg << ", " << c.Obj << (c.Other ? ", old" : "") << ")";
}

// An owner that can replace its one part, as objects replace their parts.
class THolder : public TVelaObject {
  VELA_CLASS(THolder, TVelaObject)
  THolder() { CreateStdSubs(); }
  ~THolder() override { FreeObj(Part); }
  void Replace(TVelaObject* New) { ExchangeObject(Part, New); }
  TVelaObject* Part = nullptr;
};
VELA_CLASS_IMPL(THolder, TVelaObject)

class VelaMessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheViewList(&fViews);
    // Notifications reach the views at once, as the main window delivers them.
    FrameworkHooks().Notify = [this](uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t) {
      fViews.Broadcast(Msg, Obj, Second);
    };
  }
  void TearDown() override {
    FrameworkHooks().Notify = nullptr;
    for (TVelaObject* o : fObjects) FreeObj(o);
    SetTheViewList(nullptr);
  }

  TVelaObject* NewObject() {
    fObjects.push_back(SNew<TVelaObject>());
    return fObjects.back();
  }

  bool Registered(TCustomVelaMess& Mess) const { return Registered(static_cast<TMessageReceiver*>(&Mess)); }
  // The list holds the views as message receivers.
  bool Registered(const TMessageReceiver* View) const { return fViews.Views()->ScanIndexOf(View) >= 0; }

  // Every event of Mess records into Calls.
  void RecordAll(TVelaMess& Mess) {
    auto rec = [this](const char* Name) {
      return [this, Name](uint32_t Msg, TVelaObject* Obj) { Calls.push_back({Name, Msg, Obj, nullptr}); };
    };
    Mess.SetOnIamInserted(rec("IamInserted"));
    Mess.SetOnSobjDeleted(rec("SobjDeleted"));
    Mess.SetOnDataChanged(rec("DataChanged"));
    Mess.SetOnSobjToBeDeleted(rec("SobjToBeDeleted"));
    Mess.SetOnSObjNameChanged(rec("SObjNameChanged"));
    Mess.SetOnSobjSubsdirty(rec("SobjSubsdirty"));
    Mess.SetOnSObjExchanged(rec("SObjExchanged"));
    Mess.SetOnSobjStatusChanged(rec("SobjStatusChanged"));
    Mess.SetOnGeneralMessage(rec("GeneralMessage"));
    Mess.SetOnDataInc(rec("DataInc"));
    Mess.SetOnSetNewObject(rec("SetNewObject"));
    Mess.SetOnExchangeObject([this](TVelaObject* New, TVelaObject* Old) {
      Calls.push_back({"ExchangeObject", 0, New, Old});
    });
  }

  TViewList fViews;
  std::vector<TVelaObject*> fObjects;
  std::vector<TCall> Calls;
};

TEST_F(VelaMessTest, ListensFromTheFirstEventOtherThanOnSetNewObjectUntilItGoes) {
  auto mess = std::make_unique<TVelaMess>();
  EXPECT_FALSE(mess->Listening());
  mess->SetOnSetNewObject([](uint32_t, TVelaObject*) {});
  EXPECT_FALSE(mess->Listening()) << "OnSetNewObject alone does not listen";
  EXPECT_FALSE(Registered(*mess));

  mess->SetOnSObjNameChanged([](uint32_t, TVelaObject*) {});
  EXPECT_TRUE(mess->Listening());
  EXPECT_TRUE(Registered(*mess));
  mess->SetOnSObjNameChanged({});
  EXPECT_TRUE(Registered(*mess)) << "an empty handler does not stop listening";

  int heard = 0;
  mess->SetOnDataChanged([&](uint32_t, TVelaObject*) { ++heard; });
  TVelaObject* obj = NewObject();
  obj->SetDataChanged(FK_Undefined, 0, false);
  EXPECT_EQ(heard, 1);
  const TMessageReceiver* gone = mess.get();
  mess.reset();
  EXPECT_FALSE(Registered(gone)) << "a freed component leaves the view list";
  obj->SetDataChanged(FK_Undefined, 0, false);  // reaches nobody, frees nothing twice
  EXPECT_EQ(heard, 1);
}

TEST_F(VelaMessTest, EveryNotificationReachesItsEventForEveryObject) {
  TVelaMess mess;
  RecordAll(mess);
  TVelaObject* mine = NewObject();
  TVelaObject* other = NewObject();
  mess.SetMyObject(mine);
  struct TCase {
    uint32_t Msg;
    const char* Event;  // for any object
  };
  const TCase cases[] = {
      {SOM_Inserted, "IamInserted"},
      {SOM_Deleted, "SobjDeleted"},
      {SOM_DataChanged, "DataChanged"},
      {SOM_ToBeDeleted, "SobjToBeDeleted"},
      {SOM_NameChanged, "SObjNameChanged"},
      {SOM_SubsDirty, "SobjSubsdirty"},
      {SOM_StatusChanged, "SobjStatusChanged"},
      {SOM_DataInc, "DataInc"},
  };
  for (const TCase& c : cases) {
    for (TVelaObject* obj : {mine, other}) {
      SCOPED_TRACE(::testing::Message() << c.Event << (obj == mine ? " of MyObject" : " of another object"));
      Calls.clear();
      fViews.Broadcast(c.Msg, obj, 0);
      EXPECT_EQ(Calls, (std::vector<TCall>{{c.Event, c.Msg, obj, nullptr}}));
    }
  }
}

TEST_F(VelaMessTest, OtherNotificationsGoToTheCatchAllOnlyForMyObject) {
  TVelaMess mess;
  RecordAll(mess);
  TVelaObject* mine = NewObject();
  TVelaObject* other = NewObject();
  mess.SetMyObject(mine);
  // The activity notice, a status report, the last framework number; and
  // numbers outside the framework's range reach no event at all.
  for (const uint32_t msg : {uint32_t(SOM_Activity), uint32_t(SOM_StatusDirty), uint32_t(SOM_LastFramework)}) {
    SCOPED_TRACE(msg);
    Calls.clear();
    fViews.Broadcast(msg, other, 0);
    EXPECT_TRUE(Calls.empty());
    fViews.Broadcast(msg, mine, 0);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"GeneralMessage", msg, mine, nullptr}}));
  }
  Calls.clear();
  for (const uint32_t msg : {uint32_t(SOM_FirstFramework - 1), uint32_t(SOM_LastFramework + 1)})
    fViews.Broadcast(msg, mine, 0);
  EXPECT_TRUE(Calls.empty());
}

TEST_F(VelaMessTest, AReplacedObjectOfInterestIsFollowedAndOtherReplacementsAreOnlyReported) {
  TVelaMess mess;
  RecordAll(mess);
  auto* holder = SNew<THolder>();
  fObjects.push_back(holder);
  TVelaObject* first = SNew<TVelaObject>();
  holder->Replace(first);
  TVelaObject* unrelated = NewObject();
  mess.SetMyObject(unrelated);

  // The tree replaces a part: the notice names the replaced object and carries the replacement.
  TVelaObject* second = SNew<TVelaObject>();
  Calls.clear();
  holder->Replace(second);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"SObjExchanged", SOM_Exchanged, first, nullptr},
                                       {"ExchangeObject", 0, second, first}}));
  EXPECT_EQ(mess.MyObject(), unrelated) << "another object's replacement leaves MyObject alone";

  mess.SetMyObject(second);
  TVelaObject* third = SNew<TVelaObject>();
  Calls.clear();
  holder->Replace(third);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"SObjExchanged", SOM_Exchanged, second, nullptr},
                                       {"ExchangeObject", 0, third, second},
                                       {"SetNewObject", 0, third, nullptr}}));
  EXPECT_EQ(mess.MyObject(), third);
  // The replacement is now the object of interest.
  Calls.clear();
  fViews.Broadcast(SOM_Activity, third, 0);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"GeneralMessage", SOM_Activity, third, nullptr}}));
}

}  // namespace
}  // namespace vela
