/*
 * Checks datagrams heard on the status and announcement sockets, turns outgoing command packets
 * into readable text, and builds, formats and emits box events. StatusDatagramFault and
 * AnnouncementFault return a reason text, or null when the datagram is acceptable. CountMalformed
 * collects such rejects, and FlushMalformed turns them into at most one Malformed event per
 * second. TTyxBoxEvent renders itself as a log line or as JSON. TTyxBoxEvents builds events only
 * while Wanted reports a receiver on BoxEvent, and connectNotify sets the flag that lets Wanted
 * skip asking Qt until a first connection.
 */
#include "tyx/TyxBoxEvents.h"

#include <QJsonArray>
#include <QMetaMethod>

#include "platform/Endian.h"
#include "platform/Ipv4.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxReports.h"

namespace vela {

namespace {

// Least gap between two Malformed events; datagrams counted in between are folded into the next
// one.
constexpr qint64 kMalformedIntervalMs = 1000;

// Data lengths of the commands this tool sends; the status socket hears its
// own multicast commands again.
int CommandDataSize(uint16_t Code) {
  // Returns -1 for codes this tool does not send, so StatusDatagramFault rejects them; for example
  // TC_PortSetup2 expects the reserved area plus two port blocks.
  switch (Code) {
    case TC_PortSetup2: return kTyxSetupReservedSize + 2 * TOnePortSetup::kSize;
    case TC_PortSetup8: return kTyxSetupReservedSize + 8 * TOnePortSetup::kSize;
    case TC_SetName: return kTyxNameFieldSize;
    case TC_Identify:
    case TC_Flash: return 0;
    case TC_SetIp: return kTyxSetIpDataSize;
    case TC_Leds:
    case TC_WebAdmin: return 1;
    default: return -1;
  }
}

// Setting 0 reads as "off"; any other value is shown as its number.
QString DhcpText(uint8_t Setting) { return Setting == 0 ? QStringLiteral("off") : QString::number(Setting); }

}  // namespace

// ---------------------------------------------------------------------------
// Datagram checks

const char* StatusDatagramFault(std::span<const uint8_t> Datagram) {
  // The first two bytes hold the little-endian type, so anything shorter cannot be classified.
  if (Datagram.size() < 2) return "datagram too short";
  const uint16_t type = GetLE16(Datagram.data());
  // A report longer than its full size passes; only a shorter one is a fault.
  if (type == RT_TwoPortBox || type == RT_EightPortBox) {
    const size_t full = type == RT_TwoPortBox ? kTyxReportSize1 : kTyxReportSize101;
    return Datagram.size() < full ? "short status report" : nullptr;
  }
  // Polls and commands must match their size exactly, unlike reports, which only need a minimum
  // length.
  if (type == TC_Poll && Datagram.size() == static_cast<size_t>(kTyxPollSize)) return nullptr;
  const int data = CommandDataSize(type);
  if (data >= 0 && Datagram.size() == static_cast<size_t>(kTyxCommandHeaderSize + data)) return nullptr;
  return "neither a status report nor a command";
}

const char* AnnouncementFault(std::span<const uint8_t> Datagram) {
  if (Datagram.size() < kTyxAnnouncementHeaderSize) return "datagram too short";
  // The type sits at offset 4, which the header length check above guarantees is readable.
  if (GetLE16(Datagram.data() + 4) != kTyxAnnouncementType) return "not an announcement";
  return Datagram.size() < kTyxAnnouncementSize ? "short announcement" : nullptr;
}

// For port setup, each port block sent is diffed against the setup the box last reported, and the
// differences fill Changes when the caller passes one. Only a TTyxBox gets diffed; for any other
// box, or a null one, the text reads "as reported". The box firmware is passed for both sides of
// the diff.
QString DescribeCommandFor(const TCustomTyxBox* Box, std::span<const uint8_t> Packet, TTyxFieldChanges* Changes) {
  const std::optional<TTyxCommandPacket> command = ParseCommandPacket(Packet);
  if (!command) return QStringLiteral("%1 bytes that are no command").arg(Packet.size());
  const auto data = BytesOf(command->Data);
  switch (command->Command) {
    case TC_PortSetup2:
    case TC_PortSetup8: {
      TTyxFieldChanges changes;
      if (Box && Box->InheritsFrom(TTyxBox::StaticClass())) {
        const auto* box = static_cast<const TTyxBox*>(Box);
        const uint32_t firmware = box->FirmVersion();
        for (int i = 0; i < box->NumPorts(); ++i) {
          const size_t at = static_cast<size_t>(kTyxSetupReservedSize + i * TOnePortSetup::kSize);
          // Stops at the first block that would run past the data, so a short packet diffs only
          // its complete ports.
          if (at + TOnePortSetup::kSize > data.size()) break;
          const TOnePortSetup sent = TOnePortSetup::FromBytes(data.subspan(at, TOnePortSetup::kSize));
          DiffPortSetup(i, *box->PortSetup(i), firmware, sent, firmware, changes);
        }
      }
      // Empty changes means either that nothing differs or that no diff was possible.
      const QString text = changes.empty() ? QStringLiteral("port setup (as reported)")
                                           : QStringLiteral("port setup: ") + ChangesText(changes);
      if (Changes) *Changes = std::move(changes);
      return text;
    }
    case TC_SetName: return QStringLiteral("set name \"%1\"").arg(ReadNameField(data));
    case TC_Identify: return QStringLiteral("identify");
    case TC_Flash: return QStringLiteral("flash");
    case TC_SetIp:
      // Data that is too short falls through to the generic text at the end.
      if (data.size() < static_cast<size_t>(kTyxSetIpDataSize)) break;
      // The IP is read big-endian and the mask little-endian, with the DHCP byte at offset 8.
      return QStringLiteral("set IP settings: ip %1, mask %2, DHCP %3 (the box restarts)")
          .arg(Ipv4Text(GetBE32(data.data())), Ipv4Text(GetLE32(data.data() + 4)), DhcpText(data[8]));
    case TC_Leds:
      if (data.empty()) break;
      return data[0] != 0 ? QStringLiteral("LEDs on") : QStringLiteral("LEDs off");
    case TC_WebAdmin:
      if (data.empty()) break;
      // A non-zero byte means disabled, the reverse of the LED command.
      return data[0] != 0 ? QStringLiteral("web administration disabled")
                          : QStringLiteral("web administration enabled");
    case TC_Poll: return QStringLiteral("poll");
    default: break;
  }
  // Covers unknown codes and known codes whose data was too short.
  return QStringLiteral("command %1 (%2 data bytes)").arg(command->Command).arg(data.size());
}

// ---------------------------------------------------------------------------
// Texts

QString TTyxBoxEvent::KindName(TTyxEventKind Kind) {
  // These short tags fill the JSON "event" field and are the fallback for Text.
  switch (Kind) {
    case TTyxEventKind::Found: return QStringLiteral("found");
    case TTyxEventKind::Replaced: return QStringLiteral("replaced");
    case TTyxEventKind::WentSilent: return QStringLiteral("silent");
    case TTyxEventKind::CameBack: return QStringLiteral("back");
    case TTyxEventKind::Restarted: return QStringLiteral("restarted");
    case TTyxEventKind::SettingsChanged: return QStringLiteral("changed");
    case TTyxEventKind::CommandSent: return QStringLiteral("command");
    case TTyxEventKind::Malformed: return QStringLiteral("malformed");
    case TTyxEventKind::NotTaken: return QStringLiteral("not-taken");
    case TTyxEventKind::Refused: return QStringLiteral("refused");
  }
  return QStringLiteral("??");
}

QString TTyxBoxEvent::BoxText() const {
  // Events without a box render an empty box part.
  if (!HasBox) return QString();
  QString text = QStringLiteral("%1 \"%2\" %3 %4").arg(TyxKindText(BoxKind), Name, MacText(Mac), Ipv4Text(Ip));
  if (WanBox) text += QStringLiteral(" (WAN box)");
  return text;
}

QString TTyxBoxEvent::Text() const {
  const QString box = BoxText();
  switch (Kind) {
    case TTyxEventKind::Found: return QStringLiteral("found ") + box;
    // Detail fills the slot before "box", naming what was replaced.
    case TTyxEventKind::Replaced: return QStringLiteral("replaced %1 box by ").arg(Detail) + box;
    case TTyxEventKind::WentSilent: return QStringLiteral("silent ") + box + QStringLiteral(": Not Alive");
    case TTyxEventKind::CameBack: return QStringLiteral("back ") + box;
    case TTyxEventKind::Restarted: return QStringLiteral("restarted ") + box + QStringLiteral(": back from restart");
    case TTyxEventKind::SettingsChanged:
      return QStringLiteral("changed ") + box + QStringLiteral(": ") + ChangesText(Changes);
    case TTyxEventKind::CommandSent:
      // Without a box, the command went to the whole status group.
      return QStringLiteral("command %1 to %2: %3")
          .arg(Code)
          .arg(HasBox ? box : QStringLiteral("the status group"), Detail);
    case TTyxEventKind::Malformed:
      // Count picks the plural, e.g. 1 gives "datagram" and 3 gives "datagrams".
      return QStringLiteral("malformed %1 datagram%2 (first: %3)").arg(Count).arg(Count == 1 ? "" : "s", Detail);
    case TTyxEventKind::NotTaken:
      return QStringLiteral("not taken ") + box + QStringLiteral(": the box did not take ") + Detail;
    case TTyxEventKind::Refused: return Detail;  // names the box and port itself
  }
  // Reached only for a Kind value outside the enumerators.
  return KindName(Kind);
}

QString TTyxBoxEvent::Line() const {
  return Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') + Text();
}

QJsonObject TTyxBoxEvent::ToJson() const {
  QJsonObject o;
  // JSON uses ISO time with milliseconds, while Line uses a fixed local format.
  o.insert(QStringLiteral("time"), Time.toString(Qt::ISODateWithMs));
  o.insert(QStringLiteral("event"), KindName(Kind));
  if (HasBox) {
    o.insert(QStringLiteral("kind"), TyxKindText(BoxKind));
    o.insert(QStringLiteral("name"), Name);
    o.insert(QStringLiteral("mac"), MacText(Mac));
    o.insert(QStringLiteral("ip"), Ipv4Text(Ip));
    if (WanBox) o.insert(QStringLiteral("wan"), true);
  }
  if (!Changes.empty()) {
    QJsonArray changes;
    for (const TTyxFieldChange& c : Changes)
      changes.append(QJsonObject{
          {QStringLiteral("field"), c.Field}, {QStringLiteral("old"), c.Old}, {QStringLiteral("new"), c.New}});
    o.insert(QStringLiteral("changes"), changes);
  }
  // Only the kinds that fill Code, Count or Detail add those keys.
  if (Kind == TTyxEventKind::CommandSent) {
    o.insert(QStringLiteral("code"), Code);
    o.insert(QStringLiteral("meaning"), Detail);
  } else if (Kind == TTyxEventKind::Malformed) {
    o.insert(QStringLiteral("count"), Count);
    o.insert(QStringLiteral("detail"), Detail);
  } else if (Kind == TTyxEventKind::Replaced || Kind == TTyxEventKind::NotTaken || Kind == TTyxEventKind::Refused) {
    o.insert(QStringLiteral("detail"), Detail);
  }
  return o;
}

// ---------------------------------------------------------------------------
// The stream

TTyxBoxEvents::TTyxBoxEvents(QObject* Parent) : QObject(Parent) {}

bool TTyxBoxEvents::Wanted() const {
  // Asking Qt takes a lock; until anyone ever connected, the answer is known.
  if (!fEverConnected) return false;
  // Static, so the signal's meta method is resolved once per process.
  static const QMetaMethod signal = QMetaMethod::fromSignal(&TTyxBoxEvents::BoxEvent);
  return isSignalConnected(signal);
}

// Qt calls this for a connection to any signal of this object, so the flag can be set by other
// signals too; Wanted then still asks isSignalConnected.
void TTyxBoxEvents::connectNotify(const QMetaMethod& Signal) {
  fEverConnected = true;
  QObject::connectNotify(Signal);
}

// Snapshots the box fields at this moment; a null box leaves HasBox false and the box fields
// default.
TTyxBoxEvent TTyxBoxEvents::Make(TTyxEventKind Kind, const TCustomTyxBox* Box) {
  TTyxBoxEvent event;
  event.Kind = Kind;
  event.Time = QDateTime::currentDateTime();
  if (Box) {
    event.HasBox = true;
    event.BoxKind = Box->BoxKind();
    event.Mac = Box->BoxMac();
    event.Ip = Box->IP();
    event.Name = Box->NameIfName();
    event.WanBox = Box->WanBox();
  }
  return event;
}

// The event is only built when someone listens.
void TTyxBoxEvents::Tell(TTyxEventKind Kind, const TCustomTyxBox* Box) {
  if (Wanted()) Emit(Make(Kind, Box));
}

// Every reject bumps the running total, but only the first one since the last flush keeps its
// reason, source and length; the post-increment test sees the count before it is raised.
void TTyxBoxEvents::CountMalformed(const char* Reason, uint32_t SourceIp, size_t Length) {
  ++fMalformedTotal;
  if (fMalformedPending++ == 0) {
    fFirstReason = Reason;
    fFirstSource = SourceIp;
    fFirstLength = Length;
  }
}

// For example, with five rejects pending and the last event 400 ms ago, this returns and keeps
// counting; a call after 1000 ms emits one event with Count 5.
void TTyxBoxEvents::FlushMalformed() {
  if (fMalformedPending == 0) return;
  if (fSinceMalformedTold.isValid() && fSinceMalformedTold.elapsed() < kMalformedIntervalMs) return;
  // The timer restarts even with no listener, so rejects are dropped at the same pace either way.
  fSinceMalformedTold.start();
  if (Wanted()) {
    TTyxBoxEvent event = Make(TTyxEventKind::Malformed, nullptr);
    event.Count = fMalformedPending;
    event.Detail = QStringLiteral("%1, %2 bytes from %3")
                       .arg(QString::fromLatin1(fFirstReason))
                       .arg(fFirstLength)
                       .arg(Ipv4Text(fFirstSource));
    Emit(event);
  }
  // Pending rejects are cleared whether or not an event went out, while fMalformedTotal keeps
  // growing.
  fMalformedPending = 0;
}

}  // namespace vela
