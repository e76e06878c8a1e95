// The box model: texts, construction, port changes against the protocol
// limits, and the exact command bytes a box hands to its sender.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/DeviceTestSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/sobjects.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxCommands.h"

namespace vela {
namespace {

using testing::TFakeClock;

// kMac and kMacHex hold the same six bytes, so a change to one must be made to the other.
const TEmac kMac = {0x00, 0x50, 0xC2, 0x10, 0x2A, 0x3B};
const char* const kMacHex = "0050c2102a3b";
constexpr uint32_t kBoxIp = 0xC0A8010A;  // 192.168.1.10

// Captures every packet a box sends.
class TCapture : public ITyxCommandSender {
 public:
  // The destination is taken at send time, so tests see where a packet went under the box's WAN
  // setting of that moment.
  void SendToBox(TCustomTyxBox& Box, const QByteArray& Packet) override {
    Packets.push_back(Packet);
    Destinations.push_back(Box.CommandDestination());
  }
  std::vector<QByteArray> Packets;
  std::vector<uint32_t> Destinations;
};

struct TDmxSend {
  int NetGroup, Universe, Offset;
  QByteArray Levels;
};
// Records what leaves; while Open is false nothing leaves (the pool's output off).
class TDmxCapture : public ITyxDmxSender {
 public:
  // While Open is false, the call records nothing and returns false, so the box sees a failed
  // send.
  bool SendDmxToBox(TTyxBox&, int NetGroup, int Universe, int Offset, std::span<const uint8_t> Levels) override {
    if (!Open) return false;
    Sends.push_back({NetGroup, Universe, Offset,
                     QByteArray(reinterpret_cast<const char*>(Levels.data()), static_cast<int>(Levels.size()))});
    return true;
  }
  // Enabled only feeds the box's SendState reason. Whether a send is recorded is decided by Open.
  bool DmxOutputEnabled() const override { return Enabled; }
  std::vector<TDmxSend> Sends;
  bool Open = true;
  bool Enabled = true;  // the pool's "Output Enabled"
};

// A port record written byte by byte, independent of the record's own code.
struct TRec {
  // The defaults describe a pool DMX output of 512 channels on universe 0.
  uint8_t Protocol = tyxp_VelaPool, Mode = P_Dmx_Out, Termination = 0, Speed = 0, SubNet = 0;
  uint16_t Universe = 0;
  uint8_t IsChannel = 0;
  uint32_t Ip = 0;
  uint8_t Unicast = 0;
  uint16_t Size = 512;
  uint8_t Timeout = 0;

  // The record is 16 bytes of fields plus 43 zero bytes, 59 bytes in all. Universe and Size go low
  // byte first, and the IP goes high byte first.
  QByteArray Bytes() const {
    QByteArray b;
    b.append(char(Protocol)).append(char(Mode)).append(char(Termination)).append(char(Speed)).append(char(SubNet));
    b.append(char(Universe & 0xFF)).append(char(Universe >> 8)).append(char(IsChannel));
    b.append(char(Ip >> 24)).append(char(Ip >> 16)).append(char(Ip >> 8)).append(char(Ip));
    b.append(char(Unicast)).append(char(Size & 0xFF)).append(char(Size >> 8)).append(char(Timeout));
    b.append(QByteArray(43, '\0'));
    return b;
  }
  // Expected setups are parsed with the production FromBytes, so they compare equal to what the
  // box holds.
  TOnePortSetup Setup() const { return TOnePortSetup::FromBytes(BytesOf(Bytes())); }
};

// The port setup command a box of that many ports must send.
QByteArray SetupPacket(const std::vector<TRec>& Records) {
  // A packet is a two-byte code (0x66 for eight ports, 0x02 otherwise), the six MAC bytes, four
  // zero bytes and then 59 bytes per record. Two ports give 8 + 122 bytes.
  QByteArray p = QByteArray::fromHex(Records.size() == 8 ? "6600" : "0200");
  p += QByteArray::fromHex(kMacHex);
  p += QByteArray(4, '\0');
  for (const TRec& r : Records) p += r.Bytes();
  return p;
}

class TyxBoxTest : public ::testing::Test {
 protected:
  // A detected box whose full report (with these port records) arrived.
  TTyxBox* MakeBox(TTyxKind Kind, std::vector<TRec> Records, bool Report = true) {
    // fBoxes owns each box and frees it through FreeObj when the fixture ends.
    TTyxBox* box = TTyxBox::CreateDetected(Kind, kMac, kBoxIp, QStringLiteral("Stage"));
    fBoxes.emplace_back(box);
    box->SetCommandSender(&fSent);
    // The version is set before Feed, because Feed copies Box.SVersion() into the report.
    box->SetSVersion({0, 0, 6, 1});  // 1.6.0.0
    // With Report false, the box never receives a setup, which is how a box that is still waiting
    // for its first report is modelled.
    if (Report) Feed(*box, Records);
    box->SetAlive(true);
    return box;
  }
  // The report repeats the box's own name and version, so feeding it changes only the ports and
  // NeedReboot. The report type follows NumPorts.
  static void Feed(TTyxBox& Box, const std::vector<TRec>& Records, bool NeedReboot = false) {
    TTyxStatusReport report;
    report.ReportType = Box.NumPorts() == 8 ? RT_EightPortBox : RT_TwoPortBox;
    report.Mac = kMac;
    report.HasPorts = true;
    report.SVersion = Box.SVersion();
    for (const TRec& r : Records) report.Ports.push_back(r.Setup());
    report.HasSettings = true;
    report.Name = Box.Name();
    report.NeedReboot = NeedReboot;
    Box.TakeStatusReport(report);
  }

