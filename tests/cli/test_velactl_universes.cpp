// velactl universes and levels against a simulated box and senders of
// Art-Net and sACN in this process (unicast to 127.0.0.1, their datagrams
// built by the test's own encoders): the sources, status and ports of each
// universe, and the exact levels sent.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "VelaCtlFixture.h"
#include "cli/CliOptions.h"
#include "common/EtherTestSenders.h"

namespace vela::cli::testing {
namespace {

using vela::testing::ArtDmxDatagram;
using vela::testing::SacnDatagram;
using vela::testing::TEtherSender;

// Fixture with three senders on different loopback addresses and free UDP ports for Art-Net, sACN
// and the pool, which velactl is told to listen on.
class VelaCtlUniversesTest : public VelaCtlTest {
 protected:
  void SetUp() override {
    VelaCtlTest::SetUp();
    fArtNetPort = FreeUdpPort();
    fSacnPort = FreeUdpPort();
    // PoolPort is part of the simulator config, so it has to be chosen before any test calls
    // StartSim.
    fConfig.PoolPort = FreeUdpPort();
  }
  // A TYX2-10 whose port 1 puts out Art-Net 0:1:3 and port 2 sACN universe 58.
  void StartBox() {
    ASSERT_TRUE(StartSim({E_Tyx2_10}, 1, 200));
    const TRun run = Run({"set", MacOf(0), "port1.mode=DMX Out", "port1.protocol=art-net", "port1.subnet=1",
                          "port1.universe=3", "port2.mode=DMX Out", "port2.protocol=16", "port2.universe=58"});
    ASSERT_EQ(run.Rc, kExitOk) << run.Err.toStdString() << run.Out.toStdString();
    Commands.clear();
  }
  // Runs velactl while the senders send every 40 ms.
  TRun RunWhileSending(const QStringList& Arguments, bool SecondSacnSource = false) {
    QTimer timer;
    timer.setInterval(40);
    // Each tick sends one sACN packet from Desk on universe 58 at priority 100, one from Backup if
    // asked, and one ArtDmx packet for port address 0x13.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      fDesk.SendTo(SacnDatagram('D', "Desk", 100, fSequence, 58, fSacnLevels), "127.0.0.1", fSacnPort);
      if (SecondSacnSource)
        fBackup.SendTo(SacnDatagram('B', "Backup", 100, fSequence, 58, {1}), "127.0.0.1", fSacnPort);
      // fSequence % 255 + 1 keeps the Art-Net sequence between 1 and 255, never 0.
      fNode.SendTo(ArtDmxDatagram(fSequence % 255 + 1, 0x13, fArtLevels), "127.0.0.1", fArtNetPort);
      ++fSequence;
    });
    // The timer fires only while Run spins the event loop, and it is destroyed on return, which
    // stops the sending.
    timer.start();
    // The test's ports are passed on, so velactl listens where the senders send.
    return Run(Arguments + QStringList{"--artnet-port", QString::number(fArtNetPort), "--sacn-port",
                                       QString::number(fSacnPort), "--pool-port", QString::number(fConfig.PoolPort)});
  }
  // Finds a universe by its address text; an empty object means that it was not listed.
  static QJsonObject Universe(const QJsonArray& All, const QString& Address) {
    for (const QJsonValue& v : All)
      if (v[QStringLiteral("address")].toString() == Address) return v.toObject();
    return {};
  }

  uint16_t fArtNetPort = 0;
  uint16_t fSacnPort = 0;
  TEtherSender fDesk{"127.0.0.2"};
  TEtherSender fBackup{"127.0.0.3"};
  TEtherSender fNode{"127.0.0.4"};
  int fSequence = 0;
  std::vector<uint8_t> fSacnLevels = {255, 128, 0, 7};
  std::vector<uint8_t> fArtLevels = {3, 1, 4, 1, 5, 9};
};

