/*
 * Builds box objects, keeps their identity, addresses and restart state, sends their commands, and
 * takes their status reports. Create makes the object and runs Init, and CreateDetected then
 * overwrites MAC, IP and name from the detection. Commands are built with the box MAC and go to
 * CommandSender(), which is the sender set on the box or else an owner that implements
 * ITyxCommandSender. A TTyxBox routes each command that asks for a setting through Asked, so its
 * edit watch can compare later reports against the value asked for. TakeStatusReport writes a
 * report into the box, and ReportDiffers checks without writing anything. Any change a report
 * would set, made some other way, forgets the report fingerprint, so the next report is taken in
 * full.
 */
#include "tyx/TyxBox.h"

#include <algorithm>

#include "dmx/DmxBlock.h"
#include "tyx/TyxCommands.h"

namespace vela {

VELA_CLASS_IMPL(TCustomTyxBox, TDmxAdapter)
VELA_CLASS_IMPL(TTyxBox, TCustomTyxBox)

namespace {
// CommandDestination sends here for every box that is not a WAN box.
constexpr uint32_t kStatusGroupAddress = 0xED010101u;  // 237.1.1.1
}  // namespace

// Each hook is a function-local static, so every caller shares one std::function, empty until the
// GUI installs it; callers test it before calling, as ShowIpDialog does.
std::function<bool(TIpSettings& InOut)>& TyxIpDialogHook() {
  static std::function<bool(TIpSettings&)> hook;
  return hook;
}

std::function<bool(TCustomTyxBox& Box)>& TyxRestartQuestionHook() {
  static std::function<bool(TCustomTyxBox&)> hook;
  return hook;
}

std::function<QObject*(TTyxBox& Box, QObject* Owner)>& TyxSetupFrameHook() {
  static std::function<QObject*(TTyxBox&, QObject*)> hook;
  return hook;
}

// Null until the box setup library stores its editor class here.
const void*& TyxSetupEditorClass() {
  static const void* editor = nullptr;
  return editor;
}

// ---------------------------------------------------------------------------
// Construction

TCustomTyxBox::~TCustomTyxBox() = default;

// The kind comes first because it also sets the port count. The name is first the kind text, "-"
// and the MAC name, then replaced by Name when one is given.
void TCustomTyxBox::Init(TTyxKind Kind, const QString& MacName, const QString& Name) {
  SetBoxKind(Kind);
  SetNoAliveOnInput(true);
  UseDoubleIcon = false;
  fMacName = MacName;
  SetName(KindText() + '-' + fMacName);
  // Boxes made by hand (dummies) bring a name of their own.
  if (!Name.isEmpty()) SetName(Name);
  SetAliveTimeout(10);
  FBehaveFlags += bh_HartBeat;
  LoadSettings1();
}

// The plain constructor leaves the box unset; Init gives it kind, name and the heartbeat
// behaviour.
TCustomTyxBox* TCustomTyxBox::Create(TTyxKind Kind, const QString& MacName, const QString& Name) {
  auto* box = SNew<TCustomTyxBox>();
  box->Init(Kind, MacName, Name);
  return box;
}

TCustomTyxBox* TCustomTyxBox::CreateDetected(TTyxKind Kind, const TEmac& Mac, uint32_t Ip, const QString& Name) {
  TCustomTyxBox* box = Create(Kind, vela::MacName(Mac), Name);
  box->UpdateFromDetection(Name, Ip, Mac);
  return box;
}

// The name is reset to the kind-and-MAC form before Name is applied, so a detection with an empty
// name replaces a name set earlier.
void TCustomTyxBox::UpdateFromDetection(const QString& Name, uint32_t Ip, const TEmac& Mac) {
  fBoxMac = Mac;
  fIP = Ip;
  fMacName = vela::MacName(Mac);
  SetName(KindText() + '-' + fMacName);
  // A box without a name of its own keeps the kind-and-MAC name.
  if (!Name.isEmpty()) SetName(Name);
  SetIsDetected(true);
}

// A kind whose port count is 0 leaves the ports alone; otherwise SetNumPorts runs, which on a
// TTyxBox also rebuilds the port records.
void TCustomTyxBox::SetBoxKind(TTyxKind Value) {
  fBoxKind = Value;
  ForgetReportFingerprint();
  // Uninitialized (and an unknown kind) leave the port count as it is.
  if (const int count = TyxKindPortCount(Value); count != 0) SetNumPorts(count);
}

// ---------------------------------------------------------------------------
// Texts

QString TCustomTyxBox::StatusText() const {
  // Order sets priority: a restarting box shows "Rebooting" even while it needs a reboot.
  if (FReBooting) return QStringLiteral("Rebooting");
  if (NeedReboot()) return QStringLiteral("Save Changes");
  return fAlive ? QStringLiteral("Alive") : QStringLiteral("Not Alive");
}

QString TCustomTyxBox::GetNodetext() {
  return KindText() + ' ' + Name() + QStringLiteral(" (") + fMacName + ' ' + IpStr() + ')';
}

QString TCustomTyxBox::RegistryName() { return KindText() + '-' + fMacName; }

// ---------------------------------------------------------------------------
// Properties

void TCustomTyxBox::SetName(const QString& Value) {
  ForgetReportFingerprint();
  TDmxAdapter::SetName(Value);
}

void TCustomTyxBox::SetIP(uint32_t Value) {
  // Returns early on an unchanged address, so the views are told only of real changes.
  if (Value == fIP) return;
  fIP = Value;
  DataChanged();
}

uint32_t TCustomTyxBox::CommandDestination() const { return FWanBox ? fIP : kStatusGroupAddress; }

void TCustomTyxBox::SetWanBox(bool Value) {
  FWanBox = Value;
  // DMX for a WAN box goes out of its in area, one block per port.
  if (Value) EnsureInArea(FNumPorts, true);
}

void TCustomTyxBox::SourceDropped(TDmxBlock* Input) {
  // Dropping a universe on a WAN box's in block is how DMX is relayed to it.
  if (Input && BlocksEditable(Input->Area())) Input->SetEnabled(true);
}

void TCustomTyxBox::SetAlive(bool Value) {
  TDmxAdapter::SetAlive(Value);
  if (Value && FReBooting) {
    FReBooting = false;
    DataChanged();
  }
}

// A live box sets the flag before SetAlive(false), which does not clear it, and only becoming
// alive again ends it. Asked on a box that is not alive, the flag stays false, so such a box never
// shows "Rebooting".
void TCustomTyxBox::SetReBooting(bool Value) {
  if (Value == FReBooting) return;
  if (Value && fAlive) {
    FReBooting = true;
    SetAlive(false);
    return;
  }
  FReBooting = false;
  DataChanged();
}

// ---------------------------------------------------------------------------
// Commands

ITyxCommandSender* TCustomTyxBox::CommandSender() const {
  // An explicit sender wins; otherwise dynamic_cast gives null when the owner does not implement
  // the interface, and commands then go nowhere.
  if (fSender) return fSender;
  return dynamic_cast<ITyxCommandSender*>(SOwner());
}

// True once the packet is handed to the sender; whether it reaches the box is not known here.
bool TCustomTyxBox::SendPacket(const QByteArray& Packet) {
  ITyxCommandSender* sender = CommandSender();
  if (!sender) return false;
  sender->SendToBox(*this, Packet);
  return true;
}

bool TCustomTyxBox::SendCommand(uint16_t Code, std::span<const uint8_t> Data) {
  return SendPacket(BuildCommand(Code, fBoxMac, Data));
}

QString TCustomTyxBox::Title() const {
  const QString name = NameIfName().trimmed();
  return name.isEmpty() ? MacText() : name;
}

void TCustomTyxBox::Identify() { SendPacket(BuildIdentifyCommand(fBoxMac)); }

void TCustomTyxBox::FlashMe() { SendPacket(BuildFlashCommand(fBoxMac)); }

void TCustomTyxBox::SetBoxName(const QString& Name) {
  const QByteArray packet = BuildSetNameCommand(fBoxMac, Name);
  // The name as the box will store it: trimmed, cut, in its character set.
  const QString stored = ReadNameField(MakeNameField(Name));
  if (SendPacket(packet)) Asked(packet, [&](TTyxBoxSettings& S) { S.Name = stored; });
}

void TCustomTyxBox::SendLeds(bool On) {
  const QByteArray packet = BuildLedsCommand(fBoxMac, On);
  // Asked records 255 or 0 even when SetLedsLevel was called with another level: 40 is sent as
  // "on" and watched as 255.
  if (SendPacket(packet)) Asked(packet, [&](TTyxBoxSettings& S) { S.LedsLevel = On ? 255 : 0; });
}

void TCustomTyxBox::SetDefault(uint32_t Ip, uint32_t Mask, uint8_t Dhcp) {
  SendPacket(BuildSetIpCommand(fBoxMac, Ip, Mask, Dhcp));
}

bool TCustomTyxBox::SetDefault(const QString& IpText, const QString& MaskText, uint8_t Dhcp) {
  // An unreadable text would otherwise become 255.255.255.255 on the box.
  const std::optional<uint32_t> ip = ParseIpv4(IpText);
  const std::optional<uint32_t> mask = ParseIpv4(MaskText);
  if (!ip || !mask) return false;
  SetDefault(*ip, *mask, Dhcp);
  // The restart is marked only after the packet went out, and only for texts that parsed.
  SetReBooting(true);
  return true;
}

void TCustomTyxBox::SetCurrentIp() {
  SetDefault(FDefaultIp, FDefaultMask, FUseDHCP);
  SetReBooting(true);
}

// Goes through the text overload, so the stored defaults are sent and, when their texts parse, the
// box is marked restarting.
void TCustomTyxBox::SaveAndReboot() { SetDefault(Ipv4Text(FDefaultIp), Ipv4Text(FDefaultMask), FUseDHCP); }

bool TCustomTyxBox::ShowIpDialog() {
  auto& hook = TyxIpDialogHook();
  if (!hook) return false;
  // The dialog opens on the stored defaults; false when no hook is installed, on cancel, or when
  // the result does not parse.
  TIpSettings settings{FDefaultIp, FDefaultMask, FUseDHCP};
  if (!hook(settings)) return false;
  return SetDefault(Ipv4Text(settings.DefaultIp), Ipv4Text(settings.Mask), settings.Dhcp);
}

// ---------------------------------------------------------------------------
// TTyxBox: construction and state

TTyxBox::~TTyxBox() { SetNumPorts(0); }

TTyxBox* TTyxBox::Create(TTyxKind Kind, const QString& MacName, const QString& Name) {
  auto* box = SNew<TTyxBox>();
  box->Init(Kind, MacName, Name);
  return box;
}

TTyxBox* TTyxBox::CreateDetected(TTyxKind Kind, const TEmac& Mac, uint32_t Ip, const QString& Name) {
  TTyxBox* box = Create(Kind, vela::MacName(Mac), Name);
  box->UpdateFromDetection(Name, Ip, Mac);
  return box;
}

void TTyxBox::SetNumPorts(int Count) {
  // Returns early only when the count and the record vector both match. Otherwise every record is
  // replaced by an empty one, so a resize loses all setups, even those of ports that remain.
  if (Count == FNumPorts && static_cast<int>(fTyxPorts.size()) == Count) return;
  TCustomTyxBox::SetNumPorts(Count);
  fTyxPorts.assign(static_cast<size_t>(Count), TTyxPort{});
}

void TTyxBox::SetAlive(bool Value) {
  TCustomTyxBox::SetAlive(Value);
  // Until the next full report the pending setups may be stale.
  if (!Value) {
    SetupReceived = false;
    ForgetReportFingerprint();
  }
}

QString TTyxBox::StatusText() const { return TCustomTyxBox::StatusText(); }

void TTyxBox::SetNeedReboot(bool Value) {
  // Unchanged values return early, so neither the fingerprint nor the views are touched.
  if (Value == FNeedReboot) return;
  FNeedReboot = Value;
  ForgetReportFingerprint();
  DataChanged();
}

void TTyxBox::SetLedsLevel(uint8_t Value) {
  // Only a change is sent; any nonzero level turns the LEDs on.
  if (Value == FLedsLevel) return;
  FLedsLevel = Value;
  ForgetReportFingerprint();
  SendLeds(Value != 0);
}

void TTyxBox::SetWebDisabled(bool Value) {
  // FWebDisabled is not changed here; it follows the report once the box takes the command.
  const QByteArray packet = BuildWebAdminCommand(fBoxMac, Value);
  if (SendPacket(packet)) Asked(packet, [&](TTyxBoxSettings& S) { S.WebDisabled = Value; });
}

void TTyxBox::Asked(const QByteArray& Packet, const std::function<void(TTyxBoxSettings&)>& Change) {
  // Before is the box as last confirmed, and asked is that with only Change applied, so the watch
  // knows which fields the packet should move.
  const TTyxBoxSettings before = TTyxBoxSettings::Confirmed(*this);
  TTyxBoxSettings asked = before;
  Change(asked);
  fEditWatch.Sent(Packet, before, asked);
  // The reports that follow are looked at in full until they show it.
  ForgetReportFingerprint();
}

void TTyxBox::RepeatWaitingCommands() {
  // Packets go out as they are, without passing through Asked again.
  for (const QByteArray& packet : fEditWatch.TakeUnrepeated()) SendPacket(packet);
}

void TTyxBox::SetDirtyOnNext(bool Value) {
  fDirtyOnNext = Value;
  ForgetReportFingerprint();
  // Only setting it fires the detected-changed event; the next report that reaches the notify step
  // clears it.
  if (Value) FireDetectedChanged();
}

void TTyxBox::SetMaxMin(int Min1, int Max1, int Min2, int Max2) {
  // Values are stored as given, in two entries, the first pair then the second.
  fChRange[0] = {static_cast<uint16_t>(Min1), static_cast<uint16_t>(Max1)};
  fChRange[1] = {static_cast<uint16_t>(Min2), static_cast<uint16_t>(Max2)};
}

// ---------------------------------------------------------------------------
// Status reports

bool TTyxBox::TakeStatusReport(const TTyxStatusReport& Report) {
  // A report without port records returns before anything is touched, fingerprint included.
  if (!Report.HasPorts) return false;
  // The box may no longer hold the report it kept the fingerprint of; the
  // manager keeps this one's after a take that changed nothing.
  ForgetReportFingerprint();
  bool changed = false;
  // Extra records in the report are ignored, and ports beyond the report keep their setups.
  const size_t count = std::min(fTyxPorts.size(), Report.Ports.size());
  // Records are written only where they differ: most reports change nothing.
  for (size_t i = 0; i < count; ++i) {
    TTyxPort& port = fTyxPorts[i];
    if (port.Setup != Report.Ports[i]) {
      changed = true;
      port.Setup = Report.Ports[i];
    }
    // Each report overwrites the pending setup with the reported one, and this does not count as a
    // change.
    if (port.NewSetup != Report.Ports[i]) port.NewSetup = Report.Ports[i];
  }
  fSVersion = Report.SVersion;
  if (Report.HasSettings) {
    // All five settings are replaced together as soon as any one differs.
    if (FLedsLevel != Report.LedsLevel || FWebDisabled != Report.WebDisabled || FDefaultIp != Report.DefaultIp ||
        FDefaultMask != Report.DefaultMask || FUseDHCP != Report.UseDHCP) {
      FLedsLevel = Report.LedsLevel;
      FWebDisabled = Report.WebDisabled;
      FDefaultIp = Report.DefaultIp;
      FDefaultMask = Report.DefaultMask;
      FUseDHCP = Report.UseDHCP;
      changed = true;
    }
    // Only the two-port report carries the need-reboot flag.
    if (Report.ReportType == RT_TwoPortBox) SetNeedReboot(Report.NeedReboot);
    // The debug word is taken without counting as a change.
    fDebug1 = Report.Debug1;
    if (fName != Report.Name) {
      SetName(Report.Name);
      changed = true;
    }
  }
  // Views are told once per report, and also when a refused edit asked for a redraw through
  // dirty-on-next.
  if (changed || fDirtyOnNext) {
    FireDetectedChanged();
    fDirtyOnNext = false;
    DataChanged();
  }
  // Both flags are set on every report with ports; HoldsReport needs both.
  SetupReceived = true;
  fReportTaken = true;
  if (fEditWatch.Active()) {
    std::vector<QByteArray> resend;
    // The watch compares against the settings as they stand after this report; it hands back
    // packets to send again and fields it found not taken, which collect until TakeNewlyNotTaken.
    std::vector<TTyxNotTaken> marked = fEditWatch.ReportTaken(TTyxBoxSettings::Confirmed(*this), resend);
    for (const QByteArray& packet : resend) SendPacket(packet);
    fNewlyNotTaken.insert(fNewlyNotTaken.end(), marked.begin(), marked.end());
  }
  // Dirty-on-next alone still notifies but returns false.
  return changed;
}

// Checks the same fields TakeStatusReport writes, plus firmware, and stops at the first
// difference. Ports beyond the shorter list are not compared, and the need-reboot flag counts only
// in a two-port report.
bool TTyxBox::ReportDiffers(const TTyxStatusReport& Report) const {
  if (!Report.HasPorts) return false;
  if (fSVersion != Report.SVersion) return true;
  const size_t count = std::min(fTyxPorts.size(), Report.Ports.size());
  for (size_t i = 0; i < count; ++i)
    if (fTyxPorts[i].Setup != Report.Ports[i]) return true;
  if (!Report.HasSettings) return false;
  if (FLedsLevel != Report.LedsLevel || FWebDisabled != Report.WebDisabled || FDefaultIp != Report.DefaultIp ||
      FDefaultMask != Report.DefaultMask || FUseDHCP != Report.UseDHCP)
    return true;
  if (Report.ReportType == RT_TwoPortBox && FNeedReboot != Report.NeedReboot) return true;
  return NameIfName() != Report.Name;
}

}  // namespace vela
