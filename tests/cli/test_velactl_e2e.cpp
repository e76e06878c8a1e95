// velactl end to end against the box simulator: list, set (confirmed,
// refused, unconfirmed), backup and restore onto another box, watch.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include "VelaCtlFixture.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/StopRequest.h"
#include "dmx/DeviceClock.h"
#include "platform/Ipv4.h"
#include "tyx/TyxCommands.h"

namespace vela::cli::testing {
namespace {

// Four simulated boxes, one of each kind including an uninitialised one, must each appear once in
// the JSON list. Each is matched by MAC rather than by position, so the output order is not
// assumed.
TEST_F(VelaCtlTest, ListJsonNamesEveryBoxOfEveryKind) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartSim({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 4));
  const TRun run = Run({"list", "--json", "--wait", "1"});
  ASSERT_EQ(run.Rc, kExitOk) << run.Err.toStdString();
  const QJsonArray boxes = QJsonDocument::fromJson(run.Out.toUtf8()).array();
  ASSERT_EQ(boxes.size(), 4) << run.Out.toStdString();
  for (int i = 0; i < 4; ++i) {
    const boxsim::TSimBox& sim = SimBox(i);
    QJsonObject box;
    for (const QJsonValue& v : boxes)
      if (v[QStringLiteral("mac")].toString() == MacText(sim.Mac())) box = v.toObject();
    ASSERT_FALSE(box.isEmpty()) << i;
    EXPECT_EQ(box[QStringLiteral("kind")].toString(), TyxKindText(sim.Kind())) << i;
    EXPECT_EQ(box[QStringLiteral("ip")].toString(), Ipv4Text(sim.Address())) << i;
    EXPECT_EQ(box[QStringLiteral("ports")].toArray().size(), TyxKindPortCount(sim.Kind())) << i;
    // An uninitialised box reports an empty firmware, so its name, status and port keys are not
    // compared.
    if (sim.Uninitialised()) {
      EXPECT_EQ(box[QStringLiteral("firmware")].toString(), QString()) << i;
      continue;
    }
    EXPECT_EQ(box[QStringLiteral("name")].toString(), sim.Name) << i;
    EXPECT_EQ(box[QStringLiteral("firmware")].toString(), FirmVersionText(sim.Version)) << i;
    // A box that needs a reboot for unsaved changes reports "Save Changes" instead of "Alive".
    EXPECT_EQ(box[QStringLiteral("status")].toString(), sim.NeedReboot ? "Save Changes" : "Alive") << i;
    const QJsonObject port = box[QStringLiteral("ports")].toArray().first().toObject();
    // Only the presence of the first port's keys is checked here; their values are left to the set
    // tests.
    for (const char* key : {"mode", "protocol", "subnet", "universe", "timeout", "size"})
      EXPECT_TRUE(port.contains(QLatin1String(key))) << key;
  }
  // The same boxes as CSV: a header and a line per port (one for the box without ports).
  const TRun csv = Run({"list", "--csv", "--wait", "1"});
  // Counting newlines: 1 header, 2 lines for each of the two two-port boxes, 8 for the eight-port
  // box and 1 for the uninitialised box gives 14.
  EXPECT_EQ(csv.Out.count(QLatin1Char('\n')), 1 + 2 + 2 + 8 + 1) << csv.Out.toStdString();
  // Listing only reads: no command reached any simulated box.
  EXPECT_TRUE(Commands.empty());
}

// Fixture for the set tests: each starts from a box with a known Art-Net port, so every later edit
// has a visible old value.
class VelaCtlSetTest : public VelaCtlTest {
 protected:
  // One TYX2-10 whose first port is an Art-Net output, universe 3.
  void StartArtNetBox(int IntervalMs = 200) {
    ASSERT_TRUE(StartSim({E_Tyx2_10}, 1, IntervalMs));
    const TRun run =
        Run({"set", MacOf(0), "port1.mode=DMX Out", "port1.protocol=art-net", "port1.subnet=0", "port1.universe=3"});
    ASSERT_EQ(run.Rc, kExitOk) << run.Err.toStdString();
    ASSERT_EQ(SimBox(0).Ports[0].EProtocol, tyxp_ArtNet);
    ASSERT_EQ(SimBox(0).Ports[0].Universe, 3);
    // Clearing the log makes later counts cover only the test's own commands, not the four-key
    // setup above.
    Commands.clear();
  }
};

// A single-key edit, with the box chosen by name, must send exactly the port setup that the box's
// current port records with the new universe would produce, and must report the change as
// confirmed.
TEST_F(VelaCtlSetTest, AUniverseGoesOutAsTheListsCommandAndTheNextReportConfirmsIt) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  StartArtNetBox();
  // The expected command is built from a copy of every port record with one field changed, because
  // BuildPortSetupCommand takes all the ports, not just the edited one.
  std::vector<TOnePortSetup> records = SimBox(0).Ports;
  records[0].Universe = 5;  // Art-Net universes count from 0, as the list shows them
  const TRun run = Run({"set", SimBox(0).Name, "port1.universe=5"});
  EXPECT_EQ(run.Rc, kExitOk) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral("port1.universe 3 -> 5"))) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral("confirmed"))) << run.Out.toStdString();
  ASSERT_EQ(Commands.size(), 1u);
  EXPECT_EQ(Commands[0], BuildPortSetupCommand(E_Tyx2_10, SimBox(0).Mac(), records).value());

  // A one-based universe: the DMX pool's universe 1 is stored as 0.
  Commands.clear();
  // Protocol, universe and LEDs are changed in one invocation.
  ASSERT_EQ(Run({"set", MacOf(0), "port1.protocol=VelaNet DMX Pool", "port1.universe=1", "leds=off"}).Rc, kExitOk);
  // Universe 1 in the pool's one-based numbering is stored as 0.
  EXPECT_EQ(SimBox(0).Ports[0].Universe, 0);
  EXPECT_EQ(SimBox(0).LedsLevel, 0);
  EXPECT_EQ(CommandCount(TC_PortSetup2), 1);  // protocol and universe in one setup
  EXPECT_EQ(CommandCount(TC_Leds), 1);
}

