/*
 * Turns box settings into the velactl backup JSON and reads such a document back into box
 * settings. BackupDocument writes, per box, its identity and network fields and, per port, each
 * field by name (mode and protocol as names where one exists, else as numbers) plus the whole
 * setup record in hex. ReadBackup checks the format number, then each box's MAC, kind and required
 * keys, and reads its ports through ReadPort, which starts from the record and lays the named
 * fields over it. One TReader is shared by all boxes and ports and keeps only the first error,
 * which ReadBackup returns as its reason.
 */
#include "cli/BoxBackup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "platform/CodePages.h"
#include "platform/Ipv4.h"
#include "tyx/TyxBox.h"

namespace vela::cli {

namespace {

// Drops every '*' and the spaces around the text, so a name written by PortJson compares equal to
// the same name when Named reads it back.
QString Name(const QString& Text) { return QString(Text).remove(QLatin1Char('*')).trimmed(); }

QString ModeName(int Mode) { return Name(TTyxBox::PortModeText(Mode)); }
// Every protocol has a distinct name in the output list.
QString ProtocolName(int Protocol) { return Name(TTyxBox::GetEProtocolName(true, Protocol)); }

// Port is zero-based here and written one-based; the firmware version is handed to PortFieldText
// for the source name text.
QJsonObject PortJson(int Port, const TOnePortSetup& S, uint32_t Firmware) {
  const QString sourceName = PortFieldText(S, QStringLiteral("source-name"), Firmware);
  const TOnePortSetup::TBytes bytes = S.ToBytes();
  QJsonObject o;
  o.insert(QStringLiteral("port"), Port + 1);
  // A mode or protocol without a name is written as its number, which Named accepts on reading.
  o.insert(QStringLiteral("mode"), ModeName(S.Direction).isEmpty() ? QJsonValue(S.Direction) : ModeName(S.Direction));
  o.insert(QStringLiteral("protocol"),
           ProtocolName(S.EProtocol).isEmpty() ? QJsonValue(S.EProtocol) : ProtocolName(S.EProtocol));
  o.insert(QStringLiteral("subnet"), S.SubNet);
  o.insert(QStringLiteral("universe"), S.Universe);
  o.insert(QStringLiteral("offset"), S.fUniverseIsChannel != 0);
  o.insert(QStringLiteral("timeout"), S.Timeout);
  o.insert(QStringLiteral("size"), S.DSize);
  o.insert(QStringLiteral("termination"), S.Termination != 0);
  o.insert(QStringLiteral("unicast"), S.Unicast != 0);
  o.insert(QStringLiteral("unicastIp"), Ipv4Text(S.SourceIP));
  o.insert(QStringLiteral("speed"), S.DmxSpeed);
  o.insert(QStringLiteral("sourceName"), sourceName);
  // The whole setup as two hex digits per byte, the form that ReadPort's 118-digit check expects.
  o.insert(QStringLiteral("record"),
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), TOnePortSetup::kSize).toHex()));
  return o;
}

// Reading, with the first problem kept.
class TReader {
 public:
  // Empty while nothing has failed; Fail never overwrites it, so the message names the first bad
  // field, e.g. "boxes[0].ports[2].subnet: a whole number from 0 to 255".
  QString Error;
  bool Ok() const { return Error.isEmpty(); }
  void Fail(const QString& Where, const QString& What) {
    if (Error.isEmpty()) Error = Where + QStringLiteral(": ") + What;
  }
  // A missing key is no error: nothing is returned and the field keeps the value it already had
  // (from the record or the default).
  std::optional<int> Int(const QJsonObject& O, const char* Key, const QString& Where, int Min, int Max) {
    const QJsonValue v = O.value(QLatin1String(Key));
    if (v.isUndefined()) return std::nullopt;
    // The range and wholeness on the double: a cast of one beyond int is undefined.
    const double d = v.toDouble(-1);
    // E.g. 3.5 fails the wholeness test, 300 with Max 255 fails the range and a string fails
    // isDouble; each records the failure and returns nothing.
    if (!v.isDouble() || d < Min || d > Max || d != std::trunc(d)) {
      Fail(Where + '.' + Key, QStringLiteral("a whole number from %1 to %2").arg(Min).arg(Max));
      return std::nullopt;
    }
    return static_cast<int>(d);
  }
  std::optional<bool> Bool(const QJsonObject& O, const char* Key, const QString& Where) {
    const QJsonValue v = O.value(QLatin1String(Key));
    if (v.isUndefined()) return std::nullopt;
    if (!v.isBool()) {
      Fail(Where + '.' + Key, QStringLiteral("true or false"));
      return std::nullopt;
    }
    return v.toBool();
  }
  // Any value present is read as text and must parse as a dotted IPv4 address; the failure is
  // recorded and the empty result returned.
  std::optional<uint32_t> Ip(const QJsonObject& O, const char* Key, const QString& Where) {
    const QJsonValue v = O.value(QLatin1String(Key));
    if (v.isUndefined()) return std::nullopt;
    const std::optional<uint32_t> ip = ParseIpv4(v.toString());
    if (!ip) Fail(Where + '.' + Key, QStringLiteral("a dotted IPv4 address"));
    return ip;
  }
  // A name from a list of texts by value, or the value as a number.
  std::optional<int> Named(const QJsonObject& O, const char* Key, const QString& Where, int Count,
                           QString (*NameOf)(int)) {
    const QJsonValue v = O.value(QLatin1String(Key));
    if (v.isUndefined()) return std::nullopt;
    // A number is accepted within 0 to 255 and is not checked against Count.
    if (v.isDouble()) return Int(O, Key, Where, 0, 255);
    for (int i = 0; i < Count; ++i)
      if (!NameOf(i).isEmpty() && NameOf(i).compare(Name(v.toString()), Qt::CaseInsensitive) == 0) return i;
    Fail(Where + '.' + Key, QStringLiteral("unknown \"%1\"").arg(v.toString()));
    return std::nullopt;
  }
};

