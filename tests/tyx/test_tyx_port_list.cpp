// The ports of all boxes as one list: rows that follow the manager's boxes
// through the tree's notifications, the same columns in every row, and cells
// that are the boxes' own fields.
#include <gtest/gtest.h>

#include <QStringList>

#include "common/DeviceTestSupport.h"
#include "framework/FrameworkHooks.h"
#include "framework/ViewList.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"

namespace vela {
namespace {

using testing::PortRec;
using testing::PortsReport;
using testing::TFakeClock;

TEmac MacOf(uint8_t Last) { return {0x02, 0x56, 0x4C, 0x00, 0x00, Last}; }

class TyxPortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheViewList(&fViews);
    // Notifications reach the views at once, as the main window hands them on.
    FrameworkHooks().Notify = [this](uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t) {
      fViews.Broadcast(Msg, Obj, Second);
    };
    fBoxes = TTyxBoxes::Create(false);
    fList = SNew<TTyxPortList>();
  }
  void TearDown() override {
    FreeObj(fList);
    FreeObj(fBoxes);
    FrameworkHooks().Notify = nullptr;
    SetTheViewList(nullptr);
  }

  // A box as a report makes it: found by the manager, then its ports taken.
  TTyxBox* AddBox(TTyxKind Kind, uint8_t Mac, const QString& Name, std::vector<TOnePortSetup> Ports = {}) {
    TCustomTyxBox* any = fBoxes->FindOrCreateBox(Kind, Name, true, MacOf(Mac), 0x7F00000A + Mac);
    if (!any || !any->InheritsFrom(TTyxBox::StaticClass())) return nullptr;
    auto* box = static_cast<TTyxBox*>(any);
    if (!Ports.empty()) box->TakeStatusReport(PortsReport(*box, std::move(Ports)));
    return box;
  }

  // The rows as "box name:port".
  QStringList Rows() const {
    QStringList out;
    for (int i = 0; i < fList->RowCount(); ++i) {
      const TTyxPortRow* row = fList->RowAt(i);
      out << (row->Box() ? row->Box()->Name() : QStringLiteral("?")) + ':' + QString::number(row->Port() + 1);
    }
    return out;
  }

  static TLParamDef Defs(TVelaObject* Obj) {
    TLParamDef arr;
    TParamsOpt opt;
    InitParamsOpt(opt);
    const uint16_t n = Obj->DefaultPDef(arr, opt);
    arr.resize(n);
    return arr;
  }
  static const TLParam* ByHead(const TLParamDef& Arr, const QString& Head) {
    for (const TLParam& p : Arr)
      if (p.Head == Head) return &p;
    return nullptr;
  }

  TFakeClock fClock;
  TViewList fViews;
  TTyxBoxes* fBoxes = nullptr;
  TTyxPortList* fList = nullptr;
};

TEST_F(TyxPortListTest, RowsFollowTheBoxesOfTheManagerInItsOrder) {
  AddBox(E_Tyx2_10, 1, QStringLiteral("Left"));
  fList->SetBoxes(fBoxes);
  EXPECT_EQ(Rows(), QStringList({"Left:1", "Left:2"}));

  // A new box brings its ports, an unconfigured box none.
  TTyxBox* right = AddBox(E_Tyx8_10, 2, QStringLiteral("Right"));
  fBoxes->FindOrCreateBox(E_Tyx2_100_Uninitialized, QStringLiteral("TYX2 unconfigured"), true, MacOf(3), 0x7F00000D);
  EXPECT_EQ(Rows().size(), 10);
  EXPECT_EQ(Rows().mid(2, 2), QStringList({"Right:1", "Right:2"}));

  // Once configured, the box reports as a full box in the same place of the list.
  AddBox(E_Tyx2_100, 3, QStringLiteral("New"));
  EXPECT_EQ(Rows().size(), 12);
  EXPECT_EQ(Rows().mid(10), QStringList({"New:1", "New:2"}));

  // A box that goes takes its rows along before it is freed.
  const std::weak_ptr<void> rightAlive = right->AliveToken();
  fBoxes->SFree(right);
  ASSERT_TRUE(rightAlive.expired());
  EXPECT_EQ(Rows(), QStringList({"Left:1", "Left:2", "New:1", "New:2"}));
  for (int i = 0; i < fList->RowCount(); ++i) EXPECT_NE(fList->RowAt(i)->Box(), nullptr);

  // So does the manager.
  FreeObj(fBoxes);
  fBoxes = nullptr;
  EXPECT_EQ(fList->RowCount(), 0);
}