// Each refused line must exit with kExitRefused and name its reason on stderr, and no case may
// send anything or change the box.
TEST_F(VelaCtlSetTest, RefusedValuesUnknownBoxesAndKeysExitTwoAndSendNothing) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  StartArtNetBox();
  // The message is matched as a substring of stderr, so each case pins the reason without its full
  // wording.
  const struct {
    QStringList Args;
    const char* Message;
  } cases[] = {
      {{"set", MacOf(0), "port1.universe=16"}, "beyond the limit of Art-Net: universe from 0 to 15"},
      {{"set", MacOf(0), "port1.subnet=16"}, "beyond the limit of Art-Net: subnet from 0 to 15"},
      {{"set", MacOf(0), "port1.protocol=VelaNet DMX Pool", "port1.universe=0"}, "universe from 1 to 256"},
      {{"set", MacOf(0), "port1.universe=2", "port1.size=513"}, "size from 0 to 512"},
      {{"set", MacOf(0), "port1.protocol=Internal DMX Controller"}, "cannot be chosen"},
      {{"set", MacOf(0), "port3.universe=1"}, "the box has 2 ports"},
      {{"set", MacOf(0), "port1.colour=red"}, "unknown key"},
      {{"set", MacOf(0), "name=" + QString(32, 'x')}, "at most 31 characters"},
      {{"set", "no such box", "port1.universe=1"}, "no box \"no such box\" was heard"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.Args + QStringList{"--wait", "1"});
    EXPECT_EQ(run.Rc, kExitRefused) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << run.Err.toStdString();
  }
  // The predicate never holds, so this only runs the event loop for 300 ms, letting any late
  // command reach the log before it is checked.
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(Commands.empty());
  // The universe 3 set by StartArtNetBox is unchanged.
  EXPECT_EQ(SimBox(0).Ports[0].Universe, 3);
}

