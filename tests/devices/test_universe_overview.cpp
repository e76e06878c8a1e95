// The universes of the boxes' ports and of what the receivers hear, as one
// list: which universe each port names, how addresses are read, and the
// status, sources and ports of each universe. The receivers are fed their
// datagrams directly (no sockets).
#include <gtest/gtest.h>

#include <QHostAddress>

#include "common/DeviceTestSupport.h"
#include "common/EtherTestSenders.h"
#include "devices/UniverseList.h"
#include "devices/UniverseOverview.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/SacnProtocol.h"
#include "tyx/TyxBoxes.h"

namespace vela {
namespace {

using testing::ArtDmxDatagram;
using testing::PortRec;
using testing::PortsReport;
using testing::SacnDatagram;
using testing::TFreeAtEnd;

// Only the last byte varies, so each box made with a different Mac value gets its own MAC.
TEmac MacOf(uint8_t Last) { return {0x02, 0x56, 0x4C, 0x00, 0x00, Last}; }

// The span points into the QByteArray's own storage. At each call site below, the datagram is a
// temporary that lives only until the end of the full expression, so the receiver has to be done
// with the bytes when HandleDatagram returns.
std::span<const uint8_t> Bytes(const QByteArray& Datagram) {
  return {reinterpret_cast<const uint8_t*>(Datagram.constData()), static_cast<size_t>(Datagram.size())};
}

// The address comes back as the host-order number that QHostAddress::toIPv4Address gives, and it
// is compared with the Ip fields of the sources.
uint32_t Ip(const char* Text) { return QHostAddress(QString::fromLatin1(Text)).toIPv4Address(); }

// Each test starts with a fresh box list that is freed in TearDown, so boxes added by one test
// never show up in another.
class UniverseOverviewTest : public ::testing::Test {
 protected:
  void SetUp() override { fBoxes = TTyxBoxes::Create(false); }
  void TearDown() override { FreeObj(fBoxes); }

  // Creates or finds a box by its MAC, with an address that grows with Mac, then feeds it a status
  // report. Its ports take their setups from that report alone, with no network traffic.
  TTyxBox* AddBox(uint8_t Mac, const QString& Name, std::vector<TOnePortSetup> Ports) {
    TCustomTyxBox* any = fBoxes->FindOrCreateBox(E_Tyx8_10, Name, true, MacOf(Mac), 0x7F00000A + Mac);
    auto* box = static_cast<TTyxBox*>(any);
    box->TakeStatusReport(PortsReport(*box, std::move(Ports)));
    return box;
  }

