// The Ethernet output frame: wrappers sending blocks to their protocol and
// targets, the container's flat distribution and its "Add Protocol" menu,
// target fields, and the stored forms.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "EtherFixtures.h"
#include "common/DeviceTestSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "ethernet/DmxEther.h"
#include "framework/ObjectMenus.h"
#include "platform/Storage.h"
#include "pool/VelaProtocol.h"

namespace vela {

// A protocol that records what it is asked to send.
class TRecordingProtocol : public TDmxEtherProtocol {
  VELA_CLASS(TRecordingProtocol, TDmxEtherProtocol)

  struct TSend {
    // Compared against the protocol pointers in the tests to tell which wrapper's protocol sent.
    const TRecordingProtocol* By;
    int Port;
    uint32_t Ip;
    // Channel 0 of the sent block, showing which part of a distributed buffer filled it.
    uint8_t FirstLevel;
  };
  // Shared by all instances, so the order across wrappers shows.
  static std::vector<TSend>& Sends() {
    // One list for the whole test process, so the fixture clears it before every test.
    static std::vector<TSend> sends;
    return sends;
  }
  // Reads block PortId of the given area, so the area must hold that block.
  void SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) override {
    Sends().push_back({this, PortId, TargetIp, Blocks->Block(PortId)->GetLevel(0)});
  }
  bool IsBroadcastProtocol() override { return Broadcast; }
  // Counts each start and always reports success, since Starts is at least 1 after the increment.
  bool DoStartNet() override { return ++Starts > 0; }
  void StoreSettings() override { ++Stores; }
  bool Broadcast = false;
  int Starts = 0;
  int Stores = 0;
};
VELA_CLASS_IMPL(TRecordingProtocol, TDmxEtherProtocol)

