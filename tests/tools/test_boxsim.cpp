// The simulator over real UDP sockets on loopback. Each test plays the tool:
// it sends what the tool sends, built with the protocol module, and checks the
// box's next report and the byte-exact log line. Unicast paths need nothing
// but loopback; the tests that need multicast routing on lo skip without it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <functional>
#include <set>

#include "ToolSide.h"
#include "boxsim/BoxSimulator.h"
#include "boxsim/CommandText.h"
#include "common/LoopbackMulticast.h"
#include "common/QtPrinters.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxReports.h"

namespace boxsim {
namespace {

using namespace vela;
using boxsim_test::kWaitMs;
using boxsim_test::TGroupListener;
using boxsim_test::TToolSocket;

// Group addresses that the simulator's reports and announcements go to, used by the listeners of
// the multicast tests.
const QHostAddress kStatusGroup(QString::fromLatin1(kTyxStatusGroup));
const QHostAddress kAnnounceGroup(QString::fromLatin1(kTyxAnnounceGroup));
// Fixture that owns one simulator at a time, its log and a socket acting as the tool; a test may
// call Start again, which replaces the earlier simulator.
class BoxSimulatorTest : public ::testing::Test {
 protected:
  // Free ports of their own, so parallel tests and a tool on the real ports never meet.
  ::testing::AssertionResult Start(std::vector<TTyxKind> kinds, int boxes, int intervalMs = 60'000,
                                   double malformedRate = 0, int dropPercent = 0, int wanBoxes = 0) {
    // Only the fields set here are changed; FirstAddress and Seed are left as the config gives
    // them, so a second Start with the same arguments builds the same boxes with the same seed.
    TBoxSimConfig config;
    config.WanBoxes = wanBoxes;
    config.DropCommandsPercent = dropPercent;
    config.Kinds = std::move(kinds);
    config.Boxes = boxes;
    config.IntervalMs = intervalMs;
    // 300 ms is the restart time that the set-IP log line reports back as "restarting for 300 ms".
    config.RestartMs = 300;
    config.MalformedRate = malformedRate;
    config.StatusPort = boxsim_test::FreeUdpPort();
    config.AnnouncePort = boxsim_test::FreeUdpPort();
    // Assigning the unique_ptr destroys any simulator from an earlier Start before the new one's
    // Start binds its sockets.
    fSim = std::make_unique<TBoxSimulator>(config, fLog);
    // On failure the simulator's error text goes into the assertion, so ASSERT_TRUE(Start(...))
    // shows why binding failed.
    if (fSim->Start()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fSim->ErrorText().toStdString();
  }
  TBoxSimulator& Sim() { return *fSim; }
  quint16 Port() const { return fSim->Config().StatusPort; }
  QHostAddress BoxIp(int i) const { return QHostAddress(fSim->Box(i).Address()); }

  // Sends `datagram` to box i by unicast and returns the log line it gave.
  QString SendToBox(int i, const QByteArray& datagram) {
    // The spy is attached before sending so a fast answer is not missed; CommandHandled carries
    // the box index, the raw datagram and the log line, in that order.
    QSignalSpy handled(fSim.get(), &TBoxSimulator::CommandHandled);
    EXPECT_TRUE(fTool.Send(datagram, BoxIp(i), Port()));
    // An empty string means the box logged nothing within kWaitMs, which callers treat as a
    // failure.
    if (!handled.wait(kWaitMs)) return {};
    // The first handled datagram must be the one just sent, so nothing earlier was still queued
    // and handled in its place.
    EXPECT_EQ(handled.first().at(1).toByteArray(), datagram);
    return handled.first().at(2).toString();
  }
  // Polls box i as the tool polls a WAN box and returns its unicast answer.
  std::optional<TTyxStatusReport> Poll(int i) {
    const QString line = SendToBox(i, BuildPoll());
    // A poll is four zero bytes; any outcome other than "answered" fails here, but the method
    // still reads the socket.
    EXPECT_TRUE(line.contains(QStringLiteral("| 4 bytes | 00 00 00 00 | poll -> answered"))) << line.toStdString();
    // Next gives nothing when no datagram arrives, and the optional then comes back empty.
    const auto datagram = fTool.Next();
    if (!datagram) return std::nullopt;
    // The sender address and port being the box's own show that the answer came by unicast from
    // the box's status socket.
    EXPECT_EQ(datagram->senderAddress(), BoxIp(i));
    EXPECT_EQ(datagram->senderPort(), Port());
    // The sender address is passed so that the parsed report records it as SenderIp.
    return ParseStatusReport(datagram->data(), datagram->senderAddress().toIPv4Address());
  }

  // Declared before fSim, so it is destroyed after the simulator that was built with a reference
  // to it.
  TSimLog fLog;
  std::unique_ptr<TBoxSimulator> fSim;
  TToolSocket fTool;
};

TEST_F(BoxSimulatorTest, APollIsAnsweredByAUnicastReportOfTheBoxsKind) {
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10}, 3));
  // The kind and report length expected from boxes 0, 1 and 2, in the order given to Start.
  const std::pair<TTyxKind, size_t> expected[] = {{E_Tyx2_10, 237}, {E_Tyx2_100, 237}, {E_Tyx8_10, 591}};
  for (int i = 0; i < 3; ++i) {
    const auto report = Poll(i);
    ASSERT_TRUE(report) << "box " << i;
    EXPECT_EQ(report->Kind, expected[i].first);
    EXPECT_EQ(report->Length, expected[i].second);
    EXPECT_EQ(report->Mac, Sim().Box(i).Mac());
    EXPECT_EQ(report->SenderIp, 0x7F00000Au + static_cast<uint32_t>(i));
    EXPECT_EQ(report->Ports, Sim().Box(i).Ports);
  }
}

