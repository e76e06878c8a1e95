#pragma once
// The box manager's event stream: what happens on the box network, one event
// at a time, for the window's log and the command-line companion's "watch".
// Boxes found, replaced (an uninitialised box that reports as a full one),
// gone silent, back, back from a restart, settings changed (which fields, old
// and new), commands sent (code, box, meaning) and malformed datagrams
// (counted, told at most once a second).
//
// Events are built only while someone listens (Wanted()), so the report path
// pays nothing for them otherwise; a report that changes nothing builds none.
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <span>

#include "tyx/TyxBoxSettings.h"
#include "tyx/TyxProtocol.h"

namespace vela {

class TCustomTyxBox;

enum class TTyxEventKind : uint8_t {
  Found,            // a box was heard for the first time (or a WAN box entered by hand)
  Replaced,         // an uninitialised box reported as a full box
  WentSilent,       // a box stopped reporting (not alive)
  CameBack,         // a silent box reports again
  Restarted,        // a box heard again after a restart the tool asked for
  SettingsChanged,  // a report changed the box's settings
  CommandSent,      // a command packet left for a box
  Malformed,        // datagrams that are neither reports, announcements nor commands
  NotTaken,         // a box's reports kept the old value of a field it was asked to change
  Refused,          // an edit beyond a field's limits was refused before anything was sent
};

struct TTyxBoxEvent {
  TTyxEventKind Kind = TTyxEventKind::Found;
  QDateTime Time;
  // The box, as it is after the event (not for malformed datagrams or raw packets).
  bool HasBox = false;
  TTyxKind BoxKind = E_Tyx2_10;
  TEmac Mac{};
  uint32_t Ip = 0;
  QString Name;
  bool WanBox = false;
  // SettingsChanged: the fields; CommandSent for a port setup: the fields it
  // asks for; NotTaken: the field, Old what the box kept, New what was asked.
  TTyxFieldChanges Changes;
  // CommandSent: the command code.
  uint16_t Code = 0;
  // CommandSent: the meaning; Replaced: the kind before; Malformed: the first
  // one; Refused: what was refused and what is allowed.
  QString Detail;
  // Malformed: datagrams since the last report of them.
  int Count = 0;

  // "found", "replaced", "silent", "back", "restarted", "changed", "command", "malformed", "not-taken",
  // "refused".
  static QString KindName(TTyxEventKind Kind);
  // TYX8 "Rack 3" 02:56:4C:80:00:02 127.0.0.12
  QString BoxText() const;
  // The event without its time: "changed TYX8 "Rack 3" ...: port1.universe 4 -> 6".
  QString Text() const;
  // The time (local, with milliseconds), a blank, then Text().
  QString Line() const;
  // The keys "time", "event", then "kind", "name", "mac", "ip" for a box, and
  // "changes" (array of "field", "old", "new"), "code", "meaning", "count",
  // "detail" where the event has them.
  QJsonObject ToJson() const;
};

// Why a datagram on the status socket is malformed, or null when it is a
// full status report or a command packet of a known code and length (the
// tool's own multicast commands come back to it).
const char* StatusDatagramFault(std::span<const uint8_t> Datagram);
// The same for the announcement socket: null for a full announcement.
const char* AnnouncementFault(std::span<const uint8_t> Datagram);
// The meaning of a command packet sent to Box ("identify", "port setup:
// port1.universe 4 -> 6", "set name "Rack""); port setups are described by
// the fields that differ from what the box last reported.
QString DescribeCommandFor(const TCustomTyxBox* Box, std::span<const uint8_t> Packet,
                           TTyxFieldChanges* Changes = nullptr);

class TTyxBoxEvents : public QObject {
  Q_OBJECT
 public:
  explicit TTyxBoxEvents(QObject* Parent = nullptr);

  // Someone is connected to BoxEvent.
  bool Wanted() const;
  // An event of Kind about Box (may be null), stamped now.
  static TTyxBoxEvent Make(TTyxEventKind Kind, const TCustomTyxBox* Box);
  void Emit(const TTyxBoxEvent& Event) { emit BoxEvent(Event); }
  // Make and Emit when wanted.
  void Tell(TTyxEventKind Kind, const TCustomTyxBox* Box);

  // Counts a malformed datagram (no allocation); the first of a round is kept as the example.
  void CountMalformed(const char* Reason, uint32_t SourceIp, size_t Length);
  // Tells the malformed datagrams counted since the last time, at most once a
  // second (the manager calls it every poll tick).
  void FlushMalformed();
  // Every malformed datagram counted since the manager was made.
  qint64 MalformedTotal() const { return fMalformedTotal; }

 signals:
  void BoxEvent(const vela::TTyxBoxEvent& Event);

 protected:
  void connectNotify(const QMetaMethod& Signal) override;

 private:
  // Some connection was ever made to this object (connections may come from any thread).
  std::atomic<bool> fEverConnected = false;
  qint64 fMalformedTotal = 0;
  int fMalformedPending = 0;
  const char* fFirstReason = nullptr;
  uint32_t fFirstSource = 0;
  size_t fFirstLength = 0;
  QElapsedTimer fSinceMalformedTold;
};

}  // namespace vela

Q_DECLARE_METATYPE(vela::TTyxBoxEvent)
