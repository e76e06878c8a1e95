// Menu entries that open the output map, and dropping blocks onto blocks,
// sources objects and references.
#include <memory>
#include <vector>

#include "common/DeviceTestSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "framework/Drag.h"
#include "framework/ObjectMenus.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBox.h"

namespace vela::testing {
namespace {

// One call of the output-map hook as the fixture records it: the object the view was asked for,
// and whether it should be shown as output.
struct TOpened {
  TVelaObject* Source;
  bool AsOutput;
};

class DeviceMenuDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Swaps the output-map hook for a recorder, so clicking a menu entry only appends to opened,
    // and returning nullptr builds no view. TearDown resets the hook because the lambda captures
    // this fixture.
    FrameworkHooks().OutputMap = [this](TVelaObject* source, QObject*, bool asOutput) {
      opened.push_back({source, asOutput});
      return nullptr;
    };
    // Block names are built from the owner's name, so naming the devices gives blocks names such
    // as Desk.DmxBlock.2 that references resolve.
    desk->SetName(QStringLiteral("Desk"));
    stage->SetName(QStringLiteral("Stage"));
  }
  void TearDown() override { FrameworkHooks().OutputMap = nullptr; }

  // The captions of the entries Obj offers.
  std::vector<QString> Entries(TVelaObject* Obj, TPopMenuKind Kind, int Level = 0) {
    // Each call replaces menu with a fresh item tree, so Entry afterwards searches only the
    // entries of the latest Entries call.
    menu = std::make_unique<TVelaMenuItem>();
    Obj->AddMenuItems(nullptr, Kind, menu.get(), FK_Text, 0, Obj, Level, TDropParams{}, nullptr);
    std::vector<QString> captions;
    for (int i = 0; i < menu->Count(); ++i) captions.push_back(menu->Items(i)->text());
    return captions;
  }
  // Returns the first entry of the last built menu whose caption matches exactly, or nullptr when
  // none matches or no menu has been built yet.
  TVelaMenuItem* Entry(const QString& Caption) {
    for (int i = 0; menu && i < menu->Count(); ++i)
      if (menu->Items(i)->text() == Caption) return AsVelaMenuItem(menu->Items(i));
    return nullptr;
  }
  static bool Has(const std::vector<QString>& Captions, const char* Caption) {
    return std::find(Captions.begin(), Captions.end(), QString::fromLatin1(Caption)) != Captions.end();
  }

  TFakeClock clock;
  std::vector<TOpened> opened;
  std::unique_ptr<TVelaMenuItem> menu;
  TFreeAtEnd<TDmxAdapter> desk{SNew<TDmxAdapter>()};
  TFreeAtEnd<TDmxAdapter> stage{SNew<TDmxAdapter>()};
};

TEST_F(DeviceMenuDropTest, ConnectionsOfferTheirAreas) {
  // An adapter without areas offers neither entry.
  EXPECT_FALSE(Has(Entries(stage.Ptr, Pop_Click), "Show Output")) << "no areas, no entries";
  TDmxArea* in = stage->EnsureInArea(2, true);
  TDmxArea* out = stage->EnsureOutArea(2, false);
  struct Case {
    TPopMenuKind kind;
    int level;
    bool offered;
  };
  // Only a click or the channel menu at level 0 offers the two entries; the local, drop and list
  // menus, and a click at level 1, offer neither.
  const Case cases[] = {{Pop_Click, 0, true}, {Pop_ChannelMenu, 0, true}, {Pop_LocalMenu, 0, false},
                        {Pop_Drop, 0, false}, {Pop_ListMenu, 0, false},   {Pop_Click, 1, false}};
  for (const Case& c : cases) {
    const auto captions = Entries(stage.Ptr, c.kind, c.level);
    EXPECT_EQ(Has(captions, "Show Output"), c.offered) << int(c.kind) << "/" << c.level;
    EXPECT_EQ(Has(captions, "Show Input"), c.offered) << int(c.kind) << "/" << c.level;
  }

  // Rebuilds the click menu, because the loop left menu holding the level-1 click entries, which
  // have neither caption.
  Entries(stage.Ptr, Pop_Click);
  ASSERT_NE(Entry(QStringLiteral("Show Output")), nullptr);
  Entry(QStringLiteral("Show Output"))->Click();
  Entry(QStringLiteral("Show Input"))->Click();
  ASSERT_EQ(opened.size(), 2u);
  // "Show Output" opens the in area as output and "Show Input" opens the out area as input,
  // matching the area node texts "DMX Output" and "DMX Input".
  EXPECT_EQ(opened[0].Source, in);
  EXPECT_TRUE(opened[0].AsOutput);
  EXPECT_EQ(opened[1].Source, out);
  EXPECT_FALSE(opened[1].AsOutput);

  // The entries follow which areas exist: without the out area only "Show Output" remains.
  stage->SetOutBlocks(nullptr);
  const auto captions = Entries(stage.Ptr, Pop_Click);
  EXPECT_TRUE(Has(captions, "Show Output"));
  EXPECT_FALSE(Has(captions, "Show Input"));
}

