// velactl's list shows each box with the texts the Device Browser's list
// shows: both run against the same simulated boxes and are compared cell by cell.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "SimulatedNetwork.h"
#include "cli/VelaCtl.h"

namespace vela::testing {
namespace {

TEmac MacFromText(QString Text) {
  TEmac mac{};
  const QByteArray bytes = QByteArray::fromHex(Text.remove(':').toLatin1());
  std::copy(bytes.begin(), bytes.end(), mac.begin());
  return mac;
}

class VelaCtlListTest : public SimulatedNetwork {};

TEST_F(VelaCtlListTest, EveryTextIsTheOneTheBoxListShows) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // Enough boxes of every kind that the ports meet many modes and protocols.
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 8));
  ASSERT_TRUE(WaitForRows(8));
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const QStringList args = {"list",
                            "--json",
                            "--wait",
                            "1",
                            "--interface",
                            "127.0.0.1",
                            "--status-port",
                            QString::number(fConfig.StatusPort),
                            "--announce-port",
                            QString::number(fConfig.AnnouncePort)};
  ASSERT_EQ(cli::RunVelaCtl(args, outStream, errStream), 0) << err.toStdString();
  const QJsonArray boxes = QJsonDocument::fromJson(out.toUtf8()).array();
  ASSERT_EQ(boxes.size(), 8);
  int portsCompared = 0;
  for (const QJsonValue& value : boxes) {
    const QJsonObject box = value.toObject();
    const int sim = Sim().FindBox(MacFromText(box[QStringLiteral("mac")].toString()));
    ASSERT_GE(sim, 0);
    const QModelIndex row = RowOfBox(sim);
    ASSERT_TRUE(row.isValid());
    const bool full = !Sim().Box(sim).Uninitialised();
    EXPECT_EQ(box[QStringLiteral("name")].toString(), Cell(row, "Name"));
    EXPECT_EQ(box[QStringLiteral("mac")].toString(), Cell(row, full ? "MAC" : "Mac"));
    EXPECT_EQ(box[QStringLiteral("ip")].toString(), Cell(row, full ? "IP" : "Ip"));
    if (!full) continue;
    EXPECT_EQ(box[QStringLiteral("firmware")].toString(), Cell(row, "Firmware"));
    EXPECT_EQ(box[QStringLiteral("status")].toString(), Cell(row, "Status"));
    const QJsonArray ports = box[QStringLiteral("ports")].toArray();
    for (int p = 0; p < ports.size(); ++p) {
      const QJsonObject port = ports[p].toObject();
      const QString prefix = QString::number(p + 1) + ':';
      const QString at = box[QStringLiteral("name")].toString() + ' ' + prefix;
      EXPECT_EQ(port[QStringLiteral("mode")].toString(), Cell(row, prefix + "Mode")) << at.toStdString();
      EXPECT_EQ(port[QStringLiteral("protocol")].toString(), Cell(row, prefix + "Protocol").trimmed())
          << at.toStdString();
      EXPECT_EQ(port[QStringLiteral("timeout")].toString(), Cell(row, prefix + "Timeout")) << at.toStdString();
      // The universe column, or the start channel where an AVAB output counts channels.
      const QString universe =
          CellOf(row, prefix + "Universe").isValid() ? Cell(row, prefix + "Universe") : Cell(row, prefix + "Offset");
      EXPECT_EQ(port[QStringLiteral("universe")].toString(), universe) << at.toStdString();
      // The subnet column has the protocol's caption; the port has at most one of them.
      QString subnet;
      for (const char* caption : {"Group", "SubNet", "VC", "Net#", "Slot/512"})
        if (CellOf(row, prefix + caption).isValid()) subnet = Cell(row, prefix + caption);
      EXPECT_EQ(port[QStringLiteral("subnet")].toString(), subnet) << at.toStdString();
      ++portsCompared;
    }
  }
  EXPECT_GT(portsCompared, 10);
}

}  // namespace
}  // namespace vela::testing
