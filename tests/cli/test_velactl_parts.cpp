// velactl's parts without a network: the command line, finding a box by what
// an operand names, and reading a backup (named fields over the record).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "cli/BoxBackup.h"
#include "cli/BoxEdit.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "tyx/TyxReports.h"

namespace vela::cli {
namespace {

// Each line is parsed on its own, and an error is matched only by its start, so any detail after
// the reason is free to change.
TEST(CliOptionsTest, LinesThatCannotRunAreRefusedWithTheReason) {
  const struct {
    QStringList Args;
    const char* Error;  // null: accepted
  } cases[] = {
      {{"list"}, nullptr},
      {{"list", "--json", "--wait=0.5", "--interface", "lo"}, nullptr},
      {{"set", "Rack", "port1.universe=3", "--timeout", "2"}, nullptr},
      {{"restore", "f.json", "--to", "Rack", "--dry-run"}, nullptr},
      {{"set-ip", "Rack", "--ip", "10.0.0.5", "--mask", "255.0.0.0", "--dhcp", "3"}, nullptr},
      {{}, "no command given"},
      {{"lst"}, "unknown command \"lst\""},
      {{"list", "--colour"}, "unknown option --colour"},
      {{"list", "extra"}, "wrong number of operands for \"list\""},
      {{"set", "Rack"}, "wrong number of operands for \"set\""},
      {{"list", "--json", "--csv"}, "--json and --csv exclude each other"},
      {{"list", "--wait"}, "--wait needs a value"},
      {{"list", "--wait", "soon"}, "--wait needs a number of seconds"},
      {{"list", "--interface"}, "--interface needs an IPv4 address or an interface name"},
      {{"identify", "Rack", "--yes"}, "--yes does not go with \"identify\""},
      {{"backup", "Rack"}, "backup needs -o FILE"},
      {{"set-ip", "Rack", "--ip", "10.0.0.5"}, "set-ip needs --ip ADDRESS and --mask MASK"},
      {{"set-ip", "Rack", "--ip", "10.0.0.5", "--mask", "255.0.0.0", "--dhcp", "10"}, "--dhcp needs 0"},
      {{"restore", "f", "--yes", "--dry-run"}, "--dry-run and --yes exclude each other"},
      {{"list", "--status-port", "70000"}, "--status-port needs a UDP port number"},
  };
  for (const auto& c : cases) {
    QString error;
    const std::optional<TCliOptions> o = ParseCliOptions(c.Args, &error);
    // A parse must succeed exactly when its case expects no error.
    EXPECT_EQ(o.has_value(), c.Error == nullptr) << c.Args.join(' ').toStdString() << ": " << error.toStdString();
    if (c.Error) {
      EXPECT_TRUE(error.startsWith(QLatin1String(c.Error))) << error.toStdString();
    }
  }
  // The --interface=VALUE form and a fractional --wait are both stored as given.
  const TCliOptions o = *ParseCliOptions({"list", "--interface=127.0.0.1", "--wait", "0.5"}, nullptr);
  EXPECT_EQ(o.Net.Interface, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(o.WaitSeconds, 0.5);
}

// SetIpSettings is checked on a TBoxEdit over a box created from a status report.
TEST(CliSetIpTest, AddressesTheSetIpDialogRefusesAreRefused) {
  // Only kept in the edit here: nothing is sent.
  TTyxBoxes* boxes = TTyxBoxes::Create(false);
  TTyxStatusReport r;
  r.Mac = {0x02, 0x56, 0x4C, 0x10, 0x00, 1};
  r.Ports.resize(2);
  TCustomTyxBox* box = boxes->HandleStatusDatagram(BytesOf(BuildStatusReport(r)), 0x7F00000A);
  ASSERT_NE(box, nullptr);
  const struct {
    const char* Ip;
    const char* Mask;
    const char* Refusal;  // the start of the reason; null: taken
  } cases[] = {
      {"127.0.0.5", "255.0.0.0", nullptr},
      {"0.1.2.3", "255.0.0.0", "ip: \"0.1.2.3\" is no address"},
      {"240.0.0.1", "255.0.0.0", "ip: \"240.0.0.1\" is no address"},
      {"255.255.255.255", "255.0.0.0", "ip: \"255.255.255.255\" is no address"},
      {"127.0.0.5", "255.0.255.0", "mask: \"255.0.255.0\" is no subnet mask"},
      {"127.0.0.0", "255.0.0.0", "ip: 127.0.0.0 is the network address of its subnet"},
      {"127.255.255.255", "255.0.0.0", "ip: 127.255.255.255 is the broadcast address of its subnet"},
      {"127.0.0.0", "255.255.255.254", nullptr},  // a subnet of two addresses has neither
  };
  for (const auto& c : cases) {
    // A fresh edit for each case, so a refused address cannot affect the next case.
    TBoxEdit edit(*boxes, *box);
    QString reason;
    const bool taken = edit.SetIpSettings(QString::fromLatin1(c.Ip), QString::fromLatin1(c.Mask), 0, reason);
    EXPECT_EQ(taken, c.Refusal == nullptr) << c.Ip << " " << c.Mask << ": " << reason.toStdString();
    if (c.Refusal) {
      EXPECT_TRUE(reason.startsWith(QString::fromLatin1(c.Refusal))) << reason.toStdString();
    }
  }
  FreeObj(boxes);
}

// Four boxes whose names repeat, in one case with different capitalisation. Selectors may be a
// full MAC in any separator form, the last three MAC bytes, an IP address or a name.
TEST(CliSelectorTest, ABoxIsNamedByMacShortMacAddressOrName) {
  TTyxBoxes* boxes = TTyxBoxes::Create(false);
  auto add = [&](uint8_t Last, const char* Name, uint32_t Ip) {
    TTyxStatusReport r;
    r.Mac = {0x02, 0x56, 0x4C, 0x10, 0x00, Last};
    r.Name = QString::fromLatin1(Name);
    r.Ports.resize(2);
    boxes->HandleStatusDatagram(BytesOf(BuildStatusReport(r)), Ip);
  };
  add(1, "Stage", 0x7F00000A);
  add(2, "stage", 0x7F00000B);
  add(3, "Truss", 0x7F00000C);
  add(4, "Truss", 0x7F00000D);
  const struct {
    const char* Selector;
    std::vector<int> Boxes;  // list positions
  } cases[] = {
      {"02:56:4C:10:00:03", {2}}, {"02-56-4c-10-00-03", {2}},
      {"02564C100003", {2}},      {"10:00:04", {3}},
      {"127.0.0.11", {1}},        {"Stage", {0}},
      {"STAGE", {0, 1}},          {"Truss", {2, 3}},
      {"127.0.0.99", {}},         {"Nowhere", {}},
  };
  // SIndexof turns each found box into its list position, so the expected vectors follow list
  // order.
  for (const auto& c : cases) {
    std::vector<int> found;
    for (TCustomTyxBox* box : MatchBoxes(*boxes, QString::fromLatin1(c.Selector)))
      found.push_back(boxes->SIndexof(box));
    // The cases expect exact name matches to win. "Stage" finds only box 0, "STAGE" matches no
    // name exactly and finds both boxes without regard to case, and "Truss" finds both boxes of
    // that name.
    EXPECT_EQ(found, c.Boxes) << c.Selector;
  }
  // One MAC parser for selectors, backups and --from.
  const struct {
    const char* Text;
    std::optional<TEmac> Mac;
  } macs[] = {
      {"02:56:4C:10:00:03", TEmac{0x02, 0x56, 0x4C, 0x10, 0x00, 0x03}},
      {" 02-56-4c-10-00-ff ", TEmac{0x02, 0x56, 0x4C, 0x10, 0x00, 0xFF}},
      {"02564C100003", TEmac{0x02, 0x56, 0x4C, 0x10, 0x00, 0x03}},
      {"02:56:4C:10:00", std::nullopt},
      {"02:56:4C:10:00:03:04", std::nullopt},
      {"02::56:4C:10:00:03", std::nullopt},
      {"02:56:4C:10:00:0G", std::nullopt},
      {"02:56:4C:10:00:+3", std::nullopt},
      {"", std::nullopt},
  };
  // Surrounding spaces are accepted. Too few or too many bytes, an empty group, a non-hex digit
  // and a sign are all refused.
  for (const auto& c : macs) EXPECT_EQ(ParseMac(QString::fromLatin1(c.Text)), c.Mac) << c.Text;
  EXPECT_TRUE(IsMacSelector(QStringLiteral("02:56:4C:10:00:03")));
  // Three bytes form a short MAC, which does not count as a full MAC selector.
  EXPECT_FALSE(IsMacSelector(QStringLiteral("10:00:03")));
  FreeObj(boxes);
}

// A one-box backup is written as JSON and read back equal, then read again with single fields
// edited, valid and invalid.
TEST(CliBackupTest, ABackupReadsBackAndNamedFieldsOverrideTheRecord) {
  TBackupBox box;
  box.Settings.Kind = E_Tyx2_10;
  box.Settings.Mac = {0x02, 0x56, 0x4C, 0x10, 0x00, 0x01};
  box.Settings.Firmware = {2, 0, 6, 1};
  box.Settings.Name = QStringLiteral("Stage");
  box.Settings.DefaultIp = 0x0A000005;  // data only
  box.Settings.DefaultMask = 0xFF000000;
  box.Settings.UseDHCP = 3;
  box.Settings.LedsLevel = 255;
  box.Settings.WebDisabled = true;
  box.Settings.Ports.resize(2);
  box.Settings.Ports[0].EProtocol = tyxp_ArtNet;
  box.Settings.Ports[0].Direction = P_Dmx_Out;
  box.Settings.Ports[0].Universe = 7;
  box.Settings.Ports[0].SourceName[0] = 'Q';
  box.Settings.Ports[1].Direction = P_MidiOut;
  box.Settings.Ports[1].DmxSpeed = 2;
  const QJsonDocument doc = BackupDocument({box}, QStringLiteral("2024-05-01T12:00:00"));
  std::optional<std::vector<TBackupBox>> back = ReadBackup(doc.toJson(), nullptr);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1u);
  // Every setting must survive the round trip.
  EXPECT_EQ(back->front().Settings, box.Settings);
  const QJsonObject port = doc[QStringLiteral("boxes")][0][QStringLiteral("ports")][0].toObject();
  EXPECT_EQ(port[QStringLiteral("protocol")].toString(), QStringLiteral("Art-Net"));
  EXPECT_EQ(port[QStringLiteral("sourceName")].toString(), QStringLiteral("Q"));
  // The port's raw record is written in hexadecimal beside its named fields; only its first 16
  // digits are compared here.
  EXPECT_EQ(port[QStringLiteral("record")].toString().left(16), QStringLiteral("0401000000070000"));

  // An edited field wins over the record; a broken one is refused with its place.
  QJsonObject root = doc.object();
  auto edit = [&](const char* Key, const QJsonValue& Value) {
    QJsonObject r = root;
    QJsonArray boxes = r[QStringLiteral("boxes")].toArray();
    QJsonObject b = boxes[0].toObject();
    QJsonArray ports = b[QStringLiteral("ports")].toArray();
    QJsonObject p = ports[0].toObject();
    // insert replaces the key if it is present, so the named field takes the new value.
    p.insert(QLatin1String(Key), Value);
    ports[0] = p;
    b[QStringLiteral("ports")] = ports;
    boxes[0] = b;
    r[QStringLiteral("boxes")] = boxes;
    return QJsonDocument(r).toJson();
  };
  // The edited universe 9 must override the 7 held in the record.
  back = ReadBackup(edit("universe", 9), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->front().Settings.Ports[0].Universe, 9);
  // A protocol can be given by its displayed name.
  back = ReadBackup(edit("protocol", "E1.31-2009 sACN"), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->front().Settings.Ports[0].EProtocol, tyxp_ACNLiteFinal);
  // The cases expect 2.5 and 1e12 to be refused with the range text rather than being cut down
  // into the range.
  const struct {
    const char* Key;
    QJsonValue Value;
    const char* Error;
  } bad[] = {
      {"universe", -1, "boxes[0].ports[0].universe: a whole number from 0 to 65535"},
      {"protocol", "Morse", "boxes[0].ports[0].protocol: unknown \"Morse\""},
      {"record", "00ff", "boxes[0].ports[0].record: 59 bytes in hexadecimal"},
      {"unicastIp", "10.0.0.256", "boxes[0].ports[0].unicastIp: a dotted IPv4 address"},
      {"universe", 1e12, "boxes[0].ports[0].universe: a whole number from 0 to 65535"},
      {"universe", 2.5, "boxes[0].ports[0].universe: a whole number from 0 to 65535"},
      {"speed", -1e12, "boxes[0].ports[0].speed: a whole number from 0 to 255"},
  };
  // Each error must match exactly, including the JSON path of the bad field.
  for (const auto& c : bad) {
    QString error;
    EXPECT_FALSE(ReadBackup(edit(c.Key, c.Value), &error)) << c.Key;
    EXPECT_EQ(error, QLatin1String(c.Error));
  }
  // The box's own fields: none left out (it would restore a default), none beyond its range.
  auto editBox = [&](const char* Key, const QJsonValue& Value) {
    QJsonObject r = root;
    QJsonArray boxes = r[QStringLiteral("boxes")].toArray();
    QJsonObject b = boxes[0].toObject();
    b.insert(QLatin1String(Key), Value);  // Undefined removes the key
    boxes[0] = b;
    r[QStringLiteral("boxes")] = boxes;
    return QJsonDocument(r).toJson();
  };
  const struct {
    const char* Key;
    QJsonValue Value;
    const char* Error;
  } badBox[] = {
      {"name", QJsonValue::Undefined, "boxes[0].name: missing"},
      {"dhcp", QJsonValue::Undefined, "boxes[0].dhcp: missing"},
      {"leds", QJsonValue::Undefined, "boxes[0].leds: missing"},
      {"web", QJsonValue::Undefined, "boxes[0].web: missing"},
      {"dhcp", 1e12, "boxes[0].dhcp: a whole number from 0 to 9"},
  };
  // A missing field or an out-of-range box field refuses the whole backup, with the path of that
  // field.
  for (const auto& c : badBox) {
    QString error;
    EXPECT_FALSE(ReadBackup(editBox(c.Key, c.Value), &error)) << c.Key;
    EXPECT_EQ(error, QLatin1String(c.Error));
  }
  ASSERT_TRUE(ReadBackup(editBox("name", QString()), nullptr));  // an empty name is a name
  QString error;
  // A JSON array is not a backup document.
  EXPECT_FALSE(ReadBackup("[1, 2]", &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("not a velactl backup")));
}

}  // namespace
}  // namespace vela::cli