namespace {

using testing::AddTarget;
using testing::TFreeAtEnd;

constexpr uint32_t kIp5 = 0x7F000005;  // 127.0.0.5

class DmxEtherTest : public ::testing::Test {
 protected:
  // Without this, sends recorded by an earlier test would still be in the shared list.
  void SetUp() override { TRecordingProtocol::Sends().clear(); }
  std::vector<TRecordingProtocol::TSend>& Sends() { return TRecordingProtocol::Sends(); }
};

// Of the four targets only the first is served: the second is disabled, the third has IP 0, the
// fourth copies block 2.
TEST_F(DmxEtherTest, ABlockGoesToTheProtocolAndToTheEnabledTargetsOfThatBlock) {
  TFreeAtEnd wrapper(TEtherOutputProtocol::Create(SNew<TRecordingProtocol>(), QStringLiteral("Out")));
  ASSERT_EQ(wrapper->InBlocks()->Numblocks(), 16);
  EXPECT_TRUE(wrapper->InBlocks()->IsOutput());
  AddTarget(wrapper.Ptr, true, 3, kIp5);       // served
  AddTarget(wrapper.Ptr, false, 3, kIp5 + 1);  // disabled
  AddTarget(wrapper.Ptr, true, 3, 0);          // no address
  AddTarget(wrapper.Ptr, true, 2, kIp5 + 2);   // another block
  // The standard output is recorded first, with IP 0, followed by each served target.
  wrapper->SendDmx(wrapper->InBlocks(), 3, 0);
  ASSERT_EQ(Sends().size(), 2u);
  EXPECT_EQ(Sends()[0].Port, 3);
  EXPECT_EQ(Sends()[0].Ip, 0u);
  EXPECT_EQ(Sends()[1].Port, 3);
  EXPECT_EQ(Sends()[1].Ip, kIp5);

  // Without the standard output only the targets are served.
  Sends().clear();
  // Turning the standard output off drops only the IP 0 send; the target still gets the block.
  wrapper->SetTransmitStdOutput(false);
  wrapper->SendDmx(wrapper->InBlocks(), 3, 0);
  ASSERT_EQ(Sends().size(), 1u);
  EXPECT_EQ(Sends()[0].Ip, kIp5);
}

// The buffer holds 512 ones then 512 twos; blocks 0 to 2 take universes 1 to 3, so block 0 reads
// bytes 0 to 511 (level 1) and block 1 reads bytes 512 to 1023 (level 2), while universe 3 would
// start at byte 1024 and sends nothing.
TEST_F(DmxEtherTest, DistributeFlatFillsTheBlocksOfTheSourceUniversesInTheBuffer) {
  TFreeAtEnd outputs(TDmxEtherOutputs::Create());
  auto* broadcast = SNew<TRecordingProtocol>();
  broadcast->Broadcast = true;
  auto* addressed = SNew<TRecordingProtocol>();
  outputs->SInsert(TEtherOutputProtocol::Create(broadcast, QStringLiteral("Broadcast")));
  outputs->SInsert(TEtherOutputProtocol::Create(addressed, QStringLiteral("Addressed")));
  for (int w = 0; w < 2; ++w) {
    TDmxArea* area = outputs->Wrapper(w)->InBlocks();
    // Source universes 1, 2 and 3 (the block positions from 1); block 4 takes only recorder data.
    for (int i = 0; i < 4; ++i) area->Block(i)->SetEnabled(true);
    area->Block(3)->SetSourceUniverse(1);
    area->Block(3)->SetSourceKind(DMXS_DmxPlayer);
  }
  std::vector<uint8_t> buffer(1024, 1);
  std::fill(buffer.begin() + 512, buffer.end(), 2);
  outputs->DistributeFlat(buffer, DMXS_Lightboard);

  // The addressed protocol first, then the broadcasting one; universe 3 lies beyond the buffer.
  ASSERT_EQ(Sends().size(), 4u);
  // The addressed wrapper sends first although it was inserted second, because its protocol does
  // not broadcast.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Sends()[i].By, i < 2 ? addressed : broadcast) << i;
  EXPECT_EQ(Sends()[0].Port, 0);
  EXPECT_EQ(Sends()[0].FirstLevel, 1);
  EXPECT_EQ(Sends()[1].Port, 1);
  EXPECT_EQ(Sends()[1].FirstLevel, 2);
  TDmxArea* area = outputs->Wrapper(1)->InBlocks();
  // Blocks left unfilled keep level 0: block 2 lies beyond the buffer and block 3 takes only
  // DMXS_DmxPlayer data.
  EXPECT_EQ(area->Block(2)->GetLevel(0), 0);
  EXPECT_EQ(area->Block(3)->GetLevel(0), 0);
  // Recorder data reaches the recorder's block too.
  Sends().clear();
  // With recorder data each wrapper also sends block 3, fed from universe 1, so two wrappers times
  // three blocks gives six sends.
  outputs->DistributeFlat(buffer, DMXS_DmxPlayer);
  EXPECT_EQ(Sends().size(), 6u);
  EXPECT_EQ(area->Block(3)->GetLevel(0), 1);
}

// A protocol created without an owner belongs to the wrapper; one already inserted into another
// object stays with that object.
TEST_F(DmxEtherTest, TheWrapperOwnsAProtocolThatNobodyHolds) {
  TFreeAtEnd owner(SNew<TVelaObject>());
  owner->CreateStdSubs();
  auto* held = SNew<TRecordingProtocol>();
  owner->SInsert(held);
  auto* loose = SNew<TRecordingProtocol>();
  TObjRef<TRecordingProtocol> looseRef(loose);
  {
    TFreeAtEnd wrapper(TEtherOutputProtocol::Create(loose, QStringLiteral("W")));
    EXPECT_TRUE(wrapper->RefObjectIsMine());
    // Create links the protocol back to its wrapper and makes the wrapper's output blocks the
    // protocol's own.
    EXPECT_EQ(loose->OutputSource(), wrapper.Ptr);
    EXPECT_EQ(wrapper->RefOutBlocks(), loose->OutBlocks());
    // Replacing an owned protocol frees it; a held one stays its owner's.
    wrapper->SetRefObject(held);
    // The emptied reference shows the replaced protocol was freed together with the swap.
    EXPECT_FALSE(looseRef);
    EXPECT_FALSE(wrapper->RefObjectIsMine());
  }
  EXPECT_EQ(owner->Sub(0), held);
  // Freeing the wrapper unlinks the held protocol but leaves it under its owner.
  EXPECT_EQ(held->OutputSource(), nullptr);
}

// A wrapper with a null protocol refuses net/universe checks, allows deletion, sends nothing and
// shows only its name column.
TEST_F(DmxEtherTest, WithoutAProtocolTheWrapperValidatesNothing) {
  TFreeAtEnd wrapper(TEtherOutputProtocol::Create(nullptr, QStringLiteral("Empty")));
  bool fromOne = false;
  int max = 0, min = 0;
  EXPECT_FALSE(wrapper->ValidateNetUniverse(false, 1, fromOne, max, min));
  EXPECT_EQ(wrapper->RQ(RQ_DeleteDenied), 0);
  wrapper->SendDmx(wrapper->InBlocks(), 0, 0);  // nothing to send through
  EXPECT_TRUE(Sends().empty());
  TLParamDef columns;
  TParamsOpt opt{};
  ASSERT_EQ(wrapper->DefaultPDef(columns, opt), 1);
  EXPECT_EQ(columns[0].Head, QStringLiteral("Name"));
}

// The captions of the "Add Protocol" submenu of the menu of kind Kind built
// for Clicked, or none when the menu lacks it.
std::optional<QStringList> AddProtocolEntries(TVelaObject* Clicked, TVelaMenuItem& Menu,
                                              TPopMenuKind Kind = Pop_Click) {
  // The menu items stay owned by Menu, which the caller keeps so it can click them afterwards;
  // only the first top-level item captioned "Add Protocol" is read.
  Clicked->AddMenuItems(nullptr, Kind, &Menu, FK_Text, 0, Clicked, 0, TDropParams{}, nullptr);
  for (int i = 0; i < Menu.Count(); ++i) {
    auto* item = AsVelaMenuItem(Menu.Items(i));
    if (!item || item->text() != QStringLiteral("Add Protocol")) continue;
    QStringList captions;
    for (int j = 0; j < item->Count(); ++j) captions << item->Items(j)->text();
    return captions;
  }
  return std::nullopt;
}

// The submenu lists one entry per protocol kind not yet wrapped; after the pool is added the list
// shrinks from eight to seven.
TEST_F(DmxEtherTest, AddProtocolOffersTheProtocolsNotInUseAndCreatesThePool) {
  TFreeAtEnd outputs(TDmxEtherOutputs::Create());
  EXPECT_EQ(outputs->Name(), QStringLiteral("Ethernet Output/Input"));
  {
    TVelaMenuItem menu;
    const auto entries = AddProtocolEntries(outputs.Ptr, menu);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (QStringList{"VelaNet DMX Pool", "ART-NET", "AVAB UDP", "Pathport", "Streaming ACN", "Shownet",
                                     "SA Net", "ETC Net2"}));
    // A protocol without a wire format here ("AVAB UDP") adds nothing; the pool adds a wrapper around a new pool.
    TVelaMenuItem* submenu = AsVelaMenuItem(menu.Items(0));
    AsVelaMenuItem(submenu->Items(2))->Click();
    EXPECT_EQ(outputs->WrapperCount(), 0);
    AsVelaMenuItem(submenu->Items(0))->Click();
  }
  ASSERT_EQ(outputs->WrapperCount(), 1);
  TEtherOutputProtocol* wrapper = outputs->Wrapper(0);
  ASSERT_NE(wrapper->RefObject(), nullptr);
  EXPECT_TRUE(wrapper->RefObject()->InheritsFrom(TVelaPoolProtocol::StaticClass()));
  EXPECT_EQ(wrapper->RefObjKind(), kVelaPoolProtocolType);
  EXPECT_EQ(wrapper->Name(), QStringLiteral("VelaNet DMX Pool"));
  // The wrapper's id pairs its own class with the wrapped protocol's type code.
  EXPECT_EQ(wrapper->UniqueId().ClassId, kEtherOutputProtocolType);
  EXPECT_EQ(wrapper->UniqueId().ObjectId, kVelaPoolProtocolType);
  {
    TVelaMenuItem menu;
    const auto entries = AddProtocolEntries(outputs.Ptr, menu);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 7);
    EXPECT_FALSE(entries->contains(QStringLiteral("VelaNet DMX Pool")));
  }
  // With every protocol in use the submenu is dropped.
  for (const TEtherProtocolKind& kind : EtherProtocolKinds()) {
    if (kind.TypeCode == kVelaPoolProtocolType) continue;
    auto* protocol = SNew<TRecordingProtocol>();
    // Makes the recorder report this kind's type code, so the container counts the kind as in use.
    protocol->ConvertToType(static_cast<uint16_t>(kind.TypeCode));
    outputs->SInsert(TEtherOutputProtocol::Create(protocol, QString::fromLatin1(kind.Caption)));
  }
  TVelaMenuItem menu;
  EXPECT_FALSE(AddProtocolEntries(outputs.Ptr, menu));
}

