/*
 * Builds one settings value from a box, renders each named field as the list shows it, and diffs
 * two such values into named changes. Snapshot extends CommonSettings with the full-box fields and
 * picks either the confirmed or the pending port records. DiffSettings compares the box fields in
 * a fixed order, then walks the ports by index through DiffPortSetup. DiffPortSetup tests the
 * stored record fields with PortFieldDiffers and renders both sides with ChangeText.
 * SettingsFieldText and FieldDiffers accept a box or "portN.field" name, split it with
 * SplitPortField and reuse the same helpers; ChangesText joins the changes into one line.
 */
#include "tyx/TyxBoxSettings.h"

#include <QStringList>
#include <algorithm>

#include "platform/CodePages.h"
#include "platform/Ipv4.h"
#include "tyx/TyxBox.h"

namespace vela {

namespace {

// What every box has, an uninitialised one too.
TTyxBoxSettings CommonSettings(const TCustomTyxBox& Box) {
  TTyxBoxSettings s;
  s.Kind = Box.BoxKind();
  s.Mac = Box.BoxMac();
  s.Firmware = Box.SVersion();
  s.Name = Box.NameIfName();
  s.DefaultIp = Box.DefaultIp();
  s.DefaultMask = Box.DefaultMask();
  s.UseDHCP = Box.UseDHCP();
  return s;
}

TTyxBoxSettings Snapshot(const TTyxBox& Box, bool Pending) {
  TTyxBoxSettings s = CommonSettings(Box);
  s.LedsLevel = Box.LedsLevel();
  s.WebDisabled = Box.WebDisabled();
  s.NeedReboot = Box.NeedReboot();
  s.Ports.reserve(Box.TyxPorts().size());
  // Pending takes each port's NewSetup and Confirmed its Setup; either way, the ports keep the
  // order of TyxPorts.
  for (const TTyxPort& port : Box.TyxPorts()) s.Ports.push_back(Pending ? port.NewSetup : port.Setup);
  return s;
}

QString OnOff(bool On) { return On ? QStringLiteral("On") : QStringLiteral("Off"); }

QString SourceNameText(const TOnePortSetup& Setup) {
  const auto& bytes = Setup.SourceName;
  // The name is a fixed byte array: the text stops at the first zero byte, or at the array's end
  // if there is none.
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return AnsiToString(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(end - bytes.begin())));
}

// A field's text that is never empty: where the list shows nothing (a port
// without DMX has no universe), the stored value.
QString ChangeText(const TOnePortSetup& Setup, const QString& Field, uint32_t Firmware) {
  // If a non-DMX port has Universe 3, PortFieldText gives empty, so the result is "3": the raw
  // stored value, not counted from one.
  const QString text = PortFieldText(Setup, Field, Firmware);
  if (!text.isEmpty()) return text;
  if (Field == QLatin1String("protocol")) return QStringLiteral("protocol %1").arg(Setup.EProtocol);
  if (Field == QLatin1String("mode")) return QStringLiteral("mode %1").arg(Setup.Direction);
  if (Field == QLatin1String("subnet")) return QString::number(Setup.SubNet);
  if (Field == QLatin1String("universe")) return QString::number(Setup.Universe);
  if (Field == QLatin1String("offset")) return OnOff(Setup.fUniverseIsChannel != 0);
  // Other known fields always have text from PortFieldText, so only an unknown field reaches here,
  // and it stays empty.
  return text;
}

// Whether the record fields behind a port field name differ.
bool PortFieldDiffers(const TOnePortSetup& A, const TOnePortSetup& B, const QString& Field) {
  if (Field == QLatin1String("mode")) return A.Direction != B.Direction;
  if (Field == QLatin1String("protocol")) return A.EProtocol != B.EProtocol;
  if (Field == QLatin1String("subnet")) return A.SubNet != B.SubNet;
  if (Field == QLatin1String("universe")) return A.Universe != B.Universe;
  if (Field == QLatin1String("offset")) return A.fUniverseIsChannel != B.fUniverseIsChannel;
  if (Field == QLatin1String("timeout")) return A.Timeout != B.Timeout;
  if (Field == QLatin1String("size")) return A.DSize != B.DSize;
  if (Field == QLatin1String("termination")) return A.Termination != B.Termination;
  // The unicast text shows the address even when unicast is off, so a change of address alone
  // counts as a difference.
  if (Field == QLatin1String("unicast")) return A.Unicast != B.Unicast || A.SourceIP != B.SourceIP;
  if (Field == QLatin1String("speed")) return A.DmxSpeed != B.DmxSpeed;
  if (Field == QLatin1String("source-name")) return A.SourceName != B.SourceName;
  // An unknown name never differs, so DiffPortSetup emits nothing for it.
  return false;
}

bool Quoted(const QString& Field) {
  // Only the box name and any port's source name are quoted by ChangesText; both are free text and
  // may be empty.
  return Field == QLatin1String("name") || Field.endsWith(QLatin1String(".source-name"));
}

}  // namespace