  TTyxBoxes* fBoxes = nullptr;
};

// Port indexes count from zero here, but the overview's texts count them from one, as in "Stage
// Left port 1".
TEST_F(UniverseOverviewTest, EachPortNamesItsUniverseAsItsProtocolCountsIt) {
  TTyxBox* box = AddBox(1, QStringLiteral("Rack"),
                        {PortRec(P_Dmx_Out, tyxp_ArtNet, 10, 7), PortRec(P_Dmx_In, tyxp_VelaPool, 3, 9),
                         PortRec(P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57), PortRec(P_Dmx_Out, tyxp_ACNLite, 0, 4),
                         PortRec(P_Dmx_Out, tyxp_ShowNet, 2, 5), PortRec(P_Disabled, tyxp_none),
                         PortRec(P_Dmx_Out, tyxp_AvabIpx, 1, 9, true)});
  // The cases cover each protocol's way of counting. Art-Net joins Sub-Net and Universe into one
  // number, pool keeps the group, and sACN shifts to counting from one. Disabled and offset-mode
  // ports give no universe at all.
  const struct {
    int Port;
    const char* Address;  // empty: the port names no universe
    const char* Protocol;
  } cases[] = {
      {0, "artnet:167", "artnet"},  // Sub-Net 10 × 16 + Universe 7
      {1, "pool:3:10", "pool"},     // the group, and the universe from one as the list shows it
      {2, "sacn:58", "sacn"},       // from one as the list shows it
      {3, "E1.31-Draft sACN:0:5", "E1.31-Draft sACN"},
      {4, "ShowNet:2:6", "ShowNet"},
      {5, "", ""},  // disabled
      {6, "", ""},  // offset mode: a start channel, no universe
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Port);
    const std::optional<TPortUniverse> u = PortUniverseOf(*box, c.Port);
    // An empty Address means no universe is expected. Checking has_value first stops the loop from
    // reading fields of an empty optional.
    ASSERT_EQ(u.has_value(), *c.Address != 0);
    if (!u) continue;
    EXPECT_EQ(u->Address(), QString::fromLatin1(c.Address));
    EXPECT_EQ(u->ProtocolKey(), QString::fromLatin1(c.Protocol));
  }
  // The draft sACN port still gets an address, but it carries a reason, which the overview later
  // shows as "not monitored (draft form)".
  EXPECT_EQ(PortUniverseOf(*box, 3)->Why, QStringLiteral("draft form"));
}

// Protocol names are read without regard to case and written back in lower case. Each protocol has
// its own range: Art-Net 0 to 32767, sACN 1 to 63999, pool group below 256 with a universe above
// 0. A missing field or a non-number is refused.
TEST(UniverseAddress, IsReadBackOrRefused) {
  const struct {
    const char* Text;
    const char* Read;  // empty: refused
  } cases[] = {
      {"artnet:19", "artnet:19"},
      {"ARTNET:0", "artnet:0"},
      {"artnet:32767", "artnet:32767"},
      {"artnet:32768", ""},
      {"sacn:1", "sacn:1"},
      {"sacn:63999", "sacn:63999"},
      {"sacn:0", ""},
      {"sacn:64000", ""},
      {"pool:3:10", "pool:3:10"},
      {"pool:0:0", ""},
      {"pool:256:1", ""},
      {"pool:3", ""},
      {"sacn:x", ""},
      {"dmx:1", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::optional<TPortUniverse> u = ParseUniverseAddress(QString::fromLatin1(c.Text));
    EXPECT_EQ(u ? u->Address() : QString(), QString::fromLatin1(c.Read)) << c.Text;
  }
}

// Stage Left's Art-Net port at Sub-Net 1, Universe 3 names artnet:19, which is 1 × 16 + 3 = 0x13.
// Its sACN port 57 is shown from one as 58, and Stage Right's input shares that universe.
TEST_F(UniverseOverviewTest, ListsThePortsUniversesAndWhatIsHeardWithStatusSourcesAndPorts) {
  AddBox(1, QStringLiteral("Stage Left"),
         {PortRec(P_Dmx_Out, tyxp_ArtNet, 1, 3), PortRec(P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57),
          PortRec(P_Dmx_Out, tyxp_ACNLite, 0, 4)});
  AddBox(2, QStringLiteral("Stage Right"), {PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 0, 57)});
  TFreeAtEnd artNet(TArtNetProtocol::Create());
  TFreeAtEnd sacn(TSacnProtocol::Create());
  TUniverseOverview overview;
  overview.SetBoxes(fBoxes);
  overview.SetArtNet(artNet.Ptr);
  overview.SetSacn(sacn.Ptr);
  overview.AddWatched(*ParseUniverseAddress(QStringLiteral("sacn:7")));
  // Only the universes the ports use or that are watched are listened for. The Art-Net receiver
  // gets 0x13, and the sACN receiver gets 58 from the ports plus the watched 7. The draft port
  // adds nothing.
  overview.ListenForUsedUniverses();
  EXPECT_EQ(artNet->WatchedUniverses(), (std::set<uint16_t>{0x13}));
  EXPECT_EQ(sacn->WatchedUniverses(), (std::set<uint16_t>{7, 58}));

  sacn->HandleDatagram(Bytes(SacnDatagram('A', "Desk", 100, 1, 58, {10, 20, 30})), Ip("127.0.0.2"));
  sacn->HandleDatagram(Bytes(SacnDatagram('B', "Backup", 100, 1, 58, {40, 5})), Ip("127.0.0.3"));
  artNet->HandleDatagram(Bytes(ArtDmxDatagram(1, 0x13, {1, 2})), Ip("127.0.0.4"));
  // Art-Net 0x44 is 68. No port names it and no one watches it, yet the row below shows it as
  // heard.
  artNet->HandleDatagram(Bytes(ArtDmxDatagram(1, 0x44, {9, 9})), Ip("127.0.0.4"));  // heard, used by no port

  // Rows come Art-Net first, then sACN in rising order, then the draft universe. A watched
  // universe with no traffic reads "no data", and two senders on one universe read "two sources".
  const std::vector<TUniverseView> views = overview.Universes();
  QStringList rows;
  for (const TUniverseView& v : views)
    rows
        << QStringLiteral("%1 %2 [%3] %4").arg(v.Universe.Address(), v.Status).arg(v.Sources.size()).arg(v.PortsText());
  EXPECT_EQ(rows, (QStringList{"artnet:19 live [1] Stage Left port 1", "artnet:68 live [1] ", "sacn:7 no data [0] ",
                               "sacn:58 two sources [2] Stage Left port 2, Stage Right port 1",
                               "E1.31-Draft sACN:0:5 not monitored (draft form) [0] Stage Left port 3"}));
  const TUniverseView two = overview.View(*ParseUniverseAddress(QStringLiteral("sacn:58")));
  ASSERT_EQ(two.Sources.size(), 2u);
  EXPECT_EQ(two.Sources[0].Name, QStringLiteral("Desk"));
  EXPECT_EQ(two.Sources[0].Priority, 100);
  EXPECT_EQ(two.Sources[1].Ip, Ip("127.0.0.3"));
  // Equal priorities merge highest-takes-precedence.
  EXPECT_EQ(std::vector<int>(two.Levels.begin(), two.Levels.begin() + 4), (std::vector<int>{40, 20, 30, 0}));
  // The ports are in the order of PortsText: Stage Left's output takes the universe's data, and
  // Stage Right's input does not.
  EXPECT_TRUE(two.Ports[0].TakesData);
  EXPECT_FALSE(two.Ports[1].TakesData);
  // An Art-Net source carries no priority, so the field stays empty instead of zero.
  EXPECT_FALSE(overview.View(*ParseUniverseAddress(QStringLiteral("artnet:19"))).Sources[0].Priority.has_value());
  // A universe nobody uses nor sends is still answered for.
  EXPECT_EQ(overview.View(*ParseUniverseAddress(QStringLiteral("sacn:99"))).Status, QStringLiteral("no data"));
}

// The Universes view's rows: a row per universe with its columns' texts; a
// watched universe says so and goes when let go, unless a port uses it.
TEST_F(UniverseOverviewTest, TheListsRowsFollowTheOverviewAndAUniverseLetGoIsNoLongerListenedFor) {
  AddBox(1, QStringLiteral("Stage Left"),
         {PortRec(P_Dmx_Out, tyxp_ArtNet, 1, 3), PortRec(P_Dmx_Out, tyxp_ACNLite, 0, 4)});
  TFreeAtEnd artNet(TArtNetProtocol::Create());
  TFreeAtEnd sacn(TSacnProtocol::Create());
  TUniverseOverview overview;
  overview.SetBoxes(fBoxes);
  overview.SetArtNet(artNet.Ptr);
  overview.SetSacn(sacn.Ptr);
  // The same address values are used to watch, to look up rows and to let go. Rows are therefore
  // matched by address, not by text.
  const TPortUniverse artNet19 = *ParseUniverseAddress(QStringLiteral("artnet:19"));
  const TPortUniverse sacn7 = *ParseUniverseAddress(QStringLiteral("sacn:7"));
  overview.AddWatched(sacn7);
  overview.AddWatched(artNet19);  // a port uses it too
  overview.ListenForUsedUniverses();
  // The sACN 58 datagram makes a heard universe with no port and no watch. It gets a row with a
  // source but an empty Ports column.
  sacn->HandleDatagram(Bytes(SacnDatagram('A', "Desk", 100, 1, 58, {10})), Ip("127.0.0.2"));

  // The list reads everything from the overview it is given, so SetOverview has to come before any
  // row is asked for.
  TFreeAtEnd list(SNew<TUniverseList>());
  list->SetOverview(&overview);
  const auto rows = [&] {
    QStringList out;
    for (int i = 0; i < list->RowCount(); ++i) {
      QStringList cells;
      // The Packets/s column is left out of the checked cells, as its text depends on timing.
      // ColumnTitles below still lists it.
      for (uint32_t id : {TUR_Protocol, TUR_Universe, TUR_PortSetting, TUR_Status, TUR_Sources, TUR_Ports})
        cells << list->RowAt(i)->FF(FK_Special, id);
      out << cells.join(QStringLiteral(" | "));
    }
    return out;
  };
  // Port Setting shows Art-Net as net:Sub-Net:Universe (0:1:3) where the Universe column shows 19.
  // The Ports column starts with "watched" for a watched universe.
  EXPECT_EQ(rows(), (QStringList{
                        "Art-Net | 19 | 0:1:3 | no data |  | watched; Stage Left port 1",
                        "sACN | 7 | 7 | no data |  | watched",
                        "sACN | 58 | 58 | live | Desk (127.0.0.2, priority 100) | ",
                        "E1.31-Draft sACN | 0:5 | 0:5 | not monitored (draft form) |  | Stage Left port 2",
                    }));
  EXPECT_EQ(list->RowAt(0)->ColumnTitles(),
            (std::vector<QString>{"Protocol", "Universe", "Port Setting", "Status", "Sources", "Packets/s", "Ports"}));

  // Let go: the receiver stops listening for sACN 7 and its row goes; Art-Net
  // 19 stays listened for and listed, as its port uses it.
  ASSERT_NE(list->RowOf(sacn7), nullptr);
  // The universe goes from the receiver's watch set only when no port still uses it. After both
  // removals sACN listens for nothing, and Art-Net keeps 0x13 for Stage Left port 1.
  overview.RemoveWatched(sacn7);
  overview.RemoveWatched(artNet19);
  EXPECT_FALSE(overview.IsWatched(sacn7));
  EXPECT_TRUE(sacn->WatchedUniverses().empty());
  EXPECT_EQ(artNet->WatchedUniverses(), (std::set<uint16_t>{0x13}));
  // The list does not follow the overview on its own. Refresh rebuilds the rows, and only after it
  // does the sACN 7 row disappear and the count fall to three.
  list->Refresh();
  EXPECT_EQ(list->RowOf(sacn7), nullptr);
  ASSERT_EQ(list->RowCount(), 3);
  EXPECT_EQ(list->RowOf(artNet19)->FF(FK_Special, TUR_Ports), QStringLiteral("Stage Left port 1"));
}

}  // namespace
}  // namespace vela