// The click menu offers the submenu whichever row was clicked, the local menu never; seven entries
// remain because the pool is already wrapped.
TEST_F(DmxEtherTest, AddProtocolIsOfferedOnEveryRowOfTheContainersClickMenu) {
  TFreeAtEnd outputs(TDmxEtherOutputs::Create());
  TEtherOutputProtocol* wrapper = outputs->AddProtocol(kVelaPoolProtocolType);
  ASSERT_NE(wrapper, nullptr);
  TDmxTarget* target = AddTarget(wrapper, true, 0, kIp5);
  struct TCase {
    const char* What;
    TVelaObject* Clicked;
    TPopMenuKind Kind;
    bool Offered;
  };
  for (const TCase& c :
       {TCase{"container clicked", outputs.Ptr, Pop_Click, true}, TCase{"wrapper clicked", wrapper, Pop_Click, true},
        TCase{"target clicked", target, Pop_Click, true}, TCase{"wrapper's local menu", wrapper, Pop_LocalMenu, false},
        TCase{"container's local menu", outputs.Ptr, Pop_LocalMenu, false}}) {
    SCOPED_TRACE(c.What);
    TVelaMenuItem menu;
    const auto entries = AddProtocolEntries(c.Clicked, menu, c.Kind);
    ASSERT_EQ(entries.has_value(), c.Offered);
    if (entries) {
      EXPECT_EQ(entries->size(), 7) << "the pool is in use";
    }
  }
}