// A box whose reports come more slowly than the timeout leaves the change unconfirmed, which gives
// exit code kExitUnconfirmed.
TEST_F(VelaCtlSetTest, ABoxThatDoesNotConfirmGivesThree) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // Reports every 1.5 s; velactl waits 0.3 s for the confirmation.
  StartArtNetBox(1500);
  const TRun run = Run({"set", MacOf(0), "port1.universe=7", "--timeout", "0.3"});
  EXPECT_EQ(run.Rc, kExitUnconfirmed) << run.Out.toStdString() << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("did not confirm within 0.3 s: port1.universe 3 -> 7")))
      << run.Err.toStdString();
  // Giving up, it sends the same setup once more: the first may have been lost.
  EXPECT_TRUE(WaitUntil([&] { return CommandCount(TC_PortSetup2) == 2; }, 1000)) << CommandCount(TC_PortSetup2);
  ASSERT_EQ(Commands.size(), 2u);
  // The resend is identical to the first command.
  EXPECT_EQ(Commands[1], Commands[0]);
}

// 20 universe edits against a box that drops half the commands it receives,
// or refuses every universe: each ends confirmed (exit 0, the box holds the
// value) or said (exit 3), never 0 with the old value.
struct TLossyCase {
  const char* Name;
  int DropPercent;
  bool RefuseUniverse;
};

// Parameterised fixture: each TLossyCase sets up a differently misbehaving simulator.
class VelaCtlLossy : public VelaCtlTest, public ::testing::WithParamInterface<TLossyCase> {};

TEST_P(VelaCtlLossy, EverySetEndsConfirmedOrSaid) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // The simulator drops this percentage of the commands it receives; with RefuseUniverse it
  // refuses any change to the universe field.
  fConfig.DropCommandsPercent = GetParam().DropPercent;
  if (GetParam().RefuseUniverse) fConfig.RefusedFields = {QStringLiteral("universe")};
  ASSERT_TRUE(StartSim({E_Tyx2_10}, 1, 100));
  int confirmed = 0, said = 0;
  for (int i = 0; i < 20; ++i) {
    const int before = SimBox(0).Ports[0].Universe;
    // Precedence reads this as (1 + i % 2 == before) ? 3 : 1 + i % 2. The stored target alternates
    // between 1 and 2 and becomes 3 when that equals the current value, so every run asks for a
    // change. Example: before 1 at i = 0 gives wanted 3, sent as universe=4.
    const int wanted = 1 + i % 2 == before ? 3 : 1 + i % 2;  // stored universe, shown one higher
    // The log size before the run, so a resend can be checked if the run ends unconfirmed.
    const size_t sent = Commands.size();
    const TRun run = Run({"set", MacOf(0), "port1.mode=DMX Out", "port1.protocol=VelaNet DMX Pool",
                          QStringLiteral("port1.universe=%1").arg(wanted + 1)});
    SCOPED_TRACE(run.Out.toStdString() + run.Err.toStdString());
    // A refused exit would mean velactl rejected its own line; only confirmed or unconfirmed may
    // occur.
    ASSERT_TRUE(run.Rc == kExitOk || run.Rc == kExitUnconfirmed);
    if (run.Rc == kExitOk) {
      ++confirmed;
      // Exit 0 must mean that the box really holds the new value.
      EXPECT_EQ(SimBox(0).Ports[0].Universe, wanted);
      continue;
    }
    ++said;
    // An unconfirmed run sends its setup a second time, so at least two new commands must be
    // logged.
    EXPECT_TRUE(WaitUntil([&] { return Commands.size() >= sent + 2; }, 1000)) << "the setup went out only once";
    if (GetParam().RefuseUniverse) {
      EXPECT_TRUE(run.Err.contains(
          QStringLiteral("did not take port1.universe %1 (still %2)").arg(wanted + 1).arg(before + 1)));
      EXPECT_EQ(SimBox(0).Ports[0].Universe, before);
    }
  }
  if (GetParam().RefuseUniverse) {
    // A box that never takes the universe cannot confirm, so all 20 runs must end unconfirmed.
    EXPECT_EQ(said, 20);
  } else {
    // With half the commands dropped, at least one of the 20 runs must still be confirmed.
    EXPECT_GT(confirmed, 0);
  }
}