  struct TFree {
    // TFree frees boxes through FreeObj rather than delete.
    void operator()(TSobject* o) const { FreeObj(o); }
  };
  // The DMX tests advance fClock to move time through the four-second refresh and the send rates.
  TFakeClock fClock;
  TCapture fSent;
  std::vector<std::unique_ptr<TTyxBox, TFree>> fBoxes;
};

// ---------------------------------------------------------------------------
// Identity and construction

TEST_F(TyxBoxTest, IdentityTexts) {
  // SerialNo and MacName come from the last three MAC bytes, 10 2A 3B, giving 0x102A3B and
  // "10:2A:3B".
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  EXPECT_EQ(box->KindText(), "TYX2-10");
  EXPECT_EQ(box->MacName(), "10:2A:3B");
  EXPECT_EQ(box->MacText(), "00:50:C2:10:2A:3B");
  EXPECT_EQ(box->SerialNo(), 0x102A3Bu);
  EXPECT_EQ(box->IpStr(), "192.168.1.10");
  EXPECT_EQ(box->VersionStr(), "1.6.0.0");
  EXPECT_EQ(box->FirmVersion(), MakeFirmVersion(1, 6, 0, 0));
  EXPECT_EQ(box->Name(), "Stage");
  EXPECT_EQ(box->NodeText(), "TYX2-10 Stage (10:2A:3B 192.168.1.10)");
  EXPECT_EQ(box->RegistryName(), "TYX2-10-10:2A:3B");
  EXPECT_TRUE(box->IsDetected());
}

// With an empty name, a created box is named after its kind text plus the given MAC text. The
// TYX2-100 reads as "TYX2-10/100", and the uninitialised kind has no ports.
TEST_F(TyxBoxTest, CreateByKind) {
  struct Case {
    TTyxKind kind;
    int ports;
    const char* name;
  };
  const Case cases[] = {{E_Tyx2_10, 2, "TYX2-10-00:00:00"},
                        {E_Tyx8_10, 8, "TYX8-00:00:00"},
                        {E_Tyx2_100, 2, "TYX2-10/100-00:00:00"},
                        {E_Tyx2_100_Uninitialized, 0, "Uninitialized-00:00:00"}};
  for (const Case& c : cases) {
    testing::TFreeAtEnd<TTyxBox> box(TTyxBox::Create(c.kind, QStringLiteral("00:00:00"), QString()));
    EXPECT_EQ(box->NumPorts(), c.ports) << c.name;
    EXPECT_EQ(static_cast<int>(box->TyxPorts().size()), c.ports) << c.name;
    EXPECT_EQ(box->Name(), c.name);
    EXPECT_EQ(box->AliveTimeout(), 10) << c.name;
    EXPECT_TRUE(box->NoAliveOnInput()) << c.name;
    EXPECT_FALSE(box->UseDoubleIcon) << c.name;
    EXPECT_TRUE(box->BehaveFlags().Has(bh_HartBeat)) << c.name;
    EXPECT_FALSE(box->IsDetected()) << c.name;
    EXPECT_EQ(box->StatusText(), "Not Alive") << c.name;
  }
}

TEST_F(TyxBoxTest, CreateWithNameAndDetection) {
  testing::TFreeAtEnd<TTyxBox> dummy(TTyxBox::Create(E_Tyx8_10, QStringLiteral("00:00:00"), QStringLiteral("Dummy")));
  EXPECT_EQ(dummy->Name(), "Dummy");

  testing::TFreeAtEnd<TCustomTyxBox> plain(
      TCustomTyxBox::CreateDetected(E_Tyx2_100_Uninitialized, kMac, kBoxIp, QString()));
  // A detected box without a name is named after its kind and the last three bytes of its MAC.
  EXPECT_EQ(plain->Name(), "Uninitialized-10:2A:3B");
  EXPECT_EQ(plain->NumPorts(), 0);
  EXPECT_TRUE(plain->IsDetected());
  EXPECT_EQ(plain->BoxMac(), kMac);
  EXPECT_EQ(plain->IP(), kBoxIp);
}

TEST_F(TyxBoxTest, RegisteredAsType603) {
  EXPECT_EQ(GetClassOfType(kTyxBoxType), TTyxBox::StaticClass());
  EXPECT_TRUE(TTyxBox::StaticClass()->InheritsFrom(TCustomTyxBox::StaticClass()));
}

TEST_F(TyxBoxTest, FirmwareCapabilities) {
  struct Case {
    TFirmVer version;  // wire order: build first
    bool compressed, unicast;
  };
  const Case cases[] = {
      {{0, 0, 4, 1}, false, false},    // 1.4.0.0
      {{255, 3, 5, 1}, false, false},  // 1.5.3.255
      {{0, 4, 5, 1}, true, false},     // 1.5.4.0
      {{0, 7, 5, 1}, true, false},     // 1.5.7.0
      {{1, 7, 5, 1}, true, true},      // 1.5.7.1
  };
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  for (const Case& c : cases) {
    box->SetSVersion(c.version);
    EXPECT_EQ(box->CanCompressed(), c.compressed) << box->VersionStr().toStdString();
    EXPECT_EQ(box->CanVelaUnicastOutput(), c.unicast) << box->VersionStr().toStdString();
    EXPECT_EQ(box->NeedsUncompressed(), !c.compressed) << box->VersionStr().toStdString();
  }
  box->SetWanBox(true);
  EXPECT_FALSE(box->NeedsUncompressed());
}

// ---------------------------------------------------------------------------
// Port changes and the setup command

TEST_F(TyxBoxTest, VelaPoolUniverse200ToArtNetCutsTo15AndSendsOneSetup) {
  // Universe 200 fits the pool but not Art-Net, so switching port 0 to Art-Net also cuts its
  // universe to 15. Both changes go out in one packet.
  TRec p0{.Protocol = tyxp_VelaPool, .Universe = 200, .Timeout = 5};
  TRec p1{.Protocol = tyxp_ArtNet, .Mode = P_Dmx_In, .SubNet = 3, .Universe = 7};
  TTyxBox* box = MakeBox(E_Tyx2_10, {p0, p1});
  box->SetPortProtocol(0, tyxp_ArtNet);
  ASSERT_EQ(fSent.Packets.size(), 1u);
  TRec want = p0;
  want.Protocol = tyxp_ArtNet;
  want.Universe = 15;
  EXPECT_EQ(fSent.Packets[0], SetupPacket({want, p1}));
  // That is 8 bytes of code and MAC, then 4 zero bytes and two records of 59 bytes.
  EXPECT_EQ(fSent.Packets[0].size(), 8 + 122);
  // The sent values live in the pending setup until a report confirms them.
  EXPECT_EQ(box->PendingSetup(0)->Universe, 15);
  // Sending leaves the confirmed setup alone; the report confirms it.
  EXPECT_EQ(box->PortUniverse(0), 200);
  EXPECT_EQ(box->PortProtocol(0), tyxp_VelaPool);
  // A box that is not on the WAN takes its commands at the fixed destination 0xED010101.
  EXPECT_EQ(fSent.Destinations[0], 0xED010101u);
}

// A refused subnet sends nothing and leaves the pending value alone. It sets DirtyOnNext and calls
// OnDetectedChanged once, so views can show the kept value again.
TEST_F(TyxBoxTest, SubNetAboveArtNetLimitIsRejected) {
  TRec p0{.Protocol = tyxp_ArtNet, .Universe = 1};
  TTyxBox* box = MakeBox(E_Tyx2_10, {p0, TRec{}});
  int told = 0;
  box->OnDetectedChanged = [&](TConnection*) { ++told; };
  // The flag is cleared first, so the later check proves that the refusal set it.
  box->ClearDirtyOnNext();
  box->SetPortSubNet(0, 16);
  EXPECT_TRUE(fSent.Packets.empty());
  EXPECT_TRUE(box->DirtyOnNext());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(box->PendingSetup(0)->SubNet, 0);

  box->SetPortSubNet(0, 15);
  ASSERT_EQ(fSent.Packets.size(), 1u);
  TRec want = p0;
  want.SubNet = 15;
  EXPECT_EQ(fSent.Packets[0], SetupPacket({want, TRec{}}));
}

// Offset mode turns universe 3 into channel offset 3 × 512 = 1536 with fUniverseIsChannel set, and
// switching it off divides back to 3.
TEST_F(TyxBoxTest, OffsetModeMultipliesAndDividesUniverse) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Universe = 3}, TRec{}});
  box->SetPortOffsetMode(0, true);
  EXPECT_EQ(box->PendingSetup(0)->Universe, 1536);
  EXPECT_EQ(box->PendingSetup(0)->fUniverseIsChannel, 1);
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], SetupPacket({TRec{.Universe = 1536, .IsChannel = 1}, TRec{}}));
  box->SetPortOffsetMode(0, false);
  EXPECT_EQ(box->PendingSetup(0)->Universe, 3);
  // Back to the confirmed setup: nothing differs, nothing is sent.
  EXPECT_EQ(fSent.Packets.size(), 1u);
}