TEST_F(DeviceMenuDropTest, BlocksOfferTheirContent) {
  TDmxBlock* block = stage->EnsureOutArea(1, false)->Block(0);
  // A block offers its content on a click and in its local menu, but not in the channel menu;
  // clicking hands the block itself to the hook.
  EXPECT_TRUE(Has(Entries(block, Pop_Click), "Show Block content"));
  EXPECT_TRUE(Has(Entries(block, Pop_LocalMenu), "Show Block content"));
  EXPECT_FALSE(Has(Entries(block, Pop_ChannelMenu), "Show Block content"));
  Entries(block, Pop_Click);
  Entry(QStringLiteral("Show Block content"))->Click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].Source, block);
}

TEST_F(DeviceMenuDropTest, ABlockDroppedOnABlockOfTheOtherDirectionBecomesItsSource) {
  TDmxBlock* source = desk->EnsureOutArea(2, false)->Block(1);
  TDmxBlock* input = stage->EnsureInArea(1, false)->Block(0);
  TDmxBlock* otherInput = desk->EnsureInArea(1, false)->Block(0);

  TSDropkind kinds;
  // The accepting object is the target itself, and the only kind offered is a reference.
  EXPECT_EQ(input->Acceptdrop(source, kinds, TSDropMode{}), input);
  EXPECT_EQ(kinds, TSDropkind{DSD_Reference});
  TSDropkind none;
  // A drop is refused between two in blocks and from a block onto itself.
  EXPECT_EQ(input->Acceptdrop(otherInput, none, TSDropMode{}), nullptr) << "two input blocks";
  EXPECT_EQ(input->Acceptdrop(input, none, TSDropMode{}), nullptr);

  // Receivedrop returns the new reference; the in block then has the out block as its single
  // source and records its name path.
  TVelaObject* ref = input->Receivedrop(source, input, DSD_Reference, TSDropMode{});
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(input->SingleSource(), source);
  EXPECT_EQ(input->SourcePath(), source->Namepath());

  // The other way round: the dropped input block takes the target as source.
  TDmxBlock* second = stage->InBlocks()->AddInblock1(nullptr);
  // Dropped the other way, the dragged in block gains the out target as its source, and the out
  // block keeps no sources of its own; an in block dropped on an in block still adds nothing.
  ASSERT_NE(source->Receivedrop(second, source, DSD_Reference, TSDropMode{}), nullptr);
  EXPECT_EQ(second->SingleSource(), source);
  EXPECT_EQ(source->NumSources(), 0);
  EXPECT_EQ(input->Receivedrop(otherInput, input, DSD_Reference, TSDropMode{}), nullptr);
  EXPECT_EQ(input->NumSources(), 1);
}

TEST_F(DeviceMenuDropTest, BlocksDroppedOnSourcesAreAddedAsReferences) {
  TDmxArea* out = desk->EnsureOutArea(3, false);
  TDmxBlock* input = stage->EnsureInArea(1, false)->Block(0);
  // The source list of the in block; drops onto it add references to that in block.
  TAcnDevs* sources = input->ACNDevs();
  auto* dragged = SNew<TSDdragCollection>(std::vector<TVelaObject*>{out->Block(0), out->Block(1)});
  // The token expires when the drag collection is freed, which shows whether the drop took
  // ownership of it.
  const std::weak_ptr<void> draggedAlive = dragged->AliveToken();

  TSDropkind kinds;
  // A collection of out blocks is accepted with the add-reference kind only.
  EXPECT_EQ(sources->Acceptdrop(dragged, kinds, TSDropMode{}), sources);
  EXPECT_EQ(kinds, TSDropkind{DSD_AddRef});
  // Each dragged block becomes a source; the result is the reference to the last one, Block(1).
  TVelaObject* result = sources->Receivedrop(dragged, sources, DSD_AddRef, TSDropMode{});
  EXPECT_EQ(result, input->GetDevRef(out->Block(1)));
  EXPECT_EQ(input->NumSources(), 2);
  EXPECT_TRUE(draggedAlive.expired()) << "the drop consumed the collection";

  // Onto one of the references: the same as onto the sources.
  TDeviceRef* first = sources->Ref(0);
  // A drop on a reference goes to its source list, giving a third source.
  EXPECT_NE(first->Receivedrop(out->Block(2), first, DSD_AddRef, TSDropMode{}), nullptr);
  EXPECT_EQ(input->NumSources(), 3);

  // An object that is no DMX block is neither accepted nor received.
  TFreeAtEnd<TVelaObject> plain(SNew<TVelaObject>());
  TSDropkind none;
  EXPECT_EQ(sources->Acceptdrop(plain.Ptr, none, TSDropMode{}), nullptr);
  EXPECT_EQ(sources->Receivedrop(plain.Ptr, sources, DSD_AddRef, TSDropMode{}), nullptr);
}

