#pragma once
// Follows the commands sent to one box until its reports show what they
// asked for. A command is one UDP datagram: lost, it looks the same as a
// refusal, so the box's reports are watched field by field:
//  - a report that shows the value asked for confirms the field;
//  - one that shows a third value (a firmware that rounds) ends the watch
//    of that field without a word;
//  - when the next two reports still show the old value, the same bytes go
//    out once more; when the report after that still does, the field did
//    not take, and stays marked until the box reports another value for it
//    or the operator asks for it again.
// No sockets and no box here: the box feeds it and sends what it says.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "tyx/TyxBoxSettings.h"

namespace vela {

// Old reports after which a command goes out once more, and after which the
// field did not take.
constexpr int kTyxResendAfterReports = 2;
constexpr int kTyxNotTakenAfterReports = 3;

// A field the box did not take: "port2.universe", asked "7", still "5".
struct TTyxNotTaken {
  QString Field;
  QString Wanted;
  QString Still;
  bool operator==(const TTyxNotTaken&) const = default;
};

// "universe 7 (still 5)", "name "Front" (still "Stage Left")"; with the
// port: "port2.universe 7 (still 5)".
QString NotTakenText(const TTyxNotTaken& NotTaken, bool WithPort);
// The port of a port field ("port2.universe" -> 1), -1 for a box field.
int FieldPort(const QString& Field);
// The field's name without its port ("port2.universe" -> "universe").
QString FieldWithoutPort(const QString& Field);

class TTyxEditWatch {
 public:
  // Packet left asking the box to go from Before (what it reported) to
  // Asked. Earlier watches and marks of the fields that differ end.
  void Sent(const QByteArray& Packet, const TTyxBoxSettings& Before, const TTyxBoxSettings& Asked);

  // A report was taken; Now is what the box holds after it. Resend receives
  // the packets to send once more; the fields found not taken now are
  // returned (they are also kept in NotTaken()).
  std::vector<TTyxNotTaken> ReportTaken(const TTyxBoxSettings& Now, std::vector<QByteArray>& Resend);

  // Some command waits for the box's reports.
  bool Waiting() const { return !fWaiting.empty(); }
  // Anything to look at when a report comes: watches or marks.
  bool Active() const { return !fWaiting.empty() || !fNotTaken.empty(); }
  const std::vector<TTyxNotTaken>& NotTaken() const { return fNotTaken; }
  // The value a waiting command asks for a field, as the list shows it;
  // null while no command waits for the field.
  QString Asking(const QString& Field) const;
  // The mark of a field, or null.
  const TTyxNotTaken* NotTakenOf(const QString& Field) const;

  // The packets still waiting that have not been sent twice; each is then
  // counted as sent twice (a caller that stops waiting sends them once more).
  std::vector<QByteArray> TakeUnrepeated();

 private:
  struct TWaiting {
    QByteArray Packet;
    TTyxBoxSettings Before;
    TTyxBoxSettings Asked;
    QStringList Fields;
    int OldReports = 0;
    bool Resent = false;
  };
  void Forget(const QString& Field);

  std::vector<TWaiting> fWaiting;
  std::vector<TTyxNotTaken> fNotTaken;
  std::vector<TTyxBoxSettings> fKept;  // per mark: what the box held when it was marked
};

}  // namespace vela