// Any mode other than DMX out leaves offset mode, so 1536 becomes universe 3 and the channel flag
// drops in the same packet.
TEST_F(TyxBoxTest, ModeOtherThanOutputSwitchesOffsetModeOff) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Universe = 1536, .IsChannel = 1}, TRec{}});
  box->SetPortMode(0, P_Dmx_In);
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], SetupPacket({TRec{.Mode = P_Dmx_In, .Universe = 3}, TRec{}}));
}

// Each setter gets the value already in place, and 513 channels are ignored, so no packet goes out
// and the pending record stays equal to the report.
TEST_F(TyxBoxTest, ChangesToTheCurrentValueSendNothing) {
  const TRec p0{.Protocol = tyxp_ArtNet,
                .Termination = 1,
                .SubNet = 2,
                .Universe = 3,
                .Ip = 0x0A000001,
                .Unicast = 1,
                .Size = 100,
                .Timeout = 4};
  TTyxBox* box = MakeBox(E_Tyx2_10, {p0, TRec{}});
  box->SetPortMode(0, P_Dmx_Out);
  box->SetPortProtocol(0, tyxp_ArtNet);
  box->SetPortSubNet(0, 2);
  box->SetPortUniverse(0, 3);
  box->SetPortTermination(0, 1);
  box->SetPortTimeout(0, 4);
  box->SetPortSize(0, 100);
  box->SetPortSize(0, 513);  // beyond a universe: ignored
  box->SetPortOffsetMode(0, false);
  box->SetUnicastIp(0, true, QStringLiteral("10.0.0.1"));
  EXPECT_TRUE(fSent.Packets.empty());
  EXPECT_EQ(*box->PendingSetup(0), p0.Setup());
}

// Each case changes one field of port 1 on a fresh box. The single packet must differ from the
// defaults only in that field.
TEST_F(TyxBoxTest, EachPortChangeSendsItsField) {
  struct Case {
    const char* what;
    std::function<void(TTyxBox&)> change;
    TRec want;
  };
  const Case cases[] = {
      {"universe", [](TTyxBox& b) { b.SetPortUniverse(1, 255); }, TRec{.Universe = 255}},
      {"termination", [](TTyxBox& b) { b.SetPortTermination(1, 1); }, TRec{.Termination = 1}},
      {"time-out", [](TTyxBox& b) { b.SetPortTimeout(1, 9); }, TRec{.Timeout = 9}},
      {"size", [](TTyxBox& b) { b.SetPortSize(1, 24); }, TRec{.Size = 24}},
      {"mode", [](TTyxBox& b) { b.SetPortMode(1, P_MidiOut); }, TRec{.Mode = P_MidiOut}},
      {"unicast", [](TTyxBox& b) { b.SetUnicastIp(1, true, QStringLiteral("10.1.2.3")); },
       TRec{.Ip = 0x0A010203, .Unicast = 1}},
      {"protocol", [](TTyxBox& b) { b.SetPortProtocol(1, tyxp_ShowNet); }, TRec{.Protocol = tyxp_ShowNet}},
  };
  for (const Case& c : cases) {
    fSent.Packets.clear();
    TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
    c.change(*box);
    ASSERT_EQ(fSent.Packets.size(), 1u) << c.what;
    EXPECT_EQ(fSent.Packets[0], SetupPacket({TRec{}, c.want})) << c.what;
  }
}