// Each instance is named by its case's Name.
INSTANTIATE_TEST_SUITE_P(Boxes, VelaCtlLossy,
                         ::testing::Values(TLossyCase{"DropsHalf", 50, false}, TLossyCase{"RefusesUniverse", 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two eight-port boxes: the first is backed up, then restored onto the second, first as a dry run
// and then for real.
TEST_F(VelaCtlTest, ABackupRestoredOntoAnotherBoxMakesItsSettingsEqual) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartSim({E_Tyx8_10}, 2));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("show.json"));
  const TRun backup = Run({"backup", MacOf(0), "-o", file});
  ASSERT_EQ(backup.Rc, kExitOk) << backup.Err.toStdString();
  // If the ports already matched, equal ports after the restore would prove nothing.
  ASSERT_NE(SimBox(0).Ports, SimBox(1).Ports);

  // A dry run shows the differences and sends nothing.
  const TRun dry = Run({"restore", file, "--to", MacOf(1), "--dry-run"});
  EXPECT_EQ(dry.Rc, kExitOk) << dry.Err.toStdString();
  // The dry run shows the name changing from the target's name to the one in the backup.
  EXPECT_TRUE(dry.Out.contains(QStringLiteral("name \"%1\" -> \"%2\"").arg(SimBox(1).Name, SimBox(0).Name)))
      << dry.Out.toStdString();
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(Commands.empty());

  const TRun restore = Run({"restore", file, "--to", MacOf(1), "--yes"});
  EXPECT_EQ(restore.Rc, kExitOk) << restore.Out.toStdString() << restore.Err.toStdString();
  // All eight ports go out in a single port setup command.
  EXPECT_EQ(CommandCount(TC_PortSetup8), 1);
  const boxsim::TSimBox& a = SimBox(0);
  const boxsim::TSimBox& b = SimBox(1);
  EXPECT_EQ(b.Ports, a.Ports);
  EXPECT_EQ(b.Name, a.Name);
  // LEDs are compared only as on or off, not by level.
  EXPECT_EQ(b.LedsLevel != 0, a.LedsLevel != 0);
  EXPECT_EQ(b.WebDisabled, a.WebDisabled);
  EXPECT_EQ(b.DefaultIp, a.DefaultIp);
  EXPECT_EQ(b.DefaultMask, a.DefaultMask);
  EXPECT_EQ(b.UseDHCP, a.UseDHCP);
  // Nothing is left to restore.
  const TRun again = Run({"restore", file, "--to", MacOf(1), "--dry-run"});
  // A second dry run finds no difference left.
  EXPECT_TRUE(again.Out.contains(QStringLiteral("as in the backup"))) << again.Out.toStdString();
  // --from takes the MAC in every form a box selector does.
  for (const QString& from : {QString(MacOf(0)).replace(':', '-').toLower(), QString(MacOf(0)).remove(':')}) {
    const TRun picked = Run({"restore", file, "--from", from, "--to", MacOf(1), "--dry-run"});
    EXPECT_EQ(picked.Rc, kExitOk) << from.toStdString() << ": " << picked.Err.toStdString();
    EXPECT_TRUE(picked.Out.contains(QStringLiteral("as in the backup"))) << picked.Out.toStdString();
  }
}

