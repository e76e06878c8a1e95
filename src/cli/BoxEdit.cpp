/*
 * Collects one box's edits, checks each against the box's rules, sends them and then compares the
 * box's later reports with what was asked. The constructor snapshots the confirmed settings and
 * holds a full box's port setup, so SetPortField and SetPortRecord change only its pending setup,
 * while name, LEDs, web flag and IP settings wait in optional members. Changes diffs the reported
 * settings against the pending ports plus those members; Send copies the pending ports into
 * fWanted, releases the hold and issues a command only for each differing field. Outstanding,
 * NotTaken and AllOutstandingNotTaken judge confirmation from fBefore, fWanted and the current
 * reports; Discard, also run by the destructor, drops port changes never sent.
 */
#include "cli/BoxEdit.h"

#include <QSet>

#include "cli/CliSession.h"
#include "platform/Ipv4.h"

namespace vela::cli {

namespace {

// Decimal only, after trimming; text such as "12a" or "1.5" gives nothing.
std::optional<int> Number(const QString& Text) {
  bool ok = false;
  const int v = Text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

// A protocol whose name is empty or only "*" is shown as "protocol N".
QString ProtocolText(bool Output, int Protocol) {
  const QString name = TTyxBox::GetEProtocolName(Output, Protocol).trimmed();
  return name.isEmpty() || name == QLatin1String("*") ? QStringLiteral("protocol %1").arg(Protocol) : name;
}

// Only the names matter: they decide which commands Send issues and which outstanding port fields
// were asked for.
QSet<QString> FieldNames(const TTyxFieldChanges& Changes) {
  QSet<QString> names;
  for (const TTyxFieldChange& c : Changes) names.insert(c.Field);
  return names;
}

}  // namespace

// Case-insensitive after trimming; any other text, empty included, gives nothing.
std::optional<bool> ParseOnOff(const QString& Text) {
  const QString t = Text.trimmed().toLower();
  if (t == QLatin1String("on") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("true") ||
      t == QLatin1String("enabled"))
    return true;
  if (t == QLatin1String("off") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("false") ||
      t == QLatin1String("disabled"))
    return false;
  return std::nullopt;
}

// fBefore is the baseline Outstanding uses to tell which port fields this edit asked for; only a
// full TTyxBox has a port setup to hold.
TBoxEdit::TBoxEdit(TTyxBoxes& Boxes, TCustomTyxBox& Box) : fBoxes(Boxes), fMac(Box.BoxMac()) {
  fBefore = TTyxBoxSettings::Of(Box);
  if (TTyxBox* full = FullBox()) {
    full->HoldSetup();
    fHeld = true;
  }
}

TBoxEdit::~TBoxEdit() { Discard(); }

// Looked up by MAC on every call, so it is null once the manager no longer lists the box.
TCustomTyxBox* TBoxEdit::Box() const { return BoxWithMac(fBoxes, fMac); }

TTyxBox* TBoxEdit::FullBox() const {
  TCustomTyxBox* box = Box();
  return box && box->InheritsFrom(TTyxBox::StaticClass()) ? static_cast<TTyxBox*>(box) : nullptr;
}

// Prefixes Reason with the one-based port, the field and the text and always returns false, so
// callers can return it directly; e.g. port 0, "timeout", "300" gives "port1.timeout=300: beyond
// the limit: timeout from 0 to 255".
bool TBoxEdit::RefusedBy(const QString& Field, int Port, const QString& Text, QString& Reason) const {
  Reason = QStringLiteral("port%1.%2=%3: %4").arg(Port + 1).arg(Field, Text, Reason);
  return false;
}

bool TBoxEdit::SetPortField(int Port, const QString& Field, const QString& Value, QString& Reason) {
  TTyxBox* box = FullBox();
  if (!box || !box->ValidPort(Port)) {
    Reason = QStringLiteral("port%1.%2: the box has %3 ports").arg(Port + 1).arg(Field).arg(box ? box->NumPorts() : 0);
    return false;
  }
  // The pending setup is read, so a mode set earlier in this edit already governs later fields
  // such as protocol or subnet.
  const TOnePortSetup& pending = *box->PendingSetup(Port);
  const TEboxPortMode mode = pending.Direction;
  const bool output = mode == P_Dmx_Out;
  const TTyxProts protocol = EffectivePortProtocol(pending, box->FirmVersion());
  const QString text = Value.trimmed();
  auto refuse = [&](const QString& Why) {
    Reason = Why;
    return RefusedBy(Field, Port, text, Reason);
  };
  // Every field but mode needs the port in a DMX mode.
  if (Field != QLatin1String("mode") && !IsDmxPortMode(mode))
    return refuse(QStringLiteral("the port is %1 (set its mode first)").arg(TTyxBox::PortModeText(mode)));

  if (Field == QLatin1String("mode")) {
    int wanted = -1;
    // A mode matches by number, full name or name without stars, case-insensitively; the last
    // match wins.
    for (int m = P_Disabled; m <= P_DmxFromEther; ++m) {
      const QString name = TTyxBox::PortModeText(m);
      if (QString::number(m) == text || name.compare(text, Qt::CaseInsensitive) == 0 ||
          QString(name).remove('*').compare(text, Qt::CaseInsensitive) == 0)
        wanted = m;
    }
    if (wanted < 0) return refuse(QStringLiteral("no such mode (Disabled, DMX Out, DMX In, Pipe other port)"));
    // Starred modes are found by name but refused.
    if (TTyxBox::PortModeText(wanted).contains('*')) return refuse(QStringLiteral("this mode cannot be chosen"));
    box->SetPortMode(Port, static_cast<TEboxPortMode>(wanted));
    // The box may ignore the setting: reading the pending setup back tells whether it took, and
    // otherwise the refusal is returned.
    return box->PendingSetup(Port)->Direction == wanted || refuse(QStringLiteral("refused"));
  }
  if (Field == QLatin1String("protocol")) {
    int wanted = -1;
    // The port's own list first, then the other one; names that cannot be
    // chosen carry a "*": they are found, then refused.
    for (const bool list : {output, !output}) {
      // The wanted < 0 test ends the search at the first match, so the port's own list wins when a
      // name appears in both.
      for (int p = tyxp_none; p < tyxp_notdefined && wanted < 0; ++p) {
        const QString name = TTyxBox::GetEProtocolName(list, p).remove('*').trimmed();
        if (QString::number(p) == text || (!name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0)) wanted = p;
      }
    }
    if (wanted < 0) return refuse(QStringLiteral("no such protocol"));
    const QString name = TTyxBox::GetEProtocolName(output, wanted);
    // The protocol found must have a plain, non-empty name in the port's own list.
    if (name.isEmpty() || name.contains('*'))
      return refuse(QStringLiteral("%1 cannot be chosen for a %2 port")
                        .arg(ProtocolText(true, wanted), TTyxBox::PortModeText(mode)));
    box->SetPortProtocol(Port, static_cast<TTyxProts>(wanted));
    return box->PendingSetup(Port)->EProtocol == wanted || refuse(QStringLiteral("refused"));
  }
  if (Field == QLatin1String("offset")) {
    if (protocol != tyxp_AvabIpx || !output) return refuse(QStringLiteral("only AVAB IPX outputs have an offset mode"));
    const std::optional<bool> on = ParseOnOff(text);
    if (!on) return refuse(QStringLiteral("give on or off"));
    box->SetPortOffsetMode(Port, *on);
    return (box->PendingSetup(Port)->fUniverseIsChannel != 0) == *on || refuse(QStringLiteral("refused"));
  }
  const std::optional<int> number = Number(text);
  if (!number || *number < 0) return refuse(QStringLiteral("give a whole number"));
  if (Field == QLatin1String("subnet") || Field == QLatin1String("universe")) {
    const bool subnet = Field == QLatin1String("subnet");
    if (subnet && TTyxBox::SubNetCaptionFor(protocol, mode).isEmpty())
      return refuse(QStringLiteral("%1 has no subnet").arg(ProtocolText(output, protocol)));
    // The text counts from 1 for protocols that do so and from 0 otherwise, while the box stores
    // from 0; e.g. counting from 1 with a limit of 15, 1 to 16 is accepted and "16" is stored as
    // 15.
    const int first = (subnet ? SubNetCountsFromOne(protocol) : UniverseCountsFromOne(protocol)) ? 1 : 0;
    const int limit = subnet ? box->PendingMaxSubNet(Port) : box->PendingMaxUniverse(Port);
    // With the offset mode on, the universe field holds a start channel and the message names it
    // so.
    const QString what = !subnet && pending.fUniverseIsChannel ? QStringLiteral("start channel") : Field;
    if (*number < first || *number - first > limit)
      return refuse(QStringLiteral("beyond the limit of %1: %2 from %3 to %4")
                        .arg(ProtocolText(output, protocol), what)
                        .arg(first)
                        .arg(limit + first));
    const int stored = *number - first;
    if (subnet) {
      box->SetPortSubNet(Port, stored);
      return box->PendingSetup(Port)->SubNet == stored || refuse(QStringLiteral("refused"));
    }
    box->SetPortUniverse(Port, stored);
    return box->PendingSetup(Port)->Universe == stored || refuse(QStringLiteral("refused"));
  }
  if (Field == QLatin1String("timeout")) {
    if (*number > 255) return refuse(QStringLiteral("beyond the limit: timeout from 0 to 255"));
    box->SetPortTimeout(Port, *number);
    return box->PendingSetup(Port)->Timeout == *number || refuse(QStringLiteral("refused"));
  }
  if (Field == QLatin1String("size")) {
    if (*number > kDmxChannels) return refuse(QStringLiteral("beyond the limit: size from 0 to 512 channels"));
    box->SetPortSize(Port, *number);
    return box->PendingSetup(Port)->DSize == *number || refuse(QStringLiteral("refused"));
  }
  return refuse(QStringLiteral("unknown key"));
}

// The checks are left to the box's SetPortSetup, whose refusal text is passed on with the
// one-based port.
bool TBoxEdit::SetPortRecord(int Port, const TOnePortSetup& Setup, QString& Reason) {
  TTyxBox* box = FullBox();
  if (!box || !box->ValidPort(Port)) {
    Reason = QStringLiteral("port%1: the box has %2 ports").arg(Port + 1).arg(box ? box->NumPorts() : 0);
    return false;
  }
  QString refusal;
  if (box->SetPortSetup(Port, Setup, &refusal)) return true;
  Reason = QStringLiteral("port%1: %2").arg(Port + 1).arg(refusal);
  return false;
}

bool TBoxEdit::SetName(const QString& Name, QString& Reason) {
  const QString name = Name.trimmed();
  if (name.size() > kTyxMaxNameLength) {
    Reason = QStringLiteral("name: at most %1 characters, not %2").arg(kTyxMaxNameLength).arg(name.size());
    return false;
  }
  // A round trip through the box's name field must give the name back unchanged; any character the
  // encoding loses or alters refuses it.
  if (ReadNameField(MakeNameField(name)) != name) {
    Reason = QStringLiteral("name: \"%1\" has characters the box cannot store").arg(name);
    return false;
  }
  // Only stored; Send issues it when it differs from the reported name.
  fName = name;
  return true;
}

// Recorded only; Send issues it when the on/off state differs from the report.
void TBoxEdit::SetLeds(bool On) { fLedsOn = On; }

void TBoxEdit::SetWebEnabled(bool Enabled) { fWebEnabled = Enabled; }

bool TBoxEdit::SetIpSettings(const QString& Ip, const QString& Mask, int Dhcp, QString& Reason) {
  const std::optional<uint32_t> ip = ParseIpv4(Ip.trimmed());
  const std::optional<uint32_t> mask = ParseIpv4(Mask.trimmed());
  // The Set IP dialog's limits: a first number from 1 to 223, a subnet mask,
  // neither the network nor the broadcast address of the subnet. (Loopback
  // addresses stay allowed here: backups of simulated boxes carry them.)
  if (!ip || (*ip >> 24) == 0 || (*ip >> 24) > 223) {
    Reason = QStringLiteral("ip: \"%1\" is no address a box can have").arg(Ip);
    return false;
  }
  // A zero mask is refused here before IsContiguousMask is consulted.
  if (!mask || *mask == 0 || !IsContiguousMask(*mask)) {
    Reason = QStringLiteral("mask: \"%1\" is no subnet mask").arg(Mask);
    return false;
  }
  if (const char* reserved = ReservedSubnetAddress(*ip, *mask)) {
    Reason = QStringLiteral("ip: %1 is the %2 address of its subnet under the mask %3; a box cannot use it")
                 .arg(Ipv4Text(*ip), QLatin1String(reserved), Ipv4Text(*mask));
    return false;
  }
  if (Dhcp < 0 || Dhcp >= kDhcpSettingCount) {
    Reason = QStringLiteral("dhcp: 0 (a fixed address) or 1 to 9, not %1").arg(Dhcp);
    return false;
  }
  fIp = TIp{*ip, *mask, static_cast<uint8_t>(Dhcp)};
  return true;
}

// Ports come from the pending setup before Send and from fWanted after it, because Send releases
// the hold.
TTyxFieldChanges TBoxEdit::Changes() const {
  TCustomTyxBox* box = Box();
  if (!box) return {};
  const TTyxBoxSettings now = TTyxBoxSettings::Of(*box);
  TTyxBoxSettings want = now;
  if (const TTyxBox* full = FullBox(); full && !fSent) want.Ports = TTyxBoxSettings::Pending(*full).Ports;
  if (fSent) want.Ports = fWanted;
  if (fName) want.Name = *fName;
  // LEDs change only when their on/off state differs, so a nonzero level other than 255 counts as
  // on and stays as it is.
  if (fLedsOn && (now.LedsLevel != 0) != *fLedsOn) want.LedsLevel = *fLedsOn ? 255 : 0;
  if (fWebEnabled) want.WebDisabled = !*fWebEnabled;
  if (fIp) {
    want.DefaultIp = fIp->Ip;
    want.DefaultMask = fIp->Mask;
    want.UseDHCP = fIp->Dhcp;
  }
  return DiffSettings(now, want);
}

// Changes are computed and the pending ports copied into fWanted before the hold is released, so
// both still see this edit's port setup.
void TBoxEdit::Send() {
  const TTyxFieldChanges changes = Changes();
  const QSet<QString> fields = FieldNames(changes);
  TCustomTyxBox* box = Box();
  TTyxBox* full = FullBox();
  if (full) fWanted = TTyxBoxSettings::Pending(*full).Ports;
  if (full && fHeld) {
    fHeld = false;
    full->ReleaseSetup();
  }
  // Set even when the box is gone, so later calls use fWanted.
  fSent = true;
  if (!box) return;
  // Each command goes out only if its field is among the changes; the web flag also needs a full
  // box.
  if (fName && fields.contains(QStringLiteral("name"))) box->SetBoxName(*fName);
  if (fLedsOn && fields.contains(QStringLiteral("leds"))) box->SendLeds(*fLedsOn);
  if (full && fWebEnabled && fields.contains(QStringLiteral("web"))) full->SetWebDisabled(!*fWebEnabled);
  // The IP settings go last and mark a restart, which Outstanding waits out.
  if (fIp && (fields.contains(QStringLiteral("ip")) || fields.contains(QStringLiteral("mask")) ||
              fields.contains(QStringLiteral("dhcp")))) {
    box->SetDefault(Ipv4Text(fIp->Ip), Ipv4Text(fIp->Mask), fIp->Dhcp);
    fRestarting = true;
  }
}

void TBoxEdit::Discard() {
  // After Send or an earlier call nothing is held and this does nothing; a box no longer listed is
  // skipped.
  if (!fHeld) return;
  fHeld = false;
  if (TTyxBox* full = FullBox()) {
    full->DiscardPendingSetups();
    full->ReleaseSetup();
  }
}

TTyxFieldChanges TBoxEdit::Outstanding() const {
  TCustomTyxBox* box = Box();
  // A gone box counts as one outstanding change until it reports again.
  if (!box) return {{QStringLiteral("box"), QStringLiteral("gone"), QStringLiteral("reporting")}};
  // While the box reboots or is not alive, only the restart is listed; fRestarting is never
  // cleared, so afterwards the fields are compared as usual.
  if (fRestarting && (box->ReBooting() || !box->Alive()))
    return {{QStringLiteral("restart"), QStringLiteral("restarting"), QStringLiteral("heard again")}};
  const TTyxBoxSettings now = TTyxBoxSettings::Of(*box);
  TTyxFieldChanges out;
  // The port fields asked for that the box does not report yet.
  const size_t ports = std::min(now.Ports.size(), std::min(fWanted.size(), fBefore.Ports.size()));
  for (size_t i = 0; i < ports; ++i) {
    TTyxFieldChanges asked, left;
    const uint32_t firmware = FirmVersion(now.Firmware);
    // asked holds the fields this edit changed from the starting settings, left those the box
    // still reports differently; only fields in both are outstanding, so differences the edit did
    // not ask for are not waited on. Both sides use the current firmware.
    DiffPortSetup(static_cast<int>(i), fBefore.Ports[i], firmware, fWanted[i], firmware, asked);
    DiffPortSetup(static_cast<int>(i), now.Ports[i], firmware, fWanted[i], firmware, left);
    const QSet<QString> askedNames = FieldNames(asked);
    for (const TTyxFieldChange& c : left)
      if (askedNames.contains(c.Field)) out.push_back(c);
  }
  if (fName && now.Name != *fName) out.push_back({QStringLiteral("name"), now.Name, *fName});
  if (fLedsOn && (now.LedsLevel != 0) != *fLedsOn)
    out.push_back({QStringLiteral("leds"), BoxFieldText(now, QStringLiteral("leds")),
                   *fLedsOn ? QStringLiteral("On") : QStringLiteral("Off")});
  // WebDisabled equal to the wanted enabled flag means the box reports the opposite state.
  if (fWebEnabled && now.WebDisabled == *fWebEnabled)
    out.push_back({QStringLiteral("web"), BoxFieldText(now, QStringLiteral("web")),
                   *fWebEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")});
  // A mismatch in address, mask or DHCP is listed once, under ip.
  if (fIp && (now.DefaultIp != fIp->Ip || now.DefaultMask != fIp->Mask || now.UseDHCP != fIp->Dhcp))
    out.push_back({QStringLiteral("ip"), BoxFieldText(now, QStringLiteral("ip")), Ipv4Text(fIp->Ip)});
  return out;
}

}  // namespace vela::cli

namespace vela::cli {

// Each outstanding field for which the box's edit watch holds a not-taken record.
std::vector<TTyxNotTaken> TBoxEdit::NotTaken() const {
  const TTyxBox* full = FullBox();
  if (!full) return {};
  std::vector<TTyxNotTaken> out;
  for (const TTyxFieldChange& c : Outstanding())
    if (const TTyxNotTaken* n = full->EditWatch().NotTakenOf(c.Field)) out.push_back(*n);
  return out;
}

// False when nothing is outstanding; NotTaken gives at most one entry per outstanding field, so
// equal counts mean every one was not taken.
bool TBoxEdit::AllOutstandingNotTaken() const {
  const TTyxFieldChanges outstanding = Outstanding();
  return !outstanding.empty() && NotTaken().size() == outstanding.size();
}

// Does nothing when the box is gone or not a full box.
void TBoxEdit::RepeatUnconfirmed() {
  if (TTyxBox* full = FullBox()) full->RepeatWaitingCommands();
}

}  // namespace vela::cli