// Each refusal sends nothing, marks the box dirty for the next report and keeps the pending record
// as reported. A three-part address counts as a refused value.
TEST_F(TyxBoxTest, RefusedValuesAreRejected) {
  struct Case {
    const char* what;
    std::function<void(TTyxBox&)> change;
  };
  const Case cases[] = {
      {"universe over Art-Net", [](TTyxBox& b) { b.SetPortUniverse(0, 16); }},
      {"protocol internal", [](TTyxBox& b) { b.SetPortProtocol(0, tyxp_internal); }},
      {"protocol VelaNet node", [](TTyxBox& b) { b.SetPortProtocol(0, tyxp_VelaNetNode); }},
      {"protocol patched", [](TTyxBox& b) { b.SetPortProtocol(0, tyxp_Patched1); }},
      {"negative subnet", [](TTyxBox& b) { b.SetPortSubNet(0, -1); }},
      {"unicast address text", [](TTyxBox& b) { b.SetUnicastIp(0, true, QStringLiteral("10.0.0")); }},
  };
  for (const Case& c : cases) {
    fSent.Packets.clear();
    TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Protocol = tyxp_ArtNet}, TRec{}});
    box->ClearDirtyOnNext();
    c.change(*box);
    EXPECT_TRUE(fSent.Packets.empty()) << c.what;
    EXPECT_TRUE(box->DirtyOnNext()) << c.what;
    EXPECT_EQ(*box->PendingSetup(0), TRec{.Protocol = tyxp_ArtNet}.Setup()) << c.what;
  }
}

// Holds are counted, so two HoldSetup calls need two ReleaseSetup calls before the merged changes
// go out as one packet.
TEST_F(TyxBoxTest, ChangesMadeWhileTheSetupIsHeldGoOutAsOneSetup) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Protocol = tyxp_VelaPool, .Universe = 200}, TRec{}});
  box->HoldSetup();
  box->HoldSetup();
  box->SetPortProtocol(0, tyxp_ArtNet);  // cuts the universe to 15
  // The pending limits follow the pending protocol, Art-Net, not the confirmed pool protocol that
  // allows 255.
  EXPECT_EQ(box->PendingMaxUniverse(0), 15);
  EXPECT_EQ(box->PendingMaxSubNet(0), 15);
  // Universe 16 is refused against the pending protocol, though the confirmed pool protocol would
  // take it.
  box->SetPortUniverse(0, 16);  // refused against the pending protocol
  box->SetPortUniverse(0, 9);
  box->SetPortTimeout(1, 4);
  box->ReleaseSetup();
  EXPECT_TRUE(fSent.Packets.empty());  // one hold is left
  box->ReleaseSetup();
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], SetupPacket({TRec{.Protocol = tyxp_ArtNet, .Universe = 9}, TRec{.Timeout = 4}}));

  // Discarded changes are never sent, and a later release sends nothing.
  box->HoldSetup();
  box->SetPortUniverse(0, 3);
  // Discarding resets the pending records to the confirmed ones, so the release finds nothing to
  // send and universe 200 returns.
  box->DiscardPendingSetups();
  box->ReleaseSetup();
  EXPECT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(box->PendingSetup(0)->Universe, 200);
}

// SetPortSetup checks a whole record against the limits of the record's own protocol, not the
// port's current one. It returns false and fills the refusal text when it refuses.
TEST_F(TyxBoxTest, AWholeRecordIsTakenWithinTheLimitsOfItsOwnProtocol) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Protocol = tyxp_ArtNet, .Universe = 1}, TRec{}});
  const struct {
    TRec Record;
    const char* Refusal;  // null: taken
  } cases[] = {
      {TRec{.Protocol = tyxp_VelaPool, .Universe = 200, .Timeout = 9}, nullptr},  // beyond Art-Net, fine for the pool
      {TRec{.Protocol = tyxp_ArtNet, .Universe = 16}, "universe 16 is beyond the limit 15"},
      {TRec{.Protocol = tyxp_ArtNet, .SubNet = 16}, "subnet 16 is beyond the limit 15"},
      {TRec{.Protocol = tyxp_AvabIpx, .Universe = 6144, .IsChannel = 1}, nullptr},
      {TRec{.Protocol = tyxp_internal}, "protocol 1 cannot be chosen"},
      {TRec{.Mode = P_MidiOut}, nullptr},  // as a box reports it, though the list does not offer it
      {TRec{.Mode = 6}, "mode 6 is unknown"},
      {TRec{.Size = 513}, "513 channels is more than 512"},
  };
  for (const auto& c : cases) {
    fSent.Packets.clear();
    QString refusal;
    // On success a packet is sent with the new record for port 0, while port 1 keeps its default.
    EXPECT_EQ(box->SetPortSetup(0, c.Record.Setup(), &refusal), c.Refusal == nullptr) << c.Refusal;
    if (c.Refusal) {
      EXPECT_EQ(refusal, QString::fromLatin1(c.Refusal));
      EXPECT_TRUE(fSent.Packets.empty());
    } else {
      ASSERT_EQ(fSent.Packets.size(), 1u);
      EXPECT_EQ(fSent.Packets[0], SetupPacket({c.Record, TRec{}}));
    }
  }
}