TEST_F(TyxPortListTest, EveryRowHasTheSameColumnsAndItsCellsAreTheBoxsOwnFields) {
  TTyxBox* box = AddBox(
      E_Tyx8_10, 1, QStringLiteral("Rack"),
      {PortRec(P_Dmx_Out, tyxp_ArtNet, 2, 5), PortRec(P_Dmx_In, tyxp_VelaPool, 1, 7), PortRec(P_Disabled, tyxp_none),
       PortRec(P_Dmx_Out, tyxp_AvabIpx, 1, 9, true), PortRec(P_Dmx_Out, tyxp_ACNLiteFinal, 0, 3)});
  ASSERT_NE(box, nullptr);
  fList->SetBoxes(fBoxes);
  ASSERT_EQ(fList->RowCount(), 8);
  const TLParamDef boxDefs = Defs(box);
  const QStringList titles = {"Name",   "MAC",      "IP",      "Port",    "Mode", "Protocol", "Subnet Type",
                              "Subnet", "Universe", "Address", "Timeout", "Size", "Data"};

  struct Case {
    int port;
    const char* subnetType;    // the caption cell
    const char* subnetColumn;  // the box's column the Subnet cell is, "" for an empty cell
    const char* universeColumn;
    const char* sizeColumn;
    const char* address;  // the Address cell: the protocol's whole address, as it sorts
  };
  const Case cases[] = {
      {0, "SubNet", "1:SubNet", "1:Universe", "", "Art-Net 0:2:5"},  // Art-Net counts from 0
      {1, "Group", "2:Group", "2:Universe", "", "VelaNet DMX Pool 1:8"},
      {2, "", "", "3:Universe", "", ""},        // disabled: a universe column without text or edit
      {3, "Net#", "4:Net#", "", "4:Size", ""},  // AVAB IPX in offset mode: no universe, an edited size
      {4, "", "", "5:Universe", "", "E1.31-2009 sACN 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "port " << c.port + 1);
    TTyxPortRow* row = fList->RowAt(c.port);
    ASSERT_EQ(row->Port(), c.port);
    const TLParamDef defs = Defs(row);
    QStringList heads;
    for (const TLParam& p : defs) heads << p.Head;
    EXPECT_EQ(heads, titles);
    EXPECT_EQ(row->FF(defs[3].FK, defs[3].ID), QString::number(c.port + 1));
    EXPECT_EQ(defs[6].Part, box);
    EXPECT_EQ(box->FF(defs[6].FK, defs[6].ID), QString::fromLatin1(c.subnetType));
    EXPECT_EQ(defs[9].Part, row);
    EXPECT_EQ(row->FF(defs[9].FK, defs[9].ID), QString::fromLatin1(c.address));

    const QString prefix = QString::number(c.port + 1) + ':';
    // Cells that are the box's columns: the same field, edit modes, counting and full header.
    const std::pair<const char*, QString> same[] = {{"Name", "Name"},
                                                    {"MAC", "MAC"},
                                                    {"IP", "IP"},
                                                    {"Mode", prefix + "Mode"},
                                                    {"Protocol", prefix + "Protocol"},
                                                    {"Timeout", prefix + "Timeout"},
                                                    {"Subnet", QString::fromLatin1(c.subnetColumn)},
                                                    {"Universe", QString::fromLatin1(c.universeColumn)},
                                                    {"Size", QString::fromLatin1(c.sizeColumn)}};
    for (const auto& [head, boxHead] : same) {
      const TLParam* cell = ByHead(defs, QString::fromLatin1(head));
      ASSERT_NE(cell, nullptr) << head;
      const TLParam* own = boxHead.isEmpty() ? nullptr : ByHead(boxDefs, boxHead);
      if (!own && QLatin1String(head) == QLatin1String("Size")) {
        // Where the box does not edit it, the port's channel count, read only.
        EXPECT_EQ(cell->Part, box);
        EXPECT_TRUE(cell->LPEditMode.Empty());
        EXPECT_EQ(box->FF(cell->FK, cell->ID), "512");
        continue;
      }
      if (!own) {
        // An empty cell the row answers itself, never edited.
        EXPECT_EQ(cell->Part, row) << head;
        EXPECT_TRUE(cell->LPEditMode.Empty()) << head;
        EXPECT_EQ(row->FF(cell->FK, cell->ID), "") << head;
        continue;
      }
      EXPECT_EQ(cell->Part, box) << head;
      EXPECT_EQ(cell->FK, own->FK) << head;
      EXPECT_EQ(cell->ID, own->ID) << head;
      EXPECT_EQ(cell->LPEditMode, own->LPEditMode) << head;
      EXPECT_EQ(cell->ZeroAsOne, own->ZeroAsOne) << head;
      if (own->FullHeader != own->Head) {
        EXPECT_EQ(cell->FullHeader, own->FullHeader) << head;
      }
    }
  }
  // Every row shares one column set: one class, one count, one layout number.
  TParamsOpt first, other;
  InitParamsOpt(first);
  InitParamsOpt(other);
  TLParamDef arr;
  fList->RowAt(0)->DefaultPDef(arr, first);
  fList->RowAt(3)->DefaultPDef(arr, other);
  EXPECT_EQ(first.DiffId, other.DiffId);
}

TEST_F(TyxPortListTest, ARowFollowsAChangeOfItsPortsModeAndProtocol) {
  TTyxBox* box = AddBox(E_Tyx2_10, 1, QStringLiteral("Stage"), {PortRec(P_Disabled, tyxp_none)});
  fList->SetBoxes(fBoxes);
  TTyxPortRow* row = fList->RowAt(0);
  EXPECT_FALSE(ByHead(Defs(row), "Universe")->LPEditMode.Has(LPE_Edit)) << "a disabled port's universe is not edited";
  EXPECT_EQ(row->FF(ByHead(Defs(row), "Subnet")->FK, ByHead(Defs(row), "Subnet")->ID), "");

  box->TakeStatusReport(PortsReport(*box, {PortRec(P_Dmx_Out, tyxp_ArtNet, 3, 4), PortRec(P_Disabled, tyxp_none)}));
  const TLParamDef defs = Defs(row);
  const TLParam* universe = ByHead(defs, "Universe");
  const TLParam* subnet = ByHead(defs, "Subnet");
  EXPECT_TRUE(universe->LPEditMode.Has(LPE_Edit));
  EXPECT_EQ(subnet->Part, box);
  EXPECT_EQ(box->FF(subnet->FK, subnet->ID), "3");
  EXPECT_EQ(box->FF(universe->FK, universe->ID), "4");
  EXPECT_EQ(fList->RowAt(0), row) << "the row stays the same object";
}

TEST_F(TyxPortListTest, TheDataColumnSaysWhatArrivesAndItsViewsHearWhenThatChanges) {
  TTyxBox* box = AddBox(E_Tyx2_10, 1, QStringLiteral("Rack"),
                        {PortRec(P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57), PortRec(P_Disabled, tyxp_none)});
  ASSERT_NE(box, nullptr);
  fList->SetBoxes(fBoxes);
  ASSERT_EQ(fList->RowCount(), 2);
  TTyxPortRow* row = fList->RowAt(0);
  EXPECT_EQ(row->FF(FK_Special, TPR_Data), QString()) << "nobody tells: empty";
  TPortDataState state = TPortDataState::NoData;
  fList->SetPortData([&](const TTyxBox& Box, int Port) {
    return PortUniverseOf(Box, Port) ? TPortData{state, 0, {}, {}} : TPortData{};
  });
  struct TRecorder : TMessageReceiver {
    std::vector<TVelaObject*> Changed;
    void Dispatch(TMessage& M) override {
      if (M.Msg == SOM_DataChanged) Changed.push_back(reinterpret_cast<TVelaObject*>(M.WParam));
    }
  } recorder;
  fViews.RegisterView(&recorder);
  fList->RefreshDataStates();
  EXPECT_EQ(row->FF(FK_Special, TPR_Data), QStringLiteral("no data"));
  EXPECT_EQ(fList->RowAt(1)->FF(FK_Special, TPR_Data), QString()) << "a disabled port has no universe";
  EXPECT_EQ(recorder.Changed, std::vector<TVelaObject*>{row});
  recorder.Changed.clear();
  fList->RefreshDataStates();
  EXPECT_TRUE(recorder.Changed.empty()) << "nothing changed";
  state = TPortDataState::TwoSources;
  fList->RefreshDataStates();
  EXPECT_EQ(row->FF(FK_Special, TPR_Data), QStringLiteral("two sources"));
  EXPECT_EQ(recorder.Changed, std::vector<TVelaObject*>{row});
  fViews.UnregisterView(&recorder);
}

}  // namespace
}  // namespace vela