TTyxBoxSettings TTyxBoxSettings::Confirmed(const TTyxBox& Box) { return Snapshot(Box, false); }

TTyxBoxSettings TTyxBoxSettings::Pending(const TTyxBox& Box) { return Snapshot(Box, true); }

TTyxBoxSettings TTyxBoxSettings::Of(const TCustomTyxBox& Box) {
  // Any other box keeps the defaults for LEDs, the web and reboot flags, and an empty port list.
  if (Box.InheritsFrom(TTyxBox::StaticClass())) return Confirmed(static_cast<const TTyxBox&>(Box));
  return CommonSettings(Box);
}

bool IsDmxPortMode(TEboxPortMode Mode) { return Mode == P_Dmx_Out || Mode == P_Dmx_In || Mode == P_DmxFromEther; }

// Art-Net universe 0 shows as "0"; with any other protocol, stored 0 shows as "1".
bool UniverseCountsFromOne(TTyxProts Protocol) { return Protocol != tyxp_ArtNet; }

bool SubNetCountsFromOne(TTyxProts Protocol) { return Protocol == tyxp_Compulite; }

QString PortFieldText(const TOnePortSetup& Setup, const QString& Field, uint32_t Firmware) {
  // The effective protocol, not the stored one, decides the captions and the counting from one
  // below.
  const TTyxProts protocol = EffectivePortProtocol(Setup, Firmware);
  const bool dmx = IsDmxPortMode(Setup.Direction);
  if (Field == QLatin1String("mode")) return TTyxBox::PortModeText(Setup.Direction);
  if (Field == QLatin1String("protocol"))
    return dmx ? TTyxBox::GetEProtocolName(Setup.Direction == P_Dmx_Out, protocol).trimmed() : QString();
  if (Field == QLatin1String("subnet")) {
    // A subnet shows only where TTyxBox has a caption for this protocol and direction; a Compulite
    // subnet 0 shows as "1".
    if (!dmx || TTyxBox::SubNetCaptionFor(protocol, Setup.Direction).isEmpty()) return QString();
    return QString::number(Setup.SubNet + (SubNetCountsFromOne(protocol) ? 1 : 0));
  }
  if (Field == QLatin1String("universe"))
    return dmx ? QString::number(Setup.Universe + (UniverseCountsFromOne(protocol) ? 1 : 0)) : QString();
  if (Field == QLatin1String("offset"))
    return protocol == tyxp_AvabIpx && Setup.Direction == P_Dmx_Out ? OnOff(Setup.fUniverseIsChannel != 0) : QString();
  if (Field == QLatin1String("timeout")) return QString::number(Setup.Timeout);
  if (Field == QLatin1String("size")) return QString::number(Setup.DSize);
  if (Field == QLatin1String("termination")) return OnOff(Setup.Termination != 0);
  if (Field == QLatin1String("unicast")) {
    if (Setup.Unicast != 0) return Ipv4Text(Setup.SourceIP);
    return Setup.SourceIP != 0 ? QStringLiteral("Off (%1)").arg(Ipv4Text(Setup.SourceIP)) : QStringLiteral("Off");
  }
  if (Field == QLatin1String("speed")) return QString::number(Setup.DmxSpeed);
  if (Field == QLatin1String("source-name")) return SourceNameText(Setup);
  return QString();
}

void DiffPortSetup(int Port, const TOnePortSetup& Old, uint32_t OldFirmware, const TOnePortSetup& New,
                   uint32_t NewFirmware, TTyxFieldChanges& Out) {
  // Equal records add nothing, which saves the comparison of each field.
  if (Old == New) return;
  // Port is zero-based, so port 0 gets the prefix "port1.".
  const QString prefix = QStringLiteral("port%1.").arg(Port + 1);
  for (const char* name : kPortFieldNames) {
    const QString field = QString::fromLatin1(name);
    if (!PortFieldDiffers(Old, New, field)) continue;
    // Each side is rendered with its own firmware, so the old and new texts can reflect different
    // effective protocols.
    Out.push_back({prefix + field, ChangeText(Old, field, OldFirmware), ChangeText(New, field, NewFirmware)});
  }
}

QString BoxFieldText(const TTyxBoxSettings& S, const QString& Field) {
  if (Field == QLatin1String("name")) return S.Name;
  if (Field == QLatin1String("leds")) {
    // 0 gives "Off", 255 gives "On", and 128 gives "On (128)".
    if (S.LedsLevel == 0 || S.LedsLevel == 255) return OnOff(S.LedsLevel != 0);
    return QStringLiteral("On (%1)").arg(S.LedsLevel);
  }
  if (Field == QLatin1String("web")) return S.WebDisabled ? QStringLiteral("Disabled") : QStringLiteral("Enabled");
  if (Field == QLatin1String("ip")) return Ipv4Text(S.DefaultIp);
  if (Field == QLatin1String("mask")) return Ipv4Text(S.DefaultMask);
  // Any non-zero DHCP value is shown as its number.
  if (Field == QLatin1String("dhcp")) return S.UseDHCP == 0 ? QStringLiteral("Off") : QString::number(S.UseDHCP);
  if (Field == QLatin1String("firmware")) return FirmVersionText(S.Firmware);
  if (Field == QLatin1String("need-reboot")) return S.NeedReboot ? QStringLiteral("Yes") : QStringLiteral("No");
  return QString();
}