// --universe sacn:7 names a universe nobody sends to, so it must be listed with the status "no
// data".
TEST_F(VelaCtlUniversesTest, UniversesJsonGivesTheSourcesStatusAndPortsOfEachUniverse) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  StartBox();
  TRun run = RunWhileSending({"universes", "--json", "--seconds", "1.5", "--universe", "sacn:7"});
  ASSERT_EQ(run.Rc, kExitOk) << run.Err.toStdString();
  const QJsonArray all = QJsonDocument::fromJson(run.Out.toUtf8()).array();
  const QJsonObject sacn = Universe(all, QStringLiteral("sacn:58"));
  ASSERT_FALSE(sacn.isEmpty()) << run.Out.toStdString();
  EXPECT_EQ(sacn[QStringLiteral("protocol")].toString(), QStringLiteral("sacn"));
  EXPECT_EQ(sacn[QStringLiteral("universe")].toInt(), 58);
  EXPECT_TRUE(sacn[QStringLiteral("group")].isNull());
  EXPECT_EQ(sacn[QStringLiteral("status")].toString(), QStringLiteral("live"));
  const QJsonArray sources = sacn[QStringLiteral("sources")].toArray();
  ASSERT_EQ(sources.size(), 1);
  EXPECT_EQ(sources[0][QStringLiteral("ip")].toString(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(sources[0][QStringLiteral("name")].toString(), QStringLiteral("Desk"));
  EXPECT_EQ(sources[0][QStringLiteral("priority")].toInt(), 100);
  // Packets go out every 40 ms, about 25 per second; more than 5 leaves room for slow scheduling.
  EXPECT_GT(sources[0][QStringLiteral("rate")].toDouble(), 5.0);
  const QJsonArray ports = sacn[QStringLiteral("ports")].toArray();
  ASSERT_EQ(ports.size(), 1);
  EXPECT_EQ(ports[0][QStringLiteral("box")].toString(), SimBox(0).Name);
  EXPECT_EQ(ports[0][QStringLiteral("mac")].toString(), MacOf(0));
  EXPECT_EQ(ports[0][QStringLiteral("port")].toInt(), 2);
  EXPECT_EQ(ports[0][QStringLiteral("mode")].toString(), QStringLiteral("DMX Out"));

  // Sub-net 1 and universe 3 combine into port address 0x13, which is listed as artnet:19.
  const QJsonObject artNet = Universe(all, QStringLiteral("artnet:19"));
  EXPECT_EQ(artNet[QStringLiteral("status")].toString(), QStringLiteral("live"));
  EXPECT_EQ(artNet[QStringLiteral("universe")].toInt(), 0x13);
  // Art-Net sources have no priority, so it is null in the JSON.
  EXPECT_TRUE(artNet[QStringLiteral("sources")][0][QStringLiteral("priority")].isNull());
  EXPECT_EQ(artNet[QStringLiteral("ports")][0][QStringLiteral("port")].toInt(), 1);
  // Named with --universe: listed, joined, nothing heard.
  EXPECT_EQ(Universe(all, QStringLiteral("sacn:7"))[QStringLiteral("status")].toString(), QStringLiteral("no data"));

  // A second source at the same priority.
  run = RunWhileSending({"universes", "--json", "--seconds", "1"}, true);
  const QJsonObject two = Universe(QJsonDocument::fromJson(run.Out.toUtf8()).array(), QStringLiteral("sacn:58"));
  EXPECT_EQ(two[QStringLiteral("status")].toString(), QStringLiteral("two sources")) << run.Out.toStdString();
  EXPECT_EQ(two[QStringLiteral("sources")].toArray().size(), 2);
  EXPECT_TRUE(Commands.empty()) << "nothing is sent to the box";
}

TEST_F(VelaCtlUniversesTest, LevelsGivesTheExactLevelsSentOrSaysNothingCame) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // No set is run here: levels reads what the senders send, whatever the box's ports are set to.
  ASSERT_TRUE(StartSim({E_Tyx2_10}, 1, 200));
  for (const auto& [address, sent] :
       {std::pair<QString, std::vector<uint8_t>>{"sacn:58", fSacnLevels}, {"artnet:19", fArtLevels}}) {
    SCOPED_TRACE(address.toStdString());
    const TRun run = RunWhileSending({"levels", address, "--json", "--seconds", "3"});
    ASSERT_EQ(run.Rc, kExitOk) << run.Err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    EXPECT_EQ(result[QStringLiteral("address")].toString(), address);
    const QJsonArray levels = result[QStringLiteral("levels")].toArray();
    // A full frame of 512 channels is always given, and channels past the sent data read 0.
    ASSERT_EQ(levels.size(), 512);
    for (int i = 0; i < 512; ++i)
      EXPECT_EQ(levels[i].toInt(), i < int(sent.size()) ? sent[size_t(i)] : 0) << "channel " << i + 1;
    EXPECT_EQ(result[QStringLiteral("sources")].toArray().size(), 1);
  }
  const TRun text = RunWhileSending({"levels", "sacn:58", "--seconds", "3"});
  EXPECT_EQ(text.Rc, kExitOk);
  // The text row for channel 1 shows the four sACN levels and then a 0 for channel 5.
  EXPECT_TRUE(text.Out.contains(QStringLiteral("  1: 255 128   0   7   0"))) << text.Out.toStdString();

  // Nobody sends on universe 59, so after 0.5 s the run exits with kExitUnconfirmed.
  const TRun silent = RunWhileSending({"levels", "sacn:59", "--seconds", "0.5"});
  EXPECT_EQ(silent.Rc, kExitUnconfirmed);
  EXPECT_TRUE(silent.Err.contains(QStringLiteral("nothing heard on sacn:59"))) << silent.Err.toStdString();
  // Three malformed addresses: sACN universe 0, a protocol without a number, and an unknown
  // protocol.
  for (const char* bad : {"sacn:0", "artnet", "dmx:1"}) {
    const TRun refused = Run({"levels", bad});
    EXPECT_EQ(refused.Rc, kExitRefused) << bad;
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("cannot read the universe address"))) << bad;
  }
}

}  // namespace
}  // namespace vela::cli::testing