// An eight-port box uses code 0x66, and its data is 4 zero bytes plus 8 × 59 = 476 bytes of
// records.
TEST_F(TyxBoxTest, Tyx8SendsCommand102With476DataBytes) {
  std::vector<TRec> records(8);
  for (int i = 0; i < 8; ++i) records[i].Universe = static_cast<uint16_t>(i);
  TTyxBox* box = MakeBox(E_Tyx8_10, records);
  box->SetPortUniverse(7, 100);
  ASSERT_EQ(fSent.Packets.size(), 1u);
  records[7].Universe = 100;
  EXPECT_EQ(fSent.Packets[0], SetupPacket(records));
  EXPECT_EQ(fSent.Packets[0].size(), 8 + 476);
}

// No setup goes out before a full report, for a demo box, or after the box falls silent.
// SetAlive(false) clears SetupReceived until the next report sets it again.
TEST_F(TyxBoxTest, NoSetupBeforeReportOrForDummies) {
  TTyxBox* early = MakeBox(E_Tyx2_10, {}, false);
  early->SetPortUniverse(0, 5);
  EXPECT_TRUE(fSent.Packets.empty());

  TTyxBox* dummy = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  dummy->AsDemo = true;
  dummy->SetPortUniverse(0, 5);
  EXPECT_TRUE(fSent.Packets.empty());

  // Silence forgets the received setup until the next full report.
  TTyxBox* lost = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  lost->SetAlive(false);
  EXPECT_FALSE(lost->SetupReceived);
  lost->SetPortUniverse(0, 5);
  EXPECT_TRUE(fSent.Packets.empty());
  lost->SetAlive(true);
  Feed(*lost, {TRec{}, TRec{}});
  lost->SetPortUniverse(0, 5);
  EXPECT_EQ(fSent.Packets.size(), 1u);
}

// A box created rather than detected changes its confirmed value directly and sends nothing. It
// marks itself dirty so the views refresh.
TEST_F(TyxBoxTest, UndetectedBoxTakesTheChangeAtOnce) {
  testing::TFreeAtEnd<TTyxBox> box(TTyxBox::Create(E_Tyx2_10, QStringLiteral("00:00:00"), QString()));
  box->SetCommandSender(&fSent);
  box->SetPortUniverse(1, 42);
  EXPECT_TRUE(fSent.Packets.empty());
  EXPECT_EQ(box->PortUniverse(1), 42);
  EXPECT_TRUE(box->DirtyOnNext());
}

// Ports -1, 2 and 255 lie outside a two-port box. Their getters return neutral values, and their
// setters neither send nor mark the box dirty.
TEST_F(TyxBoxTest, OutOfRangePortsAreIgnored) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Protocol = tyxp_ArtNet, .SubNet = 1, .Universe = 2}, TRec{}});
  box->ClearDirtyOnNext();
  for (int port : {-1, 2, 255}) {
    EXPECT_EQ(box->PortProtocol(port), tyxp_none);
    EXPECT_EQ(box->PortMode(port), P_Disabled);
    EXPECT_EQ(box->PortSubNet(port), 0);
    EXPECT_EQ(box->PortUniverse(port), 0);
    EXPECT_EQ(box->PortSize(port), 0);
    EXPECT_FALSE(box->PortOffsetMode(port));
    QString ip;
    EXPECT_FALSE(box->GetUnicastIp(port, ip));
    box->SetPortProtocol(port, tyxp_ArtNet);
    box->SetPortSubNet(port, 300);
    box->SetPortUniverse(port, 1);
    box->SetPortMode(port, P_Dmx_In);
    box->SetPortOffsetMode(port, true);
    box->SetPortSize(port, 10);
    box->SetUnicastIp(port, true, QStringLiteral("10.0.0.1"));
  }
  EXPECT_TRUE(fSent.Packets.empty());
  EXPECT_FALSE(box->DirtyOnNext());
}

TEST_F(TyxBoxTest, DmxInOnOldFirmwareReadsAsVelaPool) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Protocol = tyxp_ArtNet, .Mode = P_Dmx_In}, TRec{}});
  EXPECT_EQ(box->PortProtocol(0), tyxp_ArtNet);
  box->SetSVersion({255, 4, 0, 1});  // 1.0.4.255
  EXPECT_EQ(box->PortProtocol(0), tyxp_VelaPool);
}

// Port 1 has the channel flag, so its universe limit is the offset limit. This differs only for
// AvabIpx, where 11 becomes 6144.
TEST_F(TyxBoxTest, LimitsByProtocol) {
  struct Case {
    TTyxProts p;
    int subnet, universe, universeOffset;
  };
  const Case cases[] = {
      {tyxp_VelaPool, 255, 255, 255},    {tyxp_VelaIpx, 255, 255, 255},  {tyxp_ArtNet, 15, 15, 15},
      {tyxp_Compulite, 15, 15, 15},      {tyxp_HorizonWyg, 0, 511, 511}, {tyxp_AvabIpx, 9, 11, 6144},
      {tyxp_Pathport, 0, 127, 127},      {tyxp_ShowNet, 31, 511, 511},   {tyxp_Hydra, 9, 7, 7},
      {tyxp_ACNLite, 255, 65535, 65535}, {tyxp_ColorNet, 255, 511, 511}, {tyxp_none, 255, 511, 511},
  };
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{.IsChannel = 1}});
  for (const Case& c : cases) {
    EXPECT_EQ(box->MaxSubNet(0, c.p), c.subnet) << int(c.p);
    EXPECT_EQ(box->MaxUniverse(0, c.p), c.universe) << int(c.p);
    EXPECT_EQ(box->MaxUniverse(1, c.p), c.universeOffset) << int(c.p);
  }
  // Over every protocol up to tyxp_notdefined, exactly three cannot be chosen.
  for (int p = 0; p <= tyxp_notdefined; ++p) {
    const bool invalid = p == tyxp_internal || p == tyxp_VelaNetNode || p == tyxp_Patched1;
    EXPECT_EQ(TTyxBox::ProtocolValid(static_cast<TTyxProts>(p)), !invalid) << p;
  }
}

