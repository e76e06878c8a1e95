/*
 * Holds one simulated box's state and answers the commands the simulator passes to it. The box
 * keeps its kind, MAC and loopback address, along with public fields such as Name, Ports, Version
 * and RefusedFields that the simulator and tests read and change. Status reports and announcements
 * are built from those fields. Apply dispatches each command and returns an outcome whose flags
 * say whether anything was taken and whether a restart follows. An uninitialised box that receives
 * IP settings is marked configured and restarting, and FinishRestart then turns it into a two-port
 * box with factory port setups.
 */
#include "boxsim/SimBox.h"

#include <QHostAddress>
#include <QStringList>

#include "platform/Endian.h"
#include "tyx/TyxReports.h"

namespace boxsim {

using namespace vela;

namespace {

// The first flag says whether something was taken and the second asks for a restart, so neither
// helper ever restarts the box.
TCommandOutcome Applied(const QString& text = QStringLiteral("applied")) { return {true, false, text}; }
TCommandOutcome Ignored(const QString& why) { return {false, false, QStringLiteral("ignored: ") + why}; }

// The setup a freshly configured box starts with: every port DMX out on the DMX pool.
TOnePortSetup FactoryPortSetup(int port) {
  TOnePortSetup setup;
  setup.EProtocol = tyxp_VelaPool;
  setup.Direction = P_Dmx_Out;
  setup.Universe = static_cast<uint16_t>(port + 1);
  setup.DSize = 512;
  setup.Timeout = 3;
  return setup;
}

// Why the firmware would not take a record, or an empty text when it would.
QString RecordProblem(const TOnePortSetup& setup) {
  // Checks run in order and the first failure is reported: any mode after P_DmxFromEther, then any
  // protocol from tyxp_notdefined on, then more than 512 channels.
  if (setup.Direction > P_DmxFromEther) return QStringLiteral("unknown port mode %1").arg(setup.Direction);
  if (setup.EProtocol >= tyxp_notdefined) return QStringLiteral("unknown protocol %1").arg(setup.EProtocol);
  if (setup.DSize > 512) return QStringLiteral("%1 channels is more than 512").arg(setup.DSize);
  return {};
}

// The record the box keeps: the new one, but the refused fields as they were.
TOnePortSetup KeepRefused(const TOnePortSetup& Old, TOnePortSetup New, const QStringList& Refused) {
  // Each refused name puts back one field of the old record. A name not listed here changes
  // nothing. With "universe" refused, a new record asking for universe 5 keeps the old universe
  // but takes all of its other fields.
  for (const QString& field : Refused) {
    if (field == u"mode") New.Direction = Old.Direction;
    if (field == u"protocol") New.EProtocol = Old.EProtocol;
    if (field == u"subnet") New.SubNet = Old.SubNet;
    if (field == u"universe") New.Universe = Old.Universe;
    if (field == u"offset") New.fUniverseIsChannel = Old.fUniverseIsChannel;
    if (field == u"timeout") New.Timeout = Old.Timeout;
    if (field == u"size") New.DSize = Old.DSize;
    if (field == u"termination") New.Termination = Old.Termination;
  }
  return New;
}

}  // namespace

TSimBox::TSimBox(TTyxKind kind, const TEmac& mac, uint32_t address) : fKind(kind), fMac(mac), fAddress(address) {
  // The number of port records follows the kind's port count.
  Ports.resize(static_cast<size_t>(TyxKindPortCount(kind)));
}

QString TSimBox::Label(int index) const {
  return QStringLiteral("box %1 %2 %3 %4")
      .arg(index)
      .arg(TyxKindText(fKind), MacText(fMac), QHostAddress(fAddress).toString());
}

QByteArray TSimBox::NextStatusReport() {
  // An uninitialised box produces an empty array, and SendFromBox would still pass that on to
  // Send.
  if (Uninitialised()) return {};
  TTyxStatusReport report;
  report.ReportType = fKind == E_Tyx8_10 ? RT_EightPortBox : RT_TwoPortBox;
  report.Mac = fMac;
  report.SVersion = Version;
  report.Ports = Ports;
  report.Name = Name;
  report.DefaultIp = DefaultIp;
  report.DefaultMask = DefaultMask;
  report.UseDHCP = UseDHCP;
  report.LedsLevel = LedsLevel;
  report.WebDisabled = WebDisabled;
  report.NeedReboot = NeedReboot;
  // Counts the reports built, so the first report carries 1 and polls and periodic reports share
  // the count.
  report.Debug1 = ++fReportCount;
  return BuildStatusReport(report);
}

QByteArray TSimBox::Announcement() const { return BuildAnnouncement(fMac, Name); }

TCommandOutcome TSimBox::Apply(const TTyxCommandPacket& command, int restartMs) {
  const QByteArray& data = command.Data;
  switch (command.Command) {
    case TC_PortSetup2:
    case TC_PortSetup8: return ApplyPortSetup(command);
    case TC_SetName:
      // Name, LED and web commands each need at least one data byte and each honour their own
      // refused name: "name", "leds" or "web".
      if (data.isEmpty()) return Ignored(QStringLiteral("no name field"));
      if (RefusedFields.contains(u"name")) return Ignored(QStringLiteral("refusing changes of the name"));
      Name = ReadNameField(BytesOf(data));
      return Applied();
    case TC_Identify: return Applied(QStringLiteral("identifying: LEDs blink"));
    case TC_SetIp: return ApplySetIp(command, restartMs);
    case TC_Leds:
      if (data.isEmpty()) return Ignored(QStringLiteral("no LED byte"));
      if (RefusedFields.contains(u"leds")) return Ignored(QStringLiteral("refusing changes of the LEDs"));
      LedsLevel = static_cast<uint8_t>(data[0]);
      return Applied();
    case TC_WebAdmin: {
      if (data.isEmpty()) return Ignored(QStringLiteral("no web administration byte"));
      if (RefusedFields.contains(u"web")) return Ignored(QStringLiteral("refusing changes of the web flag"));
      // A nonzero byte disables the web server. NeedReboot is set only when the value actually
      // changes, and FinishRestart clears it.
      const bool disabled = data[0] != 0;
      // The web server starts or stops with the next restart only.
      if (disabled != WebDisabled) NeedReboot = true;
      WebDisabled = disabled;
      return Applied();
    }
    case TC_Flash: return Applied(QStringLiteral("flash requested (no firmware is written)"));
    default: return Ignored(QStringLiteral("unknown command %1").arg(command.Command));
  }
}

// Each record is checked on its own. A good record replaces the old one, minus the refused fields,
// and a bad record leaves the old one in place. If one of two ports is refused, the outcome is
// "partly applied" with the first flag true. If both are refused, that flag is false.
TCommandOutcome TSimBox::ApplyPortSetup(const TTyxCommandPacket& command) {
  const int count = TyxKindPortCount(fKind);
  if (count == 0) return Ignored(QStringLiteral("an uninitialised box has no ports"));
  // An eight-port box accepts only TC_PortSetup8 and any other box accepts only TC_PortSetup2. The
  // data must hold the reserved header plus one fixed-size record per port.
  const uint16_t expected = count == 8 ? TC_PortSetup8 : TC_PortSetup2;
  if (command.Command != expected) {
    return Ignored(QStringLiteral("a %1 takes port setups as command %2").arg(TyxKindText(fKind)).arg(expected));
  }
  const qsizetype needed = kTyxSetupReservedSize + count * TOnePortSetup::kSize;
  if (command.Data.size() < needed) {
    return Ignored(QStringLiteral("%1 data bytes, a port setup needs %2").arg(command.Data.size()).arg(needed));
  }
  const auto bytes = BytesOf(command.Data);
  QStringList refused;
  for (int i = 0; i < count; ++i) {
    const auto record = TOnePortSetup::FromBytes(
        bytes.subspan(static_cast<size_t>(kTyxSetupReservedSize + i * TOnePortSetup::kSize), TOnePortSetup::kSize));
    const QString problem = RecordProblem(record);
    if (problem.isEmpty()) {
      Ports[static_cast<size_t>(i)] = KeepRefused(Ports[static_cast<size_t>(i)], record, RefusedFields);
    } else {
      refused << QStringLiteral("port %1 refused (%2)").arg(i).arg(problem);
    }
  }
  if (refused.isEmpty())
    return RefusedFields.isEmpty()
               ? Applied()
               : Applied(QStringLiteral("applied but for %1").arg(RefusedFields.join(QStringLiteral(", "))));
  return {refused.size() < count, false, QStringLiteral("partly applied: ") + refused.join(QStringLiteral(", "))};
}

TCommandOutcome TSimBox::ApplySetIp(const TTyxCommandPacket& command, int restartMs) {
  if (command.Data.size() < kTyxSetIpDataSize) {
    return Ignored(
        QStringLiteral("%1 data bytes, IP settings need %2").arg(command.Data.size()).arg(kTyxSetIpDataSize));
  }
  // The IP is read big-endian and the mask little-endian, and the DHCP flag is byte 8. restartMs
  // only appears in the text, while the simulator's timer ends the restart.
  const auto* p = reinterpret_cast<const uint8_t*>(command.Data.constData());
  DefaultIp = GetBE32(p);
  DefaultMask = GetLE32(p + 4);
  UseDHCP = p[8];
  if (Uninitialised()) fConfigured = true;
  fRestarting = true;
  // The box keeps its loopback address: the simulator never leaves 127.0.0.0/8.
  return {true, true, QStringLiteral("restarting for %1 ms").arg(restartMs)};
}

bool TSimBox::PoolInputPort(int port) const {
  // A port number out of range gives false rather than an error.
  if (port < 0 || port >= static_cast<int>(Ports.size())) return false;
  const TOnePortSetup& setup = Ports[static_cast<size_t>(port)];
  return setup.Direction == P_Dmx_In && EffectivePortProtocol(setup, FirmVersion(Version)) == tyxp_VelaPool;
}

TDmxOneBlock TSimBox::PoolLevels(int port) const {
  TDmxOneBlock levels{};
  for (int i = 0; i < kDmxChannels; ++i)
    levels[static_cast<size_t>(i)] = static_cast<uint8_t>((i / 16) * 8 + port * 64 + fPoolPhase);
  return levels;
}

void TSimBox::FinishRestart() {
  fRestarting = false;
  NeedReboot = false;
  // Only a box that was uninitialised and has since been configured changes kind. A restarted box
  // that is already configured keeps its kind and ports.
  if (Uninitialised() && fConfigured) {
    fKind = E_Tyx2_100;
    Ports.clear();
    for (int i = 0; i < TyxKindPortCount(fKind); ++i) Ports.push_back(FactoryPortSetup(i));
  }
}

}  // namespace boxsim