TEST_F(DmxEtherTest, TheStartMessageStartsEveryProtocol) {
  TFreeAtEnd outputs(TDmxEtherOutputs::Create());
  auto* protocol = SNew<TRecordingProtocol>();
  outputs->SInsert(TEtherOutputProtocol::Create(protocol, QStringLiteral("P")));
  // The third field distinguishes a real start from another message of the same kind: 0 starts
  // nothing and leaves AutoStart off, 1 starts every protocol and turns it on.
  TMessage other{VM_StartOutputs, VMP_StartOutputs, 0, 0};  // no last field: not a start
  outputs->Dispatch(other);
  EXPECT_EQ(protocol->Starts, 0);
  EXPECT_FALSE(outputs->AutoStart());
  TMessage start{VM_StartOutputs, VMP_StartOutputs, 1, 0};
  outputs->Dispatch(start);
  EXPECT_EQ(protocol->Starts, 1);
  EXPECT_TRUE(outputs->AutoStart());
}

TEST_F(DmxEtherTest, TargetFieldsColumnsAndPickList) {
  TFreeAtEnd wrapper(TEtherOutputProtocol::Create(SNew<TRecordingProtocol>(), QStringLiteral("W")));
  TDmxTarget* target = AddTarget(wrapper.Ptr, false, 3, 0);
  // The stored block is counted from 0 and shown from 1, so block 3 appears as "DmxBlock.4".
  EXPECT_EQ(target->FF(FK_ByteKind, DTF_SourceBlock), QStringLiteral("DmxBlock.4"));
  TParamsOpt opt{};
  const TSelectionList blocks = target->GetSelectionList(FK_ByteKind, DTF_SourceBlock, opt);
  ASSERT_EQ(blocks.size(), 16u);
  EXPECT_EQ(blocks[15].Text, QStringLiteral("DmxBlock.16"));
  EXPECT_EQ(blocks[15].Value, 15);

  struct Case {
    const char* text;
    bool accepted;
    uint32_t ip;
  };
  // The cases run in order and each keeps the previous address when refused: empty text sets 0, a
  // trailing space is accepted, and both unreadable texts leave 127.0.0.10.
  const Case cases[] = {
      {"127.0.0.9", true, 0x7F000009},   {"", true, 0},
      {"127.0.0.10 ", true, 0x7F00000A}, {"not an address", false, 0x7F00000A},  // refused: the old address stays
      {"127.0.0", false, 0x7F00000A},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    TSFieldKind kind = FK_Text;
    uint32_t id = DTF_Ip;
    EXPECT_EQ(target->ValidateField(false, kind, id, &text), c.accepted) << c.text;
    target->SetFieldValue(FK_Text, DTF_Ip, &text, false);
    EXPECT_EQ(target->Ip(), c.ip) << c.text;
  }
  // The address is shown back without the trailing space it was entered with.
  EXPECT_EQ(target->FF(FK_Text, DTF_Ip), QStringLiteral("127.0.0.10"));

  TLParamDef columns;
  // Four columns, of which the test checks the enabled checkbox, the IP and the source block.
  ASSERT_EQ(target->DefaultPDef(columns, opt), 4);
  EXPECT_EQ(columns[0].Head, QStringLiteral("E"));
  EXPECT_EQ(columns[0].FullHeader, QStringLiteral("Enabled"));
  EXPECT_TRUE(columns[0].LPEditMode.Has(LPE_CheckBox));
  EXPECT_EQ(columns[2].Head, QStringLiteral("IP"));
  EXPECT_EQ(columns[3].Head, QStringLiteral("Source"));
}