// The titles of Block's columns, with whether each is edited in place.
std::vector<std::pair<QString, bool>> Columns(TDmxBlock* Block) {
  TLParamDef defs;
  TParamsOpt opt;
  const int count = Block->DefaultPDef(defs, opt);
  std::vector<std::pair<QString, bool>> columns;
  for (int i = 0; i < count; ++i) columns.emplace_back(defs[size_t(i)].Head, defs[size_t(i)].LPEditMode.Has(LPE_Edit));
  return columns;
}

TEST_F(DeviceMenuDropTest, APoolBlockDroppedOnAWanBoxsInBlockFeedsAndSwitchesItOn) {
  TFreeAtEnd<TVelaPoolProtocol> pool(TVelaPoolProtocol::Create());
  TFreeAtEnd<TTyxBox> wan(TTyxBox::Create(E_Tyx2_10, QStringLiteral("00:00:00"), QString()));
  wan->SetWanBox(true);
  // heard is an out block of the pool; in is the second in block of the WAN box, disabled until
  // fed.
  TDmxBlock* heard = pool->OutBlocks()->Block(2);
  TDmxBlock* in = wan->InBlocks()->Block(1);
  ASSERT_FALSE(in->Enabled());
  // Dropping on the WAN box's in block sets the source and enables that block; Block(0) stays off.
  ASSERT_NE(in->Receivedrop(heard, in, DSD_Reference, TSDropMode{}), nullptr);
  EXPECT_EQ(in->SingleSource(), heard);
  EXPECT_TRUE(in->Enabled()) << "a fed WAN block carries DMX to the box";
  EXPECT_FALSE(wan->InBlocks()->Block(0)->Enabled());

  // A plain device decides about its blocks itself: a drop feeds, never switches.
  TDmxBlock* plainIn = stage->EnsureInArea(1, false)->Block(0);
  // The same drop on an adapter that is no WAN box adds the source but leaves the block disabled.
  ASSERT_NE(plainIn->Receivedrop(heard, plainIn, DSD_Reference, TSDropMode{}), nullptr);
  EXPECT_FALSE(plainIn->Enabled());
}

TEST_F(DeviceMenuDropTest, TheOperatorEditsPoolOutBlocksAndWanInBlocksOnly) {
  TFreeAtEnd<TVelaPoolProtocol> pool(TVelaPoolProtocol::Create());
  TFreeAtEnd<TTyxBox> wan(TTyxBox::Create(E_Tyx2_10, QStringLiteral("00:00:00"), QString()));
  wan->SetWanBox(true);
  using TCols = std::vector<std::pair<QString, bool>>;
  // Pool out blocks let the operator edit Enabled, Group and Universe; WAN in blocks edit only
  // Enabled and add a Sending column; other in blocks edit nothing and have four columns.
  const TCols poolOut{{"Block", false}, {"Enabled", true}, {"Group", true}, {"Universe", true}, {"Content", false}};
  const TCols wanIn{{"Block", false}, {"Enabled", true}, {"Source", false}, {"Sending", false}, {"Content", false}};
  const TCols plainIn{{"Block", false}, {"Enabled", false}, {"Source", false}, {"Content", false}};
  EXPECT_EQ(Columns(pool->OutBlocks()->Block(0)), poolOut);
  EXPECT_EQ(Columns(wan->InBlocks()->Block(0)), wanIn);
  EXPECT_EQ(Columns(stage->EnsureInArea(1, false)->Block(0)), plainIn);
  // A box that is no longer a WAN box keeps its area, but the box decides again.
  wan->SetWanBox(false);
  EXPECT_EQ(Columns(wan->InBlocks()->Block(0)), plainIn);
}

TEST_F(DeviceMenuDropTest, AReplacedAreaIsAnnouncedAsGoingAndItsConnectionAsChanged) {
  TDmxArea* first = stage->EnsureInArea(1, false);
  TNoteRecorder notes;
  // Replaces the in area with a fresh two-block area from the network; the old one is announced
  // once as going, the stage once as changed, and that change is the last note sent.
  stage->SetInBlocks(TDmxArea::Create1(stage.Ptr, TDmxAreaState{St_DmxFromVelaNet}, 2));
  EXPECT_EQ(notes.Count(SOM_ToBeDeleted, first), 1);
  EXPECT_EQ(notes.Count(SOM_SubsDirty, stage.Ptr), 1);
  ASSERT_FALSE(notes.Notes.empty());
  EXPECT_EQ(notes.Notes.back().Msg, uint32_t(SOM_SubsDirty)) << "the views refill once the new area is in place";
}

}  // namespace
}  // namespace vela::testing