// ---------------------------------------------------------------------------
// Commands and state

TEST_F(TyxBoxTest, SmallCommandsByteForByte) {
  struct Case {
    const char* what;
    std::function<void(TTyxBox&)> run;
    const char* hex;  // behind the code and the MAC
    const char* code;
  };
  const Case cases[] = {
      {"identify", [](TTyxBox& b) { b.Identify(); }, "", "0500"},
      {"flash", [](TTyxBox& b) { b.FlashMe(); }, "", "1500"},
      {"LEDs on", [](TTyxBox& b) { b.SetLedsLevel(3); }, "ff", "0700"},
      {"web off", [](TTyxBox& b) { b.SetWebDisabled(true); }, "01", "0b00"},
      {"set default", [](TTyxBox& b) { b.SetDefault(0xC000020A, 0xFFFF0000, 3); }, "c000020a0000ffff03", "0600"},
  };
  for (const Case& c : cases) {
    fSent.Packets.clear();
    TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
    c.run(*box);
    ASSERT_EQ(fSent.Packets.size(), 1u) << c.what;
    EXPECT_EQ(fSent.Packets[0], QByteArray::fromHex(QByteArray(c.code) + kMacHex + c.hex)) << c.what;
    // These sends, the numeric SetDefault among them, leave the box out of rebooting.
    EXPECT_FALSE(box->ReBooting()) << c.what;
  }
}

// A level equal to the current one is not sent. Level 200 goes once and 0 goes once, its last byte
// being zero. WebDisabled stays false until a report says otherwise.
TEST_F(TyxBoxTest, LedsSentOnlyOnChangeAndWebFlagFollowsReport) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  box->SetLedsLevel(0);
  EXPECT_TRUE(fSent.Packets.empty());
  box->SetLedsLevel(200);
  box->SetLedsLevel(200);
  box->SetLedsLevel(0);
  ASSERT_EQ(fSent.Packets.size(), 2u);
  EXPECT_EQ(fSent.Packets[1].right(1), QByteArray(1, '\0'));
  box->SetWebDisabled(true);
  EXPECT_FALSE(box->WebDisabled());
}

// The name is trimmed and cut to 31 characters. It goes out as a length byte and 31 bytes
// zero-padded, so "Front" is 5, then five letters and 26 zeros.
TEST_F(TyxBoxTest, NameCommandTrimsAndCutsAt31) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  box->SetBoxName(QStringLiteral("  ") + QString(40, 'x') + QStringLiteral(" "));
  ASSERT_EQ(fSent.Packets.size(), 1u);
  QByteArray want = QByteArray::fromHex(QByteArray("0400") + kMacHex);
  want.append(char(31)).append(QByteArray(31, 'x'));
  EXPECT_EQ(fSent.Packets[0], want);
  box->SetBoxName(QStringLiteral(" Front "));
  want = QByteArray::fromHex(QByteArray("0400") + kMacHex);
  want.append(char(5)).append("Front").append(QByteArray(26, '\0'));
  EXPECT_EQ(fSent.Packets[1], want);
  // The shown name changes with the next report.
  EXPECT_EQ(box->Name(), "Stage");
}

// The default setters only store values. SetCurrentIp sends them with code 0x06, marks the box
// rebooting and not alive, AliveCheck keeps it rebooting, and only hearing from the box again
// restores "Alive".
TEST_F(TyxBoxTest, SetCurrentIpRebootsUntilHeardAgain) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  box->SetDefaultIp(0xC0A80114);
  box->SetDefaultMask(0xFFFFFF00);
  box->SetUseDHCP(2);
  EXPECT_EQ(box->StatusText(), "Alive");
  box->SetCurrentIp();
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], QByteArray::fromHex(QByteArray("0600") + kMacHex + "c0a8011400ffffff02"));
  EXPECT_TRUE(box->ReBooting());
  EXPECT_FALSE(box->Alive());
  EXPECT_EQ(box->StatusText(), "Rebooting");
  box->AliveCheck();
  EXPECT_EQ(box->StatusText(), "Rebooting");
  box->SetAlive(true);
  EXPECT_EQ(box->StatusText(), "Alive");
}

// Text that does not parse as an address sends nothing and returns false. A valid pair is sent and
// leaves the status "Rebooting".
TEST_F(TyxBoxTest, SetDefaultFromTexts) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  EXPECT_FALSE(box->SetDefault(QStringLiteral("10.0.0"), QStringLiteral("255.0.0.0"), 0));
  EXPECT_TRUE(fSent.Packets.empty());
  EXPECT_FALSE(box->ReBooting());
  EXPECT_TRUE(box->SetDefault(QStringLiteral("10.0.0.9"), QStringLiteral("255.0.0.0"), 1));
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], QByteArray::fromHex(QByteArray("0600") + kMacHex + "0a000009000000ff01"));
  EXPECT_EQ(box->StatusText(), "Rebooting");
}

// SaveAndReboot resends the stored IP and mask. DHCP was never set, so it goes out as 0.
TEST_F(TyxBoxTest, SaveAndRebootResendsTheStoredSettings) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  box->SetDefaultIp(0x0A000009);
  box->SetDefaultMask(0xFF000000);
  box->SaveAndReboot();
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], QByteArray::fromHex(QByteArray("0600") + kMacHex + "0a000009000000ff00"));
  EXPECT_TRUE(box->ReBooting());
}

// A report asking for a reboot shows "Save Changes", and that text outlasts the box going silent.
TEST_F(TyxBoxTest, NeedRebootShowsSaveChanges) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  Feed(*box, {TRec{}, TRec{}}, true);
  EXPECT_TRUE(box->NeedReboot());
  EXPECT_EQ(box->StatusText(), "Save Changes");
  box->SetAlive(false);
  EXPECT_EQ(box->StatusText(), "Save Changes");
}