// One field change through SetFieldValue triggers exactly one StoreSettings call.
TEST_F(DmxEtherTest, AProtocolStoresItsSettingsOnEveryFieldChange) {
  TFreeAtEnd protocol(SNew<TRecordingProtocol>());
  const QString address = QStringLiteral("127.0.0.1");
  protocol->SetFieldValue(FK_Text, EPF_BindToIp, &address, false);
  EXPECT_EQ(protocol->BindToIp(), address);
  EXPECT_EQ(protocol->FF(FK_Text, EPF_BindToIp), address);
  EXPECT_EQ(protocol->Stores, 1);
}

TEST_F(DmxEtherTest, StreamAndKeyValueFormsKeepWrapperProtocolAndTargets) {
  TFreeAtEnd outputs(TDmxEtherOutputs::Create());
  TEtherOutputProtocol* wrapper = outputs->AddProtocol(kVelaPoolProtocolType);
  ASSERT_NE(wrapper, nullptr);
  wrapper->SetTransmitStdOutput(false);
  wrapper->RefObject()->SetBindToIp(QStringLiteral("127.0.0.1"));
  AddTarget(wrapper, true, 5, kIp5)->SetNetUniverse(7);

  // A tree copy keeps the wrapper's flag, its owned pool protocol and every target field.
  TFreeAtEnd copy(static_cast<TDmxEtherOutputs*>(outputs->SCopyTree()));
  ASSERT_NE(copy.Ptr, nullptr);
  ASSERT_EQ(copy->WrapperCount(), 1);
  TEtherOutputProtocol* back = copy->Wrapper(0);
  EXPECT_FALSE(back->TransmitStdOutput());
  EXPECT_EQ(back->RefObjKind(), kVelaPoolProtocolType);
  ASSERT_NE(back->RefObject(), nullptr);
  EXPECT_TRUE(back->RefObjectIsMine());
  EXPECT_TRUE(back->RefObject()->InheritsFrom(TVelaPoolProtocol::StaticClass()));
  ASSERT_EQ(back->TargetCount(), 1);
  EXPECT_EQ(back->Target(0)->Ip(), kIp5);
  EXPECT_EQ(back->Target(0)->SourceBlock(), 5);
  EXPECT_EQ(back->Target(0)->NetUniverse(), 7);
  EXPECT_TRUE(back->Target(0)->Enabled());

  QTemporaryDir dir;
  auto storage = TSettingsStorage::OpenIni(dir.filePath(QStringLiteral("outputs.ini")));
  storage->SetCurrentPath(QStringLiteral("W"));
  // The protocol's settings go into the "Input Object" subfolder under the current path "W".
  wrapper->StoreDataToXml(*storage);
  EXPECT_EQ(storage->ReadString(QStringLiteral("W\\Input Object"), QStringLiteral("BindIp"), {}),
            QStringLiteral("127.0.0.1"));
  // Loading into an empty wrapper rebuilds the pool protocol from the stored kind.
  TFreeAtEnd loaded(TEtherOutputProtocol::Create(nullptr, QStringLiteral("Loaded")));
  loaded->LoadDataFromXml(*storage);
  ASSERT_NE(loaded->RefObject(), nullptr);
  EXPECT_TRUE(loaded->RefObject()->InheritsFrom(TVelaPoolProtocol::StaticClass()));
  EXPECT_EQ(loaded->RefObject()->BindToIp(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(loaded->RefObject()->SendToIp(), QString());
  EXPECT_FALSE(loaded->TransmitStdOutput());
  EXPECT_TRUE(loaded->IsDetected());
  // Absent values read as their defaults.
  storage->DeleteFolder(QStringLiteral("W\\Input Object"));
  loaded->LoadDataFromXml(*storage);
  EXPECT_EQ(loaded->RefObject()->SendToIp(), QStringLiteral("0.0.0.0"));
  EXPECT_TRUE(loaded->TransmitStdOutput());
}

}  // namespace
}  // namespace vela