TEST_F(BoxSimulatorTest, ReportsOfOtherBoxesAreIgnoredSilently) {
  ASSERT_TRUE(Start({E_Tyx2_10}, 1));
  TTyxStatusReport other;
  // A MAC that none of the simulated boxes has.
  other.Mac = {0x00, 0x50, 0xC2, 0x10, 0x01, 0x02};
  QSignalSpy logged(&fLog, &TSimLog::LineWritten);
  // The stranger's report goes first; only the poll sent next may produce a log line.
  ASSERT_TRUE(fTool.Send(BuildStatusReport(other), BoxIp(0), Port()));
  ASSERT_TRUE(Poll(0));  // the first datagram the box handles is the poll
  // One line, from the poll; a second line would mean the report was logged too.
  EXPECT_EQ(logged.size(), 1);
}

TEST_F(BoxSimulatorTest, AnUninitialisedBoxIgnoresPollsUntilItIsGivenIpSettings) {
  ASSERT_TRUE(Start({E_Tyx2_100_Uninitialized}, 1));
  // The uninitialised box logs the poll but does not answer it.
  EXPECT_TRUE(
      SendToBox(0, BuildPoll()).endsWith(QStringLiteral("-> ignored: an uninitialised box sends no status report")));
  QSignalSpy restarted(&Sim(), &TBoxSimulator::BoxRestarted);
  SendToBox(0, BuildSetIpCommand(Sim().Box(0).Mac(), 0x7F00000A, 0xFF000000, 0));
  ASSERT_TRUE(restarted.wait(kWaitMs));
  const auto report = Poll(0);
  ASSERT_TRUE(report);
  // After the restart the box has left its uninitialised kind and reports as an initialised
  // two-port box.
  EXPECT_EQ(report->ReportType, RT_TwoPortBox);
  EXPECT_EQ(report->Kind, E_Tyx2_100);
}

// A command the tool sends, what the log says of it, and what the next report shows.
struct TCommandCase {
  // Shown by PrintTo and used as the test name.
  const char* Name;
  TTyxKind Kind;
  // Builds the command for the MAC of the box under test.
  std::function<QByteArray(const TEmac&)> Build;
  // Text that the box's log line must contain.
  const char* Meaning;
  // Checks the report polled after the command; it is null for commands with nothing to show in
  // the report.
  std::function<void(const TTyxStatusReport&)> Check;
};

// Ports alternate out and in, starting with out at port 0, with universe 10 + index; with eight
// ports, port 7 is an input on universe 17, as the eight-port case expects.
std::vector<TOnePortSetup> Setup(int count, TTyxProts protocol) {
  std::vector<TOnePortSetup> ports(static_cast<size_t>(count));
  for (size_t i = 0; i < ports.size(); ++i) {
    ports[i].EProtocol = protocol;
    ports[i].Direction = i % 2 ? P_Dmx_In : P_Dmx_Out;
    ports[i].SubNet = 2;
    ports[i].Universe = static_cast<uint16_t>(10 + i);
    ports[i].DSize = 512;
    ports[i].Termination = 1;
  }
  return ports;
}

