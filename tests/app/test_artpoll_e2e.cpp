// "Tools" -> "Poll Art-Net nodes" on the loopback interface: the program sends
// no ArtPoll of its own accord; when the operator polls, one ArtPoll goes to
// 127.255.255.255 on the Art-Net port, a node of this test (its own socket on
// 127.0.0.9, its own encoder) replies, and its name shows on its Art-Net
// source in the universe overview, in the status bar and in the log.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QUdpSocket>
#include <memory>

#include "SimulatedNetwork.h"
#include "app/ArtPollFeature.h"
#include "app/EtherFeature.h"
#include "app/LogDock.h"
#include "common/EtherTestSenders.h"
#include "common/WidgetInput.h"

namespace vela::testing {
namespace {

constexpr uint32_t kNodeIp = (127u << 24) | 9;  // 127.0.0.9

class ArtPoll : public SimulatedNetwork {
 protected:
  void SetUp() override {
    SimulatedNetwork::SetUp();
    // The node listens where a poll on loopback goes from before the window starts.
    OnOptions = [this](TMainWindowOptions& Options) {
      Options.WatchDmx = true;
      fPolls = std::make_unique<QUdpSocket>();
      ASSERT_TRUE(fPolls->bind(QHostAddress(QStringLiteral("127.255.255.255")), Options.ArtNetPort,
                               QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
          << fPolls->errorString().toStdString();
    };
  }

  TUniverseSourceView SourceOf(uint16_t PortAddress) {
    TPortUniverse universe;
    universe.Kind = TPortUniverseKind::ArtNet;
    universe.Universe = PortAddress;
    const TUniverseView view = Window().Feature<TEtherFeature>()->Overview().View(universe);
    return view.Sources.empty() ? TUniverseSourceView{} : view.Sources.front();
  }

  std::unique_ptr<QUdpSocket> fPolls;
};

TEST_F(ArtPoll, NoPollWithoutTheOperatorThenTheRepliesNameTheNodesSources) {
  StartWindowOnly(false);
  ASSERT_TRUE(fPolls);
  TArtPollFeature* feature = Window().Feature<TArtPollFeature>();
  ASSERT_NE(feature, nullptr);
  const uint16_t artNetPort = Window().Options().ArtNetPort;
  TEtherSender node("127.0.0.9");
  int sequence = 0;
  const auto sendDmx = [&] { node.SendTo(ArtDmxDatagram(++sequence, 0x13, {9, 9}), "127.0.0.1", artNetPort); };

  // The window runs, a node sends data: nothing asks for the nodes.
  sendDmx();
  ASSERT_TRUE(WaitUntil([&] { return SourceOf(0x13).Ip == kNodeIp; }, 3000));
  QTest::qWait(1000);
  EXPECT_FALSE(fPolls->hasPendingDatagrams());
  EXPECT_EQ(SourceOf(0x13).Name, QString());

  ASSERT_TRUE(test::ChooseFromMenuBar(Window().MainMenu1, Window().MenuTools(), feature->PollAction()));
  ASSERT_TRUE(WaitUntil([&] { return fPolls->hasPendingDatagrams(); }, 3000));
  QByteArray poll(64, '\0');
  QHostAddress from;
  poll.resize(fPolls->readDatagram(poll.data(), poll.size(), &from));
  QByteArray expected("Art-Net\0", 8);  // identifier
  expected.append("\x00\x20", 2);       // OpCode 0x2000, low byte first
  expected.append("\x00\x0E", 2);       // protocol version 14
  expected.append('\0');                // flags: reply to this poll only
  expected.append('\0');                // diagnostics priority
  EXPECT_EQ(poll.toHex(' '), expected.toHex(' '));
  EXPECT_EQ(from, QHostAddress(QStringLiteral("127.0.0.1")));
  EXPECT_FALSE(feature->PollAction()->isEnabled());
  EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Polling Art-Net nodes on lo\u2026"))
      << Window().statusBar()->currentMessage().toStdString();

  // The node replies to the poller's address on the Art-Net port.
  node.SendTo(ArtPollReplyDatagram(kNodeIp, "Fake Node", "Fake Node of the test"), "127.0.0.1", artNetPort);
  EXPECT_TRUE(WaitUntil([&] { return SourceOf(0x13).Name == "Fake Node"; }, 3000)) << SourceOf(0x13).Name.toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Window().statusBar()->currentMessage() == "Art-Net poll: 1 node replied"; }, 5000))
      << Window().statusBar()->currentMessage().toStdString();
  const QString logged = QStringLiteral("Art-Net poll on 127.255.255.255: 1 node replied (Fake Node at 127.0.0.9)");
  EXPECT_TRUE(Window().LogDock1->Lines().last().endsWith(logged)) << Window().LogDock1->Lines().last().toStdString();
  EXPECT_TRUE(feature->PollAction()->isEnabled());
  EXPECT_EQ(feature->Poller().Nodes().size(), 1u);
  // One poll, not a stream of them.
  QTest::qWait(500);
  EXPECT_FALSE(fPolls->hasPendingDatagrams());
}

}  // namespace
}  // namespace vela::testing