TTyxFieldChanges DiffSettings(const TTyxBoxSettings& Old, const TTyxBoxSettings& New) {
  TTyxFieldChanges out;
  // A box field is added only when its stored values differ; both texts come from BoxFieldText.
  auto box = [&](const char* Name, bool Differs) {
    if (!Differs) return;
    const QString field = QString::fromLatin1(Name);
    out.push_back({field, BoxFieldText(Old, field), BoxFieldText(New, field)});
  };
  box("firmware", Old.Firmware != New.Firmware);
  box("name", Old.Name != New.Name);
  box("ip", Old.DefaultIp != New.DefaultIp);
  box("mask", Old.DefaultMask != New.DefaultMask);
  box("dhcp", Old.UseDHCP != New.UseDHCP);
  box("leds", Old.LedsLevel != New.LedsLevel);
  box("web", Old.WebDisabled != New.WebDisabled);
  box("need-reboot", Old.NeedReboot != New.NeedReboot);
  // Records are read with the firmware they belong to.
  const uint32_t oldFirmware = FirmVersion(Old.Firmware);
  const uint32_t newFirmware = FirmVersion(New.Firmware);
  const size_t ports = std::max(Old.Ports.size(), New.Ports.size());
  for (size_t i = 0; i < ports; ++i) {
    // A port only one side has is compared with a default record, so each of its fields that
    // differs from the default is listed.
    const TOnePortSetup before = i < Old.Ports.size() ? Old.Ports[i] : TOnePortSetup{};
    const TOnePortSetup after = i < New.Ports.size() ? New.Ports[i] : TOnePortSetup{};
    DiffPortSetup(static_cast<int>(i), before, oldFirmware, after, newFirmware, out);
  }
  return out;
}

namespace {

// "port2.universe" -> port 1 and "universe"; -1 for a box field.
int SplitPortField(const QString& Field, QString& Name) {
  Name = Field;
  if (!Field.startsWith(QLatin1String("port"))) return -1;
  const qsizetype dot = Field.indexOf(QLatin1Char('.'));
  bool ok = false;
  // With "port2.universe", dot is 5, mid(4, 1) is "2", and the result is port 1 with the name
  // "universe".
  const int port = Field.mid(4, dot - 4).toInt(&ok) - 1;
  // No dot, a non-number or "port0" all fall back to a box field with the name left as the whole
  // text.
  if (dot < 0 || !ok || port < 0) return -1;
  Name = Field.mid(dot + 1);
  return port;
}

const TOnePortSetup* PortOf(const TTyxBoxSettings& Settings, int Port) {
  // An out-of-range port gives nullptr, which callers treat as a port the box lacks.
  return Port >= 0 && Port < static_cast<int>(Settings.Ports.size()) ? &Settings.Ports[static_cast<size_t>(Port)]
                                                                     : nullptr;
}

}  // namespace

QString SettingsFieldText(const TTyxBoxSettings& Settings, const QString& Field) {
  QString name;
  const int port = SplitPortField(Field, name);
  if (port < 0) return BoxFieldText(Settings, Field);
  const TOnePortSetup* setup = PortOf(Settings, port);
  // ChangeText is used so the text matches what DiffSettings puts into its changes.
  return setup ? ChangeText(*setup, name, FirmVersion(Settings.Firmware)) : QString();
}

bool FieldDiffers(const TTyxBoxSettings& A, const TTyxBoxSettings& B, const QString& Field) {
  QString name;
  const int port = SplitPortField(Field, name);
  // Box fields compare by their texts, so an unknown box field compares two empty texts and never
  // differs.
  if (port < 0) return BoxFieldText(A, Field) != BoxFieldText(B, Field);
  const TOnePortSetup* a = PortOf(A, port);
  const TOnePortSetup* b = PortOf(B, port);
  // A port only one side has differs; a port neither side has does not.
  if (!a || !b) return a != b;
  return PortFieldDiffers(*a, *b, name);
}

QString ChangesText(const TTyxFieldChanges& Changes) {
  QStringList parts;
  for (const TTyxFieldChange& c : Changes) {
    // This gives, for example, name "A" -> "B", while unquoted fields read port1.universe 4 -> 6.
    if (Quoted(c.Field))
      parts << QStringLiteral("%1 \"%2\" -> \"%3\"").arg(c.Field, c.Old, c.New);
    else
      parts << QStringLiteral("%1 %2 -> %3").arg(c.Field, c.Old, c.New);
  }
  // An empty list gives an empty string.
  return parts.join(QStringLiteral(", "));
}

}  // namespace vela