// The expected log text is only a part of the line, so the long port-setup lines are matched on
// the description of a single port.
const TCommandCase kCommandCases[] = {
    {"Name", E_Tyx2_10, [](const TEmac& m) { return BuildSetNameCommand(m, QStringLiteral("  Stage Left  ")); },
     "set name \"Stage Left\" -> applied",
     [](const TTyxStatusReport& r) { EXPECT_EQ(r.Name, QStringLiteral("Stage Left")); }},
    {"PortSetupTwoPorts", E_Tyx2_100,
     [](const TEmac& m) { return *BuildPortSetupCommand(E_Tyx2_100, m, Setup(2, tyxp_ShowNet)); },
     "port setup (2 ports): port 0 P_Dmx_Out tyxp_ShowNet subnet 2 universe 10",
     [](const TTyxStatusReport& r) { EXPECT_EQ(r.Ports, Setup(2, tyxp_ShowNet)); }},
    {"PortSetupEightPorts", E_Tyx8_10,
     [](const TEmac& m) { return *BuildPortSetupCommand(E_Tyx8_10, m, Setup(8, tyxp_ACNLite)); },
     "port 7 P_Dmx_In tyxp_ACNLite subnet 2 universe 17 512 ch term 1 timeout 0 -> applied",
     [](const TTyxStatusReport& r) { EXPECT_EQ(r.Ports, Setup(8, tyxp_ACNLite)); }},
    {"LedsOff", E_Tyx8_10, [](const TEmac& m) { return BuildLedsCommand(m, false); }, "LEDs off -> applied",
     [](const TTyxStatusReport& r) { EXPECT_EQ(r.LedsLevel, 0); }},
    {"WebAdmin", E_Tyx2_10, [](const TEmac& m) { return BuildWebAdminCommand(m, true); },
     "web administration disabled -> applied", [](const TTyxStatusReport& r) { EXPECT_TRUE(r.WebDisabled); }},
    {"Identify", E_Tyx2_10, [](const TEmac& m) { return BuildIdentifyCommand(m); }, "identify -> identifying", nullptr},
    {"Flash", E_Tyx8_10, [](const TEmac& m) { return BuildFlashCommand(m); }, "flash -> flash requested", nullptr},
    {"OtherMac", E_Tyx2_10,
     [](const TEmac&) {
       // The command carries a MAC other than the box's, so the box must keep the name it had.
       return BuildSetNameCommand({2, 0x56, 0x4C, 0x10, 0x7F, 0x7F}, QStringLiteral("Other"));
     },
     "-> ignored: the MAC is not this box's",
     [](const TTyxStatusReport& r) { EXPECT_NE(r.Name, QStringLiteral("Other")); }},
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const TCommandCase& c, std::ostream* os) { *os << c.Name; }

// Each command case runs with its own simulator through the base fixture.
class BoxSimulatorCommand : public BoxSimulatorTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(BoxSimulatorCommand, IsLoggedByteForByteAndShowsInTheNextReport) {
  const TCommandCase& c = GetParam();
  ASSERT_TRUE(Start({c.Kind}, 1));
  // The command is built for the box's own MAC, except in the OtherMac case.
  const QByteArray command = c.Build(Sim().Box(0).Mac());
  QSignalSpy logged(&fLog, &TSimLog::LineWritten);
  const QString line = SendToBox(0, command);
  // "<time> box 0 <kind> <mac> 127.0.0.10 | unicast from 127.0.0.1:<port> | <n> bytes | <hex> | <meaning> -> ..."
  ASSERT_FALSE(logged.isEmpty());
  // The line as written carries a timestamp prefix that the CommandHandled line lacks.
  const QString written = logged.last().at(0).toString();
  // The prefix is an ISO date and time with milliseconds, followed by a space.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} "))
                  .match(written)
                  .hasMatch())
      << written.toStdString();
  // The prefix is 24 characters: 23 for "yyyy-MM-ddTHH:mm:ss.zzz" and one for the space, so the
  // rest must equal the handled line.
  EXPECT_EQ(written.mid(24), line);
  EXPECT_TRUE(line.startsWith(QStringLiteral("%1 | unicast from 127.0.0.1:").arg(Sim().Box(0).Label(0))))
      << line.toStdString();
  // The whole datagram is logged: its byte count and all of its bytes in hex.
  EXPECT_TRUE(line.contains(QStringLiteral("| %1 bytes | %2 | ").arg(command.size()).arg(HexBytes(command))))
      << line.toStdString();
  EXPECT_TRUE(line.contains(QString::fromUtf8(c.Meaning))) << line.toStdString();
  // The poll that follows shows whether the command changed the box's state.
  const auto report = Poll(0);
  ASSERT_TRUE(report);
  if (c.Check) c.Check(*report);
}