// R is shared by all ports and boxes: once any earlier field has failed, R stays failed and this
// returns nothing from then on.
std::optional<TOnePortSetup> ReadPort(TReader& R, const QJsonObject& O, const QString& Where) {
  TOnePortSetup s;
  const QJsonValue record = O.value(QStringLiteral("record"));
  if (!record.isUndefined()) {
    // Exactly 118 hex digits, i.e. 59 bytes; a record of any other form fails at once, before any
    // named field is read.
    static const QRegularExpression kHex(QStringLiteral("^[0-9A-Fa-f]{118}$"));
    if (!kHex.match(record.toString()).hasMatch()) {
      R.Fail(Where + QStringLiteral(".record"), QStringLiteral("59 bytes in hexadecimal"));
      return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromHex(record.toString().toLatin1());
    s = TOnePortSetup::FromBytes(BytesOf(bytes));
  }
  // Mode names range over 0 to P_DmxFromEther, protocol names stop before tyxp_notdefined; each
  // field present overrides the record and each absent one keeps it.
  if (auto v = R.Named(O, "mode", Where, P_DmxFromEther + 1, &ModeName)) s.Direction = static_cast<TEboxPortMode>(*v);
  if (auto v = R.Named(O, "protocol", Where, tyxp_notdefined, &ProtocolName)) s.EProtocol = static_cast<TTyxProts>(*v);
  if (auto v = R.Int(O, "subnet", Where, 0, 255)) s.SubNet = static_cast<uint8_t>(*v);
  if (auto v = R.Int(O, "universe", Where, 0, 65535)) s.Universe = static_cast<uint16_t>(*v);
  if (auto v = R.Bool(O, "offset", Where)) s.fUniverseIsChannel = *v ? 1 : 0;
  if (auto v = R.Int(O, "timeout", Where, 0, 255)) s.Timeout = static_cast<uint8_t>(*v);
  if (auto v = R.Int(O, "size", Where, 0, 65535)) s.DSize = static_cast<uint16_t>(*v);
  if (auto v = R.Bool(O, "termination", Where)) s.Termination = *v ? 1 : 0;
  if (auto v = R.Bool(O, "unicast", Where)) s.Unicast = *v ? 1 : 0;
  if (auto v = R.Ip(O, "unicastIp", Where)) s.SourceIP = *v;
  if (auto v = R.Int(O, "speed", Where, 0, 255)) s.DmxSpeed = static_cast<uint8_t>(*v);
  // A sourceName that is not a string is ignored without error.
  const QJsonValue name = O.value(QStringLiteral("sourceName"));
  if (name.isString()) {
    // The ANSI bytes are cut to the field's size and the field is zeroed first, so a shorter name
    // leaves no old bytes behind.
    const QByteArray ansi = StringToAnsi(name.toString()).left(static_cast<qsizetype>(s.SourceName.size()));
    s.SourceName.fill(0);
    std::copy(ansi.begin(), ansi.end(), s.SourceName.begin());
  }
  // Fields after a failed one are still read, but only the first error is kept and the port is
  // dropped.
  if (!R.Ok()) return std::nullopt;
  return s;
}

}  // namespace

// Ports are written in stored order with the box's firmware version; LEDs show as on for any
// nonzero level and web as the inverse of WebDisabled.
QJsonDocument BackupDocument(const std::vector<TBackupBox>& Boxes, const QString& Created) {
  QJsonArray boxes;
  for (const TBackupBox& b : Boxes) {
    const TTyxBoxSettings& s = b.Settings;
    QJsonArray ports;
    for (size_t p = 0; p < s.Ports.size(); ++p)
      ports.append(PortJson(static_cast<int>(p), s.Ports[p], FirmVersion(s.Firmware)));
    boxes.append(QJsonObject{
        {QStringLiteral("mac"), MacText(s.Mac)},
        {QStringLiteral("kind"), TyxKindText(s.Kind)},
        {QStringLiteral("firmware"), FirmVersionText(s.Firmware)},
        {QStringLiteral("name"), s.Name},
        {QStringLiteral("ip"), b.Ip},
        {QStringLiteral("defaultIp"), Ipv4Text(s.DefaultIp)},
        {QStringLiteral("mask"), Ipv4Text(s.DefaultMask)},
        {QStringLiteral("dhcp"), s.UseDHCP},
        {QStringLiteral("leds"), s.LedsLevel != 0},
        {QStringLiteral("web"), !s.WebDisabled},
        {QStringLiteral("ports"), ports},
    });
  }
  return QJsonDocument(QJsonObject{
      {QStringLiteral("velactlBackup"), kBackupFormat},
      {QStringLiteral("created"), Created},
      {QStringLiteral("note"), QStringLiteral("subnet and universe as the box stores them (from 0); "
                                              "a port is restored from its record with the named fields over it")},
      {QStringLiteral("boxes"), boxes},
  });
}