// A report notifies the views only after a send left the box dirty. The report then clears the
// flag, and its values reset the pending universe from 9 to 0.
TEST_F(TyxBoxTest, ReportRefreshesViewsAfterDirtyOnNext) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  int told = 0;
  box->OnDetectedChanged = [&](TConnection*) { ++told; };
  Feed(*box, {TRec{}, TRec{}});
  EXPECT_EQ(told, 0);
  box->SetPortUniverse(0, 9);  // sent, and the next report must refresh
  EXPECT_EQ(told, 0);
  Feed(*box, {TRec{}, TRec{}});  // the box did not take it
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(box->DirtyOnNext());
  EXPECT_EQ(box->PendingSetup(0)->Universe, 0);
}

// A WAN box takes commands at its own IP. InBlocks holds one block per port, two here.
TEST_F(TyxBoxTest, CommandDestination) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  EXPECT_EQ(box->CommandDestination(), 0xED010101u);
  box->SetWanBox(true);
  EXPECT_EQ(box->CommandDestination(), kBoxIp);
  ASSERT_NE(box->InBlocks(), nullptr);
  EXPECT_EQ(box->InBlocks()->Numblocks(), 2);
}

// Without a hook ShowIpDialog returns false. The hook gets the stored settings, and its edits are
// sent with code 0x06, putting the box into rebooting.
TEST_F(TyxBoxTest, IpDialogHookFillsAndSends) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{}});
  box->SetDefaultIp(0x0A000009);
  box->SetDefaultMask(0xFF000000);
  box->SetUseDHCP(4);
  EXPECT_FALSE(box->ShowIpDialog());  // no dialog installed
  TIpSettings seen;
  TyxIpDialogHook() = [&](TIpSettings& s) {
    seen = s;
    s.DefaultIp = 0x0A000010;
    s.Dhcp = 0;
    return true;
  };
  EXPECT_TRUE(box->ShowIpDialog());
  // The hook is global, so it is reset before later tests can see it.
  TyxIpDialogHook() = nullptr;
  EXPECT_EQ(seen, (TIpSettings{0x0A000009, 0xFF000000, 4}));
  ASSERT_EQ(fSent.Packets.size(), 1u);
  EXPECT_EQ(fSent.Packets[0], QByteArray::fromHex(QByteArray("0600") + kMacHex + "0a000010000000ff00"));
  EXPECT_TRUE(box->ReBooting());
}

// ---------------------------------------------------------------------------
// DMX to a WAN box

TEST_F(TyxBoxTest, DmxToWanSendsChangedRangesAndRefreshes) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.SubNet = 3, .Universe = 4}, TRec{.Universe = 5}});
  TDmxCapture dmx;
  box->SetDmxSender(&dmx);
  box->SetWanBox(true);
  box->SetPortUse(0, PU_In);
  box->SetPortUse(1, PU_In);
  box->SetMaxMin(10, 12, 1, 512);
  fClock.AdvanceSeconds(10);

  box->SendDmxToWan();  // never sent: both are stale
  ASSERT_EQ(dmx.Sends.size(), 2u);
  EXPECT_EQ(dmx.Sends[0].NetGroup, 3);
  EXPECT_EQ(dmx.Sends[0].Universe, 4);
  EXPECT_EQ(dmx.Sends[0].Offset, 9);
  EXPECT_EQ(dmx.Sends[0].Levels, QByteArray(3, '\0'));
  EXPECT_EQ(dmx.Sends[1].Offset, 0);
  EXPECT_EQ(dmx.Sends[1].Levels.size(), 512);

  dmx.Sends.clear();
  fClock.AdvanceSeconds(1);
  box->SendDmxToWan();  // unchanged and fresh
  EXPECT_TRUE(dmx.Sends.empty());

  // A change inside port 0's range goes out at once; one outside it does not.
  box->InBlocks()->Block(0)->SetLevelOffs1(11, 77);
  box->InBlocks()->Block(0)->SetLevelOffs1(200, 5);
  box->SendDmxToWan();
  ASSERT_EQ(dmx.Sends.size(), 1u);
  EXPECT_EQ(dmx.Sends[0].Levels, QByteArray::fromHex("004d00"));
  // Once sent, the same levels are not sent again.
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 1u);

  dmx.Sends.clear();
  fClock.AdvanceSeconds(4.5);  // more than four seconds since either last send
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 2u);
}

// A send the sender refuses is not counted as done, so a change made while Open is false goes out
// once as soon as Open is true again.
TEST_F(TyxBoxTest, DmxToWanChangedWhileNothingCouldLeaveGoesOutOnceItCan) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Universe = 4}, TRec{.Protocol = tyxp_ArtNet}});
  TDmxCapture dmx;
  box->SetDmxSender(&dmx);
  box->SetWanBox(true);
  box->SetPortUse(0, PU_In);
  box->SetMaxMin(1, 3, 1, 512);
  fClock.AdvanceSeconds(10);
  box->SendDmxToWan();
  ASSERT_EQ(dmx.Sends.size(), 1u);

  // The output goes off; a level changes meanwhile and is not sent.
  dmx.Open = false;
  fClock.AdvanceSeconds(1);
  box->InBlocks()->Block(0)->SetLevelOffs1(2, 99);
  box->SendDmxToWan();
  fClock.AdvanceSeconds(1);
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 1u);
  // Back on, well within the four seconds of the refresh: the change goes at once.
  dmx.Open = true;
  fClock.AdvanceSeconds(0.04);
  box->SendDmxToWan();
  ASSERT_EQ(dmx.Sends.size(), 2u);
  // Channel 2 of the range 1 to 3 holds 99 = 0x63.
  EXPECT_EQ(dmx.Sends[1].Levels, QByteArray::fromHex("006300"));
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 2u) << "sent once";
}