// Names each instantiated test after its case's Name field.
INSTANTIATE_TEST_SUITE_P(Commands, BoxSimulatorCommand, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BoxSimulatorTest, NewIpSettingsRestartTheBoxSilently) {
  ASSERT_TRUE(Start({E_Tyx2_10}, 2));
  // Box 1 starts out marked as needing a reboot, which the set-IP restart clears.
  ASSERT_TRUE(Sim().Box(1).NeedReboot);
  QSignalSpy restarted(&Sim(), &TBoxSimulator::BoxRestarted);
  const QByteArray setIp = BuildSetIpCommand(Sim().Box(1).Mac(), 0x7F000063, 0xFFFF0000, 2);
  EXPECT_TRUE(SendToBox(1, setIp).endsWith(
      QStringLiteral("| set IP settings: default 127.0.0.99 mask 255.255.0.0 DHCP 2 -> restarting for 300 ms")));
  // A poll sent while the box restarts is logged as dropped.
  EXPECT_TRUE(SendToBox(1, BuildPoll()).endsWith(QStringLiteral("-> dropped: restarting")));
  ASSERT_TRUE(restarted.wait(kWaitMs));
  // Checked after the restart, so a late answer to that poll would already be waiting here.
  EXPECT_FALSE(fTool.HasPending());  // the poll during the restart got no answer
  const auto report = Poll(1);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->DefaultIp, 0x7F000063u);
  EXPECT_EQ(report->DefaultMask, 0xFFFF0000u);
  EXPECT_EQ(report->UseDHCP, 2);
  EXPECT_FALSE(report->NeedReboot);
}