// Error may be null; on any failure no list at all is returned.
std::optional<std::vector<TBackupBox>> ReadBackup(const QByteArray& Json, QString* Error) {
  auto fail = [&](const QString& Reason) -> std::optional<std::vector<TBackupBox>> {
    if (Error) *Error = Reason;
    return std::nullopt;
  };
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(Json, &parse);
  if (doc.isNull()) return fail(QStringLiteral("no JSON: %1").arg(parse.errorString()));
  const QJsonObject root = doc.object();
  // A missing or non-numeric velactlBackup reads as 0 and so fails this check.
  if (root.value(QStringLiteral("velactlBackup")).toInt() != kBackupFormat)
    return fail(QStringLiteral("not a velactl backup (no \"velactlBackup\": %1)").arg(kBackupFormat));
  std::vector<TBackupBox> boxes;
  TReader r;
  // A missing boxes key reads as an empty array, which yields an empty list without error.
  const QJsonArray array = root.value(QStringLiteral("boxes")).toArray();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const QJsonObject o = array[i].toObject();
    const QString where = QStringLiteral("boxes[%1]").arg(i);
    TBackupBox box;
    TTyxBoxSettings& s = box.Settings;
    const std::optional<TEmac> mac = ParseMac(o.value(QStringLiteral("mac")).toString());
    if (!mac) return fail(where + QStringLiteral(".mac: a MAC address"));
    s.Mac = *mac;
    bool kindKnown = false;
    // The kind text must equal one of these four kinds' texts exactly, case included.
    for (TTyxKind k : {E_Tyx2_10, E_Tyx8_10, E_Tyx2_100_Uninitialized, E_Tyx2_100}) {
      if (TyxKindText(k) == o.value(QStringLiteral("kind")).toString()) {
        s.Kind = k;
        kindKnown = true;
      }
    }
    if (!kindKnown) return fail(where + QStringLiteral(".kind: TYX2-10, TYX2-10/100 or TYX8"));
    // A field left out would restore a default (no name, LEDs off...).
    for (const char* key : {"name", "dhcp", "leds", "web"})
      if (o.value(QLatin1String(key)).isUndefined()) return fail(where + '.' + key + QStringLiteral(": missing"));
    // A firmware text that is not four dot-separated parts leaves Firmware as constructed.
    const QStringList version = o.value(QStringLiteral("firmware")).toString().split(QLatin1Char('.'));
    if (version.size() == 4) {
      // The text shows the last wire byte first.
      for (int k = 0; k < 4; ++k) s.Firmware[static_cast<size_t>(3 - k)] = static_cast<uint8_t>(version[k].toUInt());
    }
    s.Name = o.value(QStringLiteral("name")).toString();
    // Only carried along; it is not checked.
    box.Ip = o.value(QStringLiteral("ip")).toString();
    if (auto v = r.Ip(o, "defaultIp", where)) s.DefaultIp = *v;
    if (auto v = r.Ip(o, "mask", where)) s.DefaultMask = *v;
    // dhcp must be a whole number from 0 to kDhcpSettingCount - 1; LEDs set on become the full
    // level 255.
    if (auto v = r.Int(o, "dhcp", where, 0, kDhcpSettingCount - 1)) s.UseDHCP = static_cast<uint8_t>(*v);
    if (auto v = r.Bool(o, "leds", where)) s.LedsLevel = *v ? 255 : 0;
    if (auto v = r.Bool(o, "web", where)) s.WebDisabled = !*v;
    const QJsonArray ports = o.value(QStringLiteral("ports")).toArray();
    // The port list must have exactly the count the kind has; any other length fails before a port
    // is read.
    if (ports.size() != TyxKindPortCount(s.Kind))
      return fail(where +
                  QStringLiteral(".ports: a %1 has %2 ports").arg(TyxKindText(s.Kind)).arg(TyxKindPortCount(s.Kind)));
    for (qsizetype p = 0; p < ports.size(); ++p) {
      const std::optional<TOnePortSetup> port =
          ReadPort(r, ports[p].toObject(), where + QStringLiteral(".ports[%1]").arg(p));
      // The loop stops at the first bad port; the check below then fails the whole read and also
      // catches errors left by defaultIp, mask, dhcp, leds or web.
      if (!port) break;
      s.Ports.push_back(*port);
    }
    if (!r.Ok()) return fail(r.Error);
    boxes.push_back(std::move(box));
  }
  return boxes;
}

}  // namespace vela::cli