// Ranges are clipped to channels 1 to 512. Min 510 and Max 600 give offset 509 with 3 levels, and
// Min 0 counts from channel 1. An empty range sends nothing.
TEST_F(TyxBoxTest, DmxToWanRangesAreCutToTheUniverseAndAnEmptyOneSendsNothing) {
  struct TCase {
    const char* What;
    int Min, Max;
    int Offset;  // -1: nothing sent
    int Count;
  };
  for (const TCase& c : {TCase{"inside", 10, 12, 9, 3}, TCase{"from 0", 0, 3, 0, 3},
                         TCase{"beyond 512", 510, 600, 509, 3}, TCase{"the whole universe and more", 0, 9999, 0, 512},
                         TCase{"Min above Max", 20, 10, -1, 0}, TCase{"all beyond 512", 600, 700, -1, 0}}) {
    SCOPED_TRACE(c.What);
    TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{.Protocol = tyxp_ArtNet}});
    TDmxCapture dmx;
    box->SetDmxSender(&dmx);
    box->SetWanBox(true);
    box->SetPortUse(0, PU_In);
    box->SetMaxMin(c.Min, c.Max, 1, 512);
    fClock.AdvanceSeconds(10);
    box->SendDmxToWan();
    if (c.Offset < 0) {
      EXPECT_TRUE(dmx.Sends.empty());
      continue;
    }
    ASSERT_EQ(dmx.Sends.size(), 1u);
    EXPECT_EQ(dmx.Sends[0].Offset, c.Offset);
    EXPECT_EQ(dmx.Sends[0].Levels.size(), c.Count);
  }
}

// An unchanged port is refreshed only after four seconds: 3.96 s sends nothing and 4.04 s sends.
TEST_F(TyxBoxTest, DmxToWanUnchangedGoesAgainOnlyAfterFourSeconds) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{.Protocol = tyxp_ArtNet}});
  TDmxCapture dmx;
  box->SetDmxSender(&dmx);
  box->SetWanBox(true);
  box->SetPortUse(0, PU_In);
  box->SetMaxMin(1, 512, 1, 512);
  fClock.AdvanceSeconds(10);
  box->SendDmxToWan();
  ASSERT_EQ(dmx.Sends.size(), 1u);
  // Steps of 40 ms: one step before the four seconds are up nothing goes, one after it does.
  fClock.AdvanceSeconds(3.96);
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 1u);
  fClock.AdvanceSeconds(0.08);
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 2u);
  fClock.AdvanceSeconds(0.04);
  box->SendDmxToWan();
  EXPECT_EQ(dmx.Sends.size(), 2u) << "the refresh restarts the four seconds";
}

// SendState gives the first reason a port does not send, numbering ports from 1. A port that sends
// shows its rate.
TEST_F(TyxBoxTest, AWanBoxsInBlockSaysWhetherItsPortSendsAndWhyNot) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{}, TRec{.Protocol = tyxp_ArtNet}});
  TDmxCapture dmx;
  box->SetDmxSender(&dmx);
  box->SetWanBox(true);
  box->SetMaxMin(1, 512, 1, 512);
  TDmxBlock* in = box->InBlocks()->Block(0);
  fClock.AdvanceSeconds(10);
  struct TCase {
    const char* What;
    bool PoolInput, Enabled, Alive;
    const char* State;
  };
  for (const TCase& c : {TCase{"not in use", false, true, true, "not sending: port 1 is not a pool input"},
                         TCase{"output off", true, false, true, "not sending: Output Enabled is off"},
                         TCase{"silent", true, true, false, "not sending: the box is not alive"}}) {
    SCOPED_TRACE(c.What);
    box->SetPortUse(0, c.PoolInput ? PU_In : PU_None);
    dmx.Enabled = c.Enabled;
    box->SetAlive(c.Alive);
    box->SendDmxToWan();
    EXPECT_TRUE(dmx.Sends.empty());
    EXPECT_EQ(box->SendState(in), QLatin1String(c.State));
  }

  // Levels that move every 40 ms leave 25 times a second; unchanged ones every four seconds.
  box->SetAlive(true);
  EXPECT_EQ(box->SendState(box->InBlocks()->Block(1)), "not sending: port 2 is not a pool input");
  for (int step = 0; step < 100; ++step) {
    in->SetLevelOffs1(1, static_cast<uint8_t>(step));
    box->SendDmxToWan();
    fClock.AdvanceSeconds(0.04);
  }
  // Levels change every 40 ms, so each of the 100 steps sends, at a rate of 25 per second.
  EXPECT_EQ(dmx.Sends.size(), 100u);
  EXPECT_EQ(box->SendState(in), "sending, 25/s");
  for (int step = 0; step < 200; ++step) {
    box->SendDmxToWan();
    fClock.AdvanceSeconds(0.04);
  }
  // After 8 s without changes, only the four-second refreshes leave, 0.25 per second.
  EXPECT_EQ(box->SendState(in), "sending, 0.25/s");
}

// DMX leaves only a WAN box, and only from a pool-protocol port that is used as a pool input. Here
// port 0 is Art-Net and port 1 is not in use.
TEST_F(TyxBoxTest, DmxToWanOnlyForPoolPortsInUse) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {TRec{.Protocol = tyxp_ArtNet}, TRec{}});
  TDmxCapture dmx;
  box->SetDmxSender(&dmx);
  box->SendDmxToWan();  // not a WAN box
  EXPECT_TRUE(dmx.Sends.empty());
  box->SetWanBox(true);
  box->SetPortUse(0, PU_In);  // Art-Net: not for the pool
  fClock.AdvanceSeconds(10);
  box->SendDmxToWan();  // port 1 not in use
  EXPECT_TRUE(dmx.Sends.empty());
}

}  // namespace
}  // namespace vela