// In a restore of a two-box backup where one box's edit is refused, neither box may receive
// anything.
TEST_F(VelaCtlTest, ARestoreWithOneBoxRefusedSendsNothingToTheOthers) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartSim({E_Tyx2_10}, 2));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("show.json"));
  ASSERT_EQ(Run({"backup", MacOf(0), MacOf(1), "-o", file}).Rc, kExitOk);
  // The first box would get a new name, the second a name it cannot store.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
  f.close();
  QJsonArray boxes = root[QStringLiteral("boxes")].toArray();
  ASSERT_EQ(boxes.size(), 2);
  for (int i = 0; i < 2; ++i) {
    QJsonObject b = boxes[i].toObject();
    // Entries are matched by MAC, because the order of boxes in the backup is not assumed.
    const bool first = b[QStringLiteral("mac")].toString() == MacOf(0);
    // The first box gets a name it can store, and the other gets 32 characters, one more than the
    // limit.
    b[QStringLiteral("name")] = first ? QStringLiteral("Renamed") : QString(32, 'x');
    boxes[i] = b;
  }
  root[QStringLiteral("boxes")] = boxes;
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QJsonDocument(root).toJson());
  f.close();
  // Kept so that the first box can be shown not to have been renamed.
  const QString name = SimBox(0).Name;

  // Without --to, the backup's own boxes are the targets.
  const TRun run = Run({"restore", file, "--yes"});
  EXPECT_EQ(run.Rc, kExitRefused) << run.Out.toStdString() << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("at most 31 characters"))) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral("not sent (another box of the backup was refused)")))
      << run.Out.toStdString();
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(Commands.empty());
  EXPECT_EQ(SimBox(0).Name, name);
}

// A session for the list command, started in this process, must create no pool protocol, no
// TyxProtocol object and no periodic timer.
TEST_F(VelaCtlTest, VelactlOpensNoDmxPool) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  const std::optional<TCliOptions> options = ParseCliOptions(QStringList{"list"} + NetArguments(), nullptr);
  ASSERT_TRUE(options);
  QString text;
  // Both streams write into one string, so any text from a failed start reaches the assertion
  // message.
  QTextStream out(&text), err(&text);
  TCliSession session(*options, out, err);
  ASSERT_TRUE(session.Start()) << text.toStdString();
  EXPECT_EQ(session.Boxes().PoolProtocol(), nullptr);
  EXPECT_EQ(session.Boxes().TyxProtocol(), nullptr);
  EXPECT_EQ(session.Boxes().PeriodicTimer(), nullptr);
}

TEST_F(VelaCtlTest, WatchTellsAFoundBoxAndOneThatWentSilent) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartSim({E_Tyx2_10}, 1));
  const QString name = SimBox(0).Name;
  const QString mac = MacOf(0);
  // The device clock runs ahead on demand, so silence need not be waited for.
  double aheadSeconds = 0;
  // The device clock becomes the real time plus aheadSeconds, converted to days.
  SetDeviceClock([&] { return Now() + SecondsToDays(aheadSeconds); });
  QTimer stopSim, stop;
  stopSim.setSingleShot(true);
  // At 800 ms the simulator stops and the clock jumps 11 s ahead, so the box appears silent
  // without waiting in real time.
  QObject::connect(&stopSim, &QTimer::timeout, [&] {
    fSim->Stop();
    aheadSeconds = 11;
  });
  stopSim.start(800);
  // At 3 s RequestStop ends the watch, which must still exit with kExitOk.
  QObject::connect(&stop, &QTimer::timeout, [&] { RequestStop(); });
  stop.start(3000);
  const TRun run = Run({"watch"});
  // An empty function is set after the run, so the shifted clock does not carry over into later
  // tests.
  SetDeviceClock({});
  EXPECT_EQ(run.Rc, kExitOk);
  // The found and silent lines each carry the kind, the quoted name and the MAC.
  EXPECT_TRUE(run.Out.contains(QStringLiteral(" found TYX2-10 \"%1\" %2").arg(name, mac))) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral(" silent TYX2-10 \"%1\" %2").arg(name, mac))) << run.Out.toStdString();
}

}  // namespace
}  // namespace vela::cli::testing
