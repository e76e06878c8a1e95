// The box manager's event stream: which datagrams and ticks tell which
// events, what a settings change names, malformed datagrams counted and
// told in one event, commands described; and the settings snapshots and
// their field texts the events are made of.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QUdpSocket>
#include <functional>
#include <vector>

#include "common/DeviceTestSupport.h"
#include "tyx/TyxBoxSettings.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxReports.h"

namespace vela {

// gtest finds this PrintTo by argument-dependent lookup in namespace vela, so a failed comparison
// of TTyxFieldChanges prints each change as "field: old -> new" instead of raw bytes.
void PrintTo(const TTyxFieldChange& c, std::ostream* os) {
  *os << c.Field.toStdString() << ": " << c.Old.toStdString() << " -> " << c.New.toStdString();
}

namespace {

using testing::TFakeClock;
using testing::TFreeAtEnd;
using K = TTyxEventKind;

// Packs four octets into a 32-bit host-order address with the first octet highest. For example,
// kIp(127, 0, 0, 10) is 0x7F000000 | 0x0A = 0x7F00000A. It is constexpr, so the tests can use it
// in constant tables.
constexpr uint32_t kIp(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}
// Two distinct MACs, so that events for the two boxes can be told apart by their Mac field.
const TEmac kMacA = {0x00, 0x50, 0xC2, 0x10, 0x00, 0x01};
const TEmac kMacB = {0x00, 0x50, 0xC2, 0x20, 0x00, 0x02};

// Builds one port record with a full 512-slot size. Every other field keeps its TOnePortSetup
// default, and the mode defaults to DMX output.
TOnePortSetup Port(TTyxProts Protocol, uint16_t Universe, TEboxPortMode Mode = P_Dmx_Out) {
  TOnePortSetup r;
  r.EProtocol = Protocol;
  r.Direction = Mode;
  r.Universe = Universe;
  r.DSize = 512;
  return r;
}

// A full two-port status report. Port 1 is Art-Net on Universe0 and port 2 is the pool on 7.
// Callers change single fields of it to provoke settings changes.
TTyxStatusReport TwoPortReport(const TEmac& Mac, const QString& Name, uint16_t Universe0 = 3) {
  TTyxStatusReport r;
  r.ReportType = RT_TwoPortBox;
  r.Mac = Mac;
  r.Name = Name;
  r.SVersion = {0, 0, 6, 1};  // 1.6.0.0
  // The pool port's stored 7 is shown as 8, so moving it to 8 later reads "8 -> 9" in the change
  // list.
  r.Ports = {Port(tyxp_ArtNet, Universe0), Port(tyxp_VelaPool, 7)};
  r.DefaultIp = kIp(10, 0, 0, 9);  // data in the report only
  r.DefaultMask = kIp(255, 0, 0, 0);
  r.LedsLevel = 255;
  return r;
}

// Pumps the Qt event loop in slices of at most 20 ms, so that socket reads get delivered, until
// Done holds. It returns false once Ms have passed. Done is checked before the deadline, so a
// condition that is already true returns true at once.
bool WaitFor(const std::function<bool()>& Done, int Ms = 3000) {
  QDeadlineTimer deadline(Ms);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Each test gets its own box manager and its own clock. fClock is declared before fBoxes, so it is
// built first and destroyed after the manager.
class TyxBoxEventsTest : public ::testing::Test {
 protected:
  // The slot is connected before any datagram is fed, so Events holds every event in the order it
  // was emitted. Having this listener is also what makes Events().Wanted() report true.
  void SetUp() override {
    QObject::connect(&Boxes().Events(), &TTyxBoxEvents::BoxEvent,
                     [this](const TTyxBoxEvent& e) { Events.push_back(e); });
  }
  TTyxBoxes& Boxes() { return *fBoxes.Ptr; }
  // Encodes the report with BuildStatusReport and passes it through the same entry point as
  // network input. It returns whatever box the manager resolves it to.
  TCustomTyxBox* Feed(const TTyxStatusReport& Report, uint32_t Ip) {
    const QByteArray bytes = BuildStatusReport(Report);
    return Boxes().HandleStatusDatagram(BytesOf(bytes), Ip);
  }
  TCustomTyxBox* Feed(const QByteArray& Datagram, uint32_t Ip) {
    return Boxes().HandleStatusDatagram(BytesOf(Datagram), Ip);
  }
  // Reduces the events to their kinds so that whole sequences, including their order, compare in
  // one assertion.
  std::vector<K> Kinds() const {
    std::vector<K> kinds;
    for (const TTyxBoxEvent& e : Events) kinds.push_back(e.Kind);
    return kinds;
  }

  TFakeClock fClock;
  // TTyxBoxes::Create(false) builds the manager; TFreeAtEnd frees it when the fixture ends.
  TFreeAtEnd<TTyxBoxes> fBoxes{TTyxBoxes::Create(false)};
  std::vector<TTyxBoxEvent> Events;
};

TEST_F(TyxBoxEventsTest, BoxesFoundReplacedSilentBackAndRestarted) {
  // The first report from an unknown MAC tells Found.
  Feed(TwoPortReport(kMacA, "Stage"), kIp(127, 0, 0, 10));
  // An announcement from a second, new MAC also tells Found, for an uninitialised box.
  Boxes().HandleAnnouncementDatagram(BytesOf(BuildAnnouncement(kMacB, "Fresh")), kIp(127, 0, 0, 11));
  // Hearing known boxes again tells nothing.
  Feed(TwoPortReport(kMacA, "Stage"), kIp(127, 0, 0, 10));
  Boxes().HandleAnnouncementDatagram(BytesOf(BuildAnnouncement(kMacB, "Fresh")), kIp(127, 0, 0, 11));
  // ASSERT rather than EXPECT, because Events is indexed just below.
  ASSERT_EQ(Kinds(), (std::vector<K>{K::Found, K::Found}));
  EXPECT_EQ(Events[0].Text(), QStringLiteral("found TYX2-10 \"Stage\" 00:50:C2:10:00:01 127.0.0.10"));
  EXPECT_EQ(Events[1].BoxKind, E_Tyx2_100_Uninitialized);

  // The uninitialised box reports as a full one: replaced, not found or back.
  Events.clear();
  // MAC B was known only from its announcement, so its first full report tells a single Replaced
  // and no Found or CameBack.
  Feed(TwoPortReport(kMacB, "Configured"), kIp(127, 0, 0, 11));
  ASSERT_EQ(Kinds(), (std::vector<K>{K::Replaced}));
  EXPECT_EQ(Events[0].Text(),
            QStringLiteral("replaced Uninitialized box by TYX2-10/100 \"Configured\" 00:50:C2:20:00:02 127.0.0.11"));

  // Eleven seconds of silence: both go silent once; a report brings one back.
  Events.clear();
  // Silence is judged inside SendPoll against the clock. After 11 seconds each box goes silent
  // once, and the second poll adds nothing.
  fClock.AdvanceSeconds(11);
  Boxes().SendPoll();
  Boxes().SendPoll();
  EXPECT_EQ(Kinds(), (std::vector<K>{K::WentSilent, K::WentSilent}));
  Events.clear();
  // A report from a silent box tells CameBack.
  Feed(TwoPortReport(kMacA, "Stage"), kIp(127, 0, 0, 10));
  EXPECT_EQ(Kinds(), (std::vector<K>{K::CameBack}));
  // B is brought back too, so that only A is marked as rebooting in the next step.
  Feed(TwoPortReport(kMacB, "Configured"), kIp(127, 0, 0, 11));

  // A box asked to restart is not silent; heard again it is back from the restart.
  Events.clear();
  // SetReBooting belongs to TTyxBox, so the pointer from GetBox is cast down; A was found from a
  // full two-port report.
  auto* box = static_cast<TTyxBox*>(Boxes().GetBox(kMacA));
  box->SetReBooting(true);
  // After another 11 seconds only B goes silent. A, flagged as rebooting, is skipped, and its next
  // report tells Restarted instead of CameBack.
  fClock.AdvanceSeconds(11);
  Boxes().SendPoll();
  Feed(TwoPortReport(kMacA, "Stage"), kIp(127, 0, 0, 10));
  ASSERT_EQ(Kinds(), (std::vector<K>{K::WentSilent, K::Restarted}));
  EXPECT_EQ(Events[0].Mac, kMacB);  // the other box
  EXPECT_EQ(Events[1].Mac, kMacA);
}

TEST_F(TyxBoxEventsTest, AReportThatChangesTheBoxNamesEveryChangedFieldAsTheListShowsIt) {
  // The first report of a new box is part of finding it.
  Feed(TwoPortReport(kMacA, "Stage"), kIp(127, 0, 0, 10));
  // The first report yields Found alone; its settings produce no SettingsChanged.
  ASSERT_EQ(Kinds(), (std::vector<K>{K::Found}));
  Events.clear();

  // Moves port 1 from universe 3 to 5 and renames the box; the lines below change five more
  // fields.
  TTyxStatusReport next = TwoPortReport(kMacA, "Stage left", 5);
  next.Ports[1].Universe = 8;
  next.Ports[1].Timeout = 4;
  next.LedsLevel = 0;
  next.WebDisabled = true;
  next.NeedReboot = true;
  Feed(next, kIp(127, 0, 0, 10));
  // All seven differences arrive in one event.
  ASSERT_EQ(Kinds(), (std::vector<K>{K::SettingsChanged}));
  // Box-wide fields come first, then the ports in index order. The LED level 255 reads On and 0
  // reads Off.
  const TTyxFieldChanges want = {
      {"name", "Stage", "Stage left"}, {"leds", "On", "Off"},        {"web", "Enabled", "Disabled"},
      {"need-reboot", "No", "Yes"},    {"port1.universe", "3", "5"},  // Art-Net counts from 0
      {"port2.universe", "8", "9"},                                   // the DMX pool from 1
      {"port2.timeout", "0", "4"},
  };
  EXPECT_EQ(Events[0].Changes, want);
  // Only the name is quoted in the text; the other values appear bare.
  EXPECT_TRUE(Events[0].Text().endsWith(
      QStringLiteral(": name \"Stage\" -> \"Stage left\", leds On -> Off, web Enabled -> Disabled, need-reboot No -> "
                     "Yes, port1.universe 3 -> 5, port2.universe 8 -> 9, port2.timeout 0 -> 4")))
      << Events[0].Text().toStdString();
  // The JSON form carries the kind as "changed", the MAC as text, and one array entry per change.
  const QJsonObject json = Events[0].ToJson();
  EXPECT_EQ(json[QStringLiteral("event")].toString(), QStringLiteral("changed"));
  EXPECT_EQ(json[QStringLiteral("mac")].toString(), QStringLiteral("00:50:C2:10:00:01"));
  EXPECT_EQ(json[QStringLiteral("changes")].toArray().size(), 7);

  // The same report again, or one the box takes without a change: nothing.
  Events.clear();
  // The first Feed above already stored these settings, so repeating them changes nothing.
  for (int i = 0; i < 3; ++i) Feed(next, kIp(127, 0, 0, 10));
  EXPECT_TRUE(Events.empty());
}

TEST_F(TyxBoxEventsTest, MalformedDatagramsAreCountedAndToldTogetherAtMostOnceASecond) {
  const QByteArray full = BuildStatusReport(TwoPortReport(kMacA, "Stage"));
  Feed(full, kIp(127, 0, 0, 10));
  Events.clear();
  // Each datagram is paired with whether it must count as malformed. Valid commands the tool
  // itself sends are not malformed even when they reach the status port.
  const struct {
    QByteArray Datagram;
    bool Malformed;
  } cases[] = {
      {full, false},
      {full.left(140), true},  // a short report still marks the box alive
      {full.left(1), true},
      {QByteArray(40, '\x55'), true},
      {BuildIdentifyCommand(kMacA), false},  // the tool's own commands come back
      {BuildPoll(), false},
      {BuildPortSetupCommand(E_Tyx2_10, kMacA, std::vector<TOnePortSetup>(2)).value(), false},
      {BuildIdentifyCommand(kMacA) + "x", true},
  };
  // Running total of malformed datagrams, checked against the Count of the single Malformed event
  // at the end.
  qint64 expected = 0;
  for (const auto& c : cases) {
    const qint64 before = Boxes().Events().MalformedTotal();
    Feed(c.Datagram, kIp(127, 0, 0, 10));
    // Each datagram adds at most one to MalformedTotal; the datagram size names the failing case.
    EXPECT_EQ(Boxes().Events().MalformedTotal() - before, c.Malformed ? 1 : 0) << c.Datagram.size();
    expected += c.Malformed ? 1 : 0;
  }
  // A full announcement is valid; the 20-byte cut and the 44 zero bytes each count once, hence the
  // two added to expected.
  const QByteArray announcement = BuildAnnouncement(kMacB, "Fresh");
  Boxes().HandleAnnouncementDatagram(BytesOf(announcement), kIp(127, 0, 0, 11));
  Boxes().HandleAnnouncementDatagram(BytesOf(announcement.left(20)), kIp(127, 0, 0, 11));
  Boxes().HandleAnnouncementDatagram(BytesOf(QByteArray(44, '\0')), kIp(127, 0, 0, 11));
  expected += 2;
  // Malformed datagrams are not told at once; the only event allowed here is Found for the new MAC
  // B.
  EXPECT_TRUE(Events.empty() || Events[0].Kind == K::Found);
  Events.clear();

  // The gathered count is told from SendPoll as one Malformed event. The second poll comes without
  // moving the clock, so nothing more is told.
  Boxes().SendPoll();
  Boxes().SendPoll();  // within the second: nothing more to tell
  ASSERT_EQ(Kinds(), (std::vector<K>{K::Malformed}));
  // The text names the first malformed datagram, the 140-byte short status report, and the total.
  EXPECT_EQ(Events[0].Count, expected);
  EXPECT_EQ(
      Events[0].Text(),
      QStringLiteral("malformed %1 datagrams (first: short status report, 140 bytes from 127.0.0.10)").arg(expected));
}

TEST_F(TyxBoxEventsTest, NobodyListeningMeansNoEventIsBuilt) {
  // A manager whose BoxEvent signal has no connection reports Wanted() false, so event building
  // can be skipped. The fixture's manager has a listener and reports true.
  TFreeAtEnd<TTyxBoxes> quiet(TTyxBoxes::Create(false));
  EXPECT_FALSE(quiet->Events().Wanted());
  EXPECT_TRUE(Boxes().Events().Wanted());
}

TEST_F(TyxBoxEventsTest, CommandsAreToldWithCodeBoxAndMeaning) {
  TTyxNetOptions options;
  // Binding to port 0 lets the system pick a free port. Closing it releases that port for
  // StartNet; the same is done for the announce port.
  options.Interface = QStringLiteral("127.0.0.1");
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  options.StatusPort = probe.localPort();
  probe.close();
  QUdpSocket announceProbe;
  announceProbe.bind(QHostAddress::LocalHost, 0);
  options.AnnouncePort = announceProbe.localPort();
  announceProbe.close();
  Boxes().SetNetOptions(options);
  // OpenErrorText explains why opening the sockets failed.
  ASSERT_TRUE(Boxes().StartNet()) << Boxes().OpenErrorText().toStdString();
  // A WAN box on loopback gets its commands by unicast.
  QUdpSocket far;
  // ShareAddress lets this socket take the status port on another loopback address while the
  // manager's socket holds it.
  ASSERT_TRUE(far.bind(QHostAddress(QStringLiteral("127.0.0.22")), options.StatusPort, QUdpSocket::ShareAddress));
  // The added box is given 127.0.0.22. The report from that address must fill it, and the ASSERT
  // checks that its setup arrived.
  TTyxBox* wan = Boxes().AddTyx2();
  Boxes().SetBoxIp(wan, QStringLiteral("127.0.0.22"));
  Feed(TwoPortReport(kMacA, "Far"), kIp(127, 0, 0, 22));
  ASSERT_TRUE(wan->SetupReceived);
  Events.clear();

  // Each of the three calls sends one command and tells one CommandSent, in call order.
  wan->Identify();
  wan->SetPortUniverse(0, 9);
  wan->SetDefault(kIp(10, 1, 2, 3), kIp(255, 255, 0, 0), 3);  // data for the box only
  ASSERT_EQ(Kinds(), (std::vector<K>{K::CommandSent, K::CommandSent, K::CommandSent}));
  EXPECT_EQ(Events[0].Text(),
            QStringLiteral("command 5 to TYX2-10 \"Far\" 00:50:C2:10:00:01 127.0.0.22 (WAN box): identify"));
  EXPECT_EQ(Events[1].Code, TC_PortSetup2);
  // The detail compares the new universe with the one the box last reported, here 3 -> 9.
  EXPECT_EQ(Events[1].Detail, QStringLiteral("port setup: port1.universe 3 -> 9"));
  EXPECT_EQ(Events[2].Detail,
            QStringLiteral("set IP settings: ip 10.1.2.3, mask 255.255.0.0, DHCP 3 (the box restarts)"));
  ASSERT_TRUE(WaitFor([&] { return far.hasPendingDatagrams(); }));
}

// ---------------------------------------------------------------------------
// Settings and field texts

TEST(TyxBoxSettingsTest, PortFieldsReadAsTheListShowsThem) {
  // Two firmware levels, because the older one changes how a DMX In port's protocol reads.
  const uint32_t firmware = MakeFirmVersion(1, 6, 0, 0);
  const uint32_t old = MakeFirmVersion(1, 0, 4, 0);
  // Copies a record, applies one change and returns the copy, so a case can adjust a field inline.
  auto with = [](TOnePortSetup r, auto Change) {
    Change(r);
    return r;
  };
  // Each case gives the texts expected for one port's mode, protocol, subnet, universe and offset.
  // An empty string means the list shows nothing for that field.
  const struct {
    TOnePortSetup Setup;
    uint32_t Firmware;
    const char* Mode;
    const char* Protocol;
    const char* Subnet;
    const char* Universe;
    const char* Offset;
  } cases[] = {
      {Port(tyxp_ArtNet, 0), firmware, "DMX Out", "Art-Net", "0", "0", ""},
      {Port(tyxp_VelaPool, 0), firmware, "DMX Out", "VelaNet DMX Pool", "0", "1", ""},
      {with(Port(tyxp_Compulite, 4), [](auto& r) { r.SubNet = 2; }), firmware, "DMX Out", "Compulite", "3", "5", ""},
      {Port(tyxp_Pathport, 4), firmware, "DMX Out", "Pathport", "", "5", ""},
      {Port(tyxp_ACNLiteFinal, 1), firmware, "DMX Out", "E1.31-2009 sACN", "", "2", ""},
      {Port(tyxp_Patched1, 1), firmware, "DMX Out", "Multi Protocol Patch*", "", "2", ""},
      {with(Port(tyxp_AvabIpx, 1536), [](auto& r) { r.fUniverseIsChannel = 1; }), firmware, "DMX Out", "AVAB IPX", "0",
       "1537", "On"},
      {Port(tyxp_ArtNet, 2, P_Dmx_In), firmware, "DMX In", "Art-Net", "0", "2", ""},
      {Port(tyxp_ArtNet, 2, P_Dmx_In), old, "DMX In", "VelaNet DMX Pool", "0", "3", ""},
      {Port(tyxp_ArtNet, 2, P_Disabled), firmware, "Disabled", "", "", "", ""},
      {Port(tyxp_ArtNet, 2, P_MidiOut), firmware, "*MIDI Out", "", "", "", ""},
  };
  // Compulite shows subnet 2 as 3 and universe 4 as 5. AVAB in offset mode shows 1536 as 1537 with
  // offset On. Disabled and MIDI Out leave the protocol and numbers empty.
  for (const auto& c : cases) {
    const QString at = QStringLiteral("%1 %2").arg(c.Mode, c.Protocol);
    EXPECT_EQ(PortFieldText(c.Setup, "mode", c.Firmware), QString::fromUtf8(c.Mode)) << at.toStdString();
    EXPECT_EQ(PortFieldText(c.Setup, "protocol", c.Firmware), QString::fromUtf8(c.Protocol)) << at.toStdString();
    EXPECT_EQ(PortFieldText(c.Setup, "subnet", c.Firmware), QString::fromUtf8(c.Subnet)) << at.toStdString();
    EXPECT_EQ(PortFieldText(c.Setup, "universe", c.Firmware), QString::fromUtf8(c.Universe)) << at.toStdString();
    EXPECT_EQ(PortFieldText(c.Setup, "offset", c.Firmware), QString::fromUtf8(c.Offset)) << at.toStdString();
  }
}

TEST(TyxBoxSettingsTest, DiffsNameFieldsThatTheListLeavesEmptyByTheirStoredValues) {
  // Port 1 is disabled, so the list leaves its protocol and universe empty. The diff must still
  // name them by their stored numbers.
  TTyxBoxSettings a;
  a.Ports = {Port(tyxp_ArtNet, 2, P_Disabled), Port(tyxp_VelaPool, 1)};
  TTyxBoxSettings b = a;
  b.Ports[0].Universe = 3;
  b.Ports[0].EProtocol = tyxp_ShowNet;
  b.Ports[1].Unicast = 1;
  b.Ports[1].SourceIP = kIp(127, 0, 0, 5);
  b.Ports[1].SourceName[0] = 'Q';
  // Port 3 exists only in b; it is compared against a zero record, which reads as Disabled,
  // protocol 0 and size 0.
  b.Ports.push_back(Port(tyxp_VelaPool, 0));  // a port only one side has
  const TTyxFieldChanges want = {
      {"port1.protocol", "protocol 4", "protocol 9"},
      {"port1.universe", "2", "3"},
      {"port2.unicast", "Off", "127.0.0.5"},
      {"port2.source-name", "", "Q"},
      {"port3.mode", "Disabled", "DMX Out"},
      {"port3.protocol", "protocol 0", "VelaNet DMX Pool"},
      {"port3.size", "0", "512"},  // the stored universe 0 stays; only its text changes with the mode
  };
  EXPECT_EQ(DiffSettings(a, b), want);
  // A settings object diffed against itself yields no changes.
  EXPECT_TRUE(DiffSettings(b, b).empty());
}

}  // namespace
}  // namespace vela