TEST_F(BoxSimulatorTest, DroppedCommandsAreThatShareOfTheCommandsAndNeverPolls) {
  // Half of the commands are dropped, and no malformed datagrams are sent.
  ASSERT_TRUE(Start({E_Tyx2_10}, 1, 60'000, 0, 50));
  const QString dropped = QStringLiteral("-> dropped (--drop-commands)");
  QStringList outcomes;
  for (int i = 0; i < 60; ++i) {
    // Each name differs, so the box's name shows which command was applied last.
    const QString line = SendToBox(0, BuildSetNameCommand(Sim().Box(0).Mac(), QStringLiteral("Name %1").arg(i)));
    ASSERT_FALSE(line.isEmpty());
    outcomes << (line.endsWith(dropped) ? QStringLiteral("d") : QStringLiteral("a"));
    // The box shows the last name it took.
    if (!line.endsWith(dropped)) {
      EXPECT_EQ(Sim().Box(0).Name, QStringLiteral("Name %1").arg(i));
    }
  }
  const auto drops = outcomes.count(QStringLiteral("d"));
  // With 60 commands at 50 percent the expected count is 30; the range 18 to 42 allows 12 either
  // way. The d/a string is printed to show the sequence.
  EXPECT_GE(drops, 18) << outcomes.join(QString()).toStdString();
  EXPECT_LE(drops, 42) << outcomes.join(QString()).toStdString();
  // Polls are not dropped, so all ten are answered.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Poll(0));  // polls always answered

  // The same seed drops the same commands.
  ASSERT_TRUE(Start({E_Tyx2_10}, 1, 60'000, 0, 50));
  QStringList again;
  for (int i = 0; i < 60; ++i)
    again << (SendToBox(0, BuildSetNameCommand(Sim().Box(0).Mac(), QStringLiteral("N"))).endsWith(dropped)
                  ? QStringLiteral("d")
                  : QStringLiteral("a"));
  // Same d/a sequence as the first run.
  EXPECT_EQ(again, outcomes);
}

TEST_F(BoxSimulatorTest, MalformedDatagramsGoOutWithTheReportsAtTheRate) {
  // A rate of 1.0 adds a malformed datagram to every report.
  ASSERT_TRUE(Start({E_Tyx2_10}, 1, 60'000, 1.0));
  QSignalSpy logged(&fLog, &TSimLog::LineWritten);
  for (int round = 0; round < 6; ++round) {
    SendToBox(0, BuildPoll());
    // The malformed datagram arrives before the good report of the same answer.
    const auto bad = fTool.Next();
    const auto good = fTool.Next();
    ASSERT_TRUE(bad && good);
    const QByteArray& b = bad->data();
    const QByteArray& g = good->data();
    ASSERT_TRUE(ParseStatusReport(g));
    // A malformed datagram takes one of three shapes: a cut-off prefix of the report, the report
    // with bytes added past kTyxReceiveBufferSize, or bytes that parse as neither a report nor an
    // announcement.
    const bool truncated = b.size() < g.size() && g.startsWith(b);
    const bool oversized = b.size() > kTyxReceiveBufferSize && b.startsWith(g);
    const bool garbage = !ParseStatusReport(b) && !ParseAnnouncement(b);
    EXPECT_TRUE(truncated || oversized || garbage) << b.size() << " bytes";
  }
  int injected = 0;
  for (const auto& args : logged) {  // those along with the answers; the first periodic report may add one more
    const QString line = args.at(0).toString();
    injected += line.contains(QStringLiteral(" datagram of ")) && line.contains(QStringLiteral(" to 127.0.0.1:"));
  }
  EXPECT_EQ(injected, 6);
}

TEST_F(BoxSimulatorTest, AddressesOutsideLoopbackAreRefusedBeforeAnythingIsBound) {
  for (const char* address : {"192.168.1.10", "0.0.0.0", "237.1.1.1"}) {
    TBoxSimConfig config;
    config.FirstAddress = QHostAddress(QString::fromLatin1(address));
    // A fresh simulator for each address, with only FirstAddress changed from the config's
    // defaults.
    TBoxSimulator sim(config, fLog);
    EXPECT_FALSE(sim.Start());
    EXPECT_TRUE(sim.ErrorText().contains(QStringLiteral("loopback"))) << sim.ErrorText().toStdString();
    // No box exists after the refusal, so nothing was set up before the address was checked.
    EXPECT_EQ(sim.BoxCount(), 0);
  }
}

TEST_F(BoxSimulatorTest, ReportsAndAnnouncementsReachTheGroupsOnLoopback) {
  // Skips the test where multicast on lo does not route.
  VELA_REQUIRE_LOOPBACK_MULTICAST(boxsim_test::LoopbackMulticastWorks());
  // A 100 ms interval makes reports come often; box 2 is uninitialised and sends announcements
  // rather than reports.
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 3, 100));
  ASSERT_TRUE(Sim().MulticastJoined());
  TGroupListener reports(kStatusGroup, Port());
  // Listens on the announce port in the announce group.
  TGroupListener announcements(kAnnounceGroup, Sim().Config().AnnouncePort);
  ASSERT_TRUE(reports.Joined() && announcements.Joined());

  std::set<int> seen;
  // Waits for reports from two different boxes; box 2 sends none, so these are boxes 0 and 1.
  while (seen.size() < 2) {
    const auto datagram = reports.Next();
    ASSERT_TRUE(datagram) << "a box sent no report";
    const auto report = ParseStatusReport(datagram->data());
    ASSERT_TRUE(report);
    // FindBox gives a negative index when no box has the MAC.
    const int box = Sim().FindBox(report->Mac);
    ASSERT_GE(box, 0);
    EXPECT_EQ(datagram->senderAddress(), BoxIp(box));
    // Box 1 is of the eight-port kind; the others report as two-port boxes.
    EXPECT_EQ(report->ReportType, box == 1 ? RT_EightPortBox : RT_TwoPortBox);
    seen.insert(box);
  }
  const auto datagram = announcements.Next();
  ASSERT_TRUE(datagram);
  const auto announcement = ParseAnnouncement(datagram->data());
  ASSERT_TRUE(announcement);
  // The announcement comes from box 2, the uninitialised one.
  EXPECT_EQ(announcement->Mac, Sim().Box(2).Mac());
  EXPECT_EQ(datagram->senderAddress(), BoxIp(2));
}

TEST_F(BoxSimulatorTest, AWanBoxIsHeardOnlyWhenPolledAndTakesDmxFromThePoolOnPort0) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(boxsim_test::LoopbackMulticastWorks());
  // Two boxes reporting every 50 ms, the last of them a WAN box.
  ASSERT_TRUE(Start({E_Tyx2_10}, 2, 50, 0, 0, 1));
  TGroupListener reports(kStatusGroup, Port());
  ASSERT_TRUE(reports.Joined());
  // Six group reports, all from box 0: the WAN box never reports to the group.
  for (int i = 0; i < 6; ++i) {
    const auto datagram = reports.Next();
    ASSERT_TRUE(datagram) << "box 0 reports to the group";
    EXPECT_EQ(datagram->senderAddress(), BoxIp(0)) << "only box 0 reports to the group";
  }
  // Polled by unicast, the WAN box answers.
  const auto report = Poll(1);
  ASSERT_TRUE(report);
  // The WAN box's port 0 is an output that takes DMX from the pool.
  EXPECT_EQ(report->Ports[0].Direction, P_Dmx_Out);
  EXPECT_EQ(report->Ports[0].EProtocol, tyxp_VelaPool);
}

TEST_F(BoxSimulatorTest, AMulticastCommandReachesTheBoxWithThatMacOnly) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(boxsim_test::LoopbackMulticastWorks());
  // Two boxes reporting every 100 ms, box 1 of the eight-port kind.
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx8_10}, 2, 100));
  ASSERT_TRUE(Sim().MulticastJoined());
  TGroupListener reports(kStatusGroup, Port());
  ASSERT_TRUE(reports.Joined());

  QSignalSpy handled(&Sim(), &TBoxSimulator::CommandHandled);
  const QByteArray rename = BuildSetNameCommand(Sim().Box(1).Mac(), QStringLiteral("Balcony"));
  // Sent to the status group rather than to a box address, so the command must be applied by MAC
  // match alone.
  ASSERT_TRUE(fTool.SendToGroup(rename, kStatusGroup, Port()));
  ASSERT_TRUE(handled.wait(kWaitMs));
  // Argument 0 is the index of the box that handled the command, here 1.
  EXPECT_EQ(handled.first().at(0).toInt(), 1);
  const QString line = handled.first().at(2).toString();
  EXPECT_TRUE(line.contains(QStringLiteral("| multicast from 127.0.0.1:"))) << line.toStdString();
  // The log ends with the datagram in hex and the name that was applied.
  EXPECT_TRUE(line.endsWith(QStringLiteral("| %1 | set name \"Balcony\" -> applied").arg(HexBytes(rename))));

  handled.clear();
  // A MAC that no box has; the simulator still logs the command once.
  ASSERT_TRUE(fTool.SendToGroup(BuildIdentifyCommand({9, 9, 9, 9, 9, 9}), kStatusGroup, Port()));
  ASSERT_TRUE(handled.wait(kWaitMs));
  // The index is -1 when no simulated box took the command.
  EXPECT_EQ(handled.first().at(0).toInt(), -1);
  EXPECT_TRUE(handled.first().at(2).toString().endsWith(QStringLiteral("-> ignored: no simulated box has this MAC")));

  // ReportsSent is read before waiting, so only a report sent after the rename passes the check
  // below.
  const uint16_t sentBefore = Sim().Box(1).ReportsSent();
  for (;;) {  // the next report of box 1 carries the new name; the debug word counts its reports
    const auto datagram = reports.Next();
    ASSERT_TRUE(datagram) << "box 1 sent no report";
    const auto report = ParseStatusReport(datagram->data());
    // Skips unparseable datagrams, reports from box 0 and reports that box 1 sent before the
    // rename.
    if (!report || report->Mac != Sim().Box(1).Mac() || report->Debug1 <= sentBefore) continue;
    EXPECT_EQ(report->Name, QStringLiteral("Balcony"));
    break;
  }
  EXPECT_EQ(Sim().Box(0).Name, QStringLiteral("Stage Left"));  // untouched
}

}  // namespace
}  // namespace boxsim
