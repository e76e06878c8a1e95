/*
 * Watches the fields that sent commands change, using the box's reports. Sent records one waiting
 * entry per packet, holding the fields that differ. Each ReportTaken drops the fields that
 * changed, counts old reports and resends or marks the rest. Marks live in fNotTaken and in fKept,
 * which must stay index-aligned: every erase and every append touches both.
 */
#include "tyx/TyxEditWatch.h"

#include <algorithm>

namespace vela {

// Example: for "port2.universe" the dot is at 5, so mid(4, 1) gives "2" and the result is 1.
// "port0" gives -1 because ports count from one.
int FieldPort(const QString& Field) {
  if (!Field.startsWith(QLatin1String("port"))) return -1;
  bool ok = false;
  const int port = Field.mid(4, Field.indexOf(QLatin1Char('.')) - 4).toInt(&ok);
  return ok && port > 0 ? port - 1 : -1;
}

QString FieldWithoutPort(const QString& Field) {
  return FieldPort(Field) < 0 ? Field : Field.mid(Field.indexOf(QLatin1Char('.')) + 1);
}

// Only the name field gets its values quoted.
QString NotTakenText(const TTyxNotTaken& NotTaken, bool WithPort) {
  const QString field = WithPort ? NotTaken.Field : FieldWithoutPort(NotTaken.Field);
  if (NotTaken.Field == QLatin1String("name"))
    return QStringLiteral("%1 \u201C%2\u201D (still \u201C%3\u201D)").arg(field, NotTaken.Wanted, NotTaken.Still);
  return QStringLiteral("%1 %2 (still %3)").arg(field, NotTaken.Wanted, NotTaken.Still);
}

void TTyxEditWatch::Forget(const QString& Field) {
  // Walks backwards so that erasing does not skip the next element. The same index is removed from
  // fKept, which keeps the two lists aligned.
  for (size_t i = fNotTaken.size(); i-- > 0;) {
    if (fNotTaken[i].Field != Field) continue;
    fNotTaken.erase(fNotTaken.begin() + static_cast<std::ptrdiff_t>(i));
    fKept.erase(fKept.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (TWaiting& w : fWaiting) w.Fields.removeAll(Field);
  std::erase_if(fWaiting, [](const TWaiting& w) { return w.Fields.isEmpty(); });
}

// If the packet changes nothing relative to Before, there are no fields, and nothing is forgotten
// or watched.
void TTyxEditWatch::Sent(const QByteArray& Packet, const TTyxBoxSettings& Before, const TTyxBoxSettings& Asked) {
  QStringList fields;
  for (const TTyxFieldChange& c : DiffSettings(Before, Asked)) fields << c.Field;
  // Asking again for a field starts its watch afresh.
  for (const QString& field : fields) Forget(field);
  if (!fields.isEmpty()) fWaiting.push_back({Packet, Before, Asked, fields, 0, false});
}

std::vector<TTyxNotTaken> TTyxEditWatch::ReportTaken(const TTyxBoxSettings& Now, std::vector<QByteArray>& Resend) {
  // A mark lasts while the box holds the value it kept.
  for (size_t i = fNotTaken.size(); i-- > 0;) {
    // A mark stays only while the box reports exactly the value it held when the mark was made.
    if (!FieldDiffers(fKept[i], Now, fNotTaken[i].Field)) continue;
    fNotTaken.erase(fNotTaken.begin() + static_cast<std::ptrdiff_t>(i));
    fKept.erase(fKept.begin() + static_cast<std::ptrdiff_t>(i));
  }

  std::vector<TTyxNotTaken> marked;
  for (TWaiting& w : fWaiting) {
    // Confirmed, or answered with a third value: either way the box took a
    // command, so the field leaves the watch.
    w.Fields.removeIf([&](const QString& field) { return FieldDiffers(w.Before, Now, field); });
    if (w.Fields.isEmpty()) continue;
    // With the constants 2 and 3, the first old report does nothing, the second resends once, and
    // the third marks the field.
    ++w.OldReports;
    if (w.OldReports >= kTyxNotTakenAfterReports) {
      for (const QString& field : w.Fields) {
        marked.push_back({field, SettingsFieldText(w.Asked, field), SettingsFieldText(Now, field)});
        // One kept settings entry is added per marked field, in the same order in which the marks
        // are appended at the end.
        fKept.push_back(Now);
      }
      w.Fields.clear();
    } else if (w.OldReports >= kTyxResendAfterReports && !w.Resent) {
      w.Resent = true;
      Resend.push_back(w.Packet);
    }
  }
  std::erase_if(fWaiting, [](const TWaiting& w) { return w.Fields.isEmpty(); });
  fNotTaken.insert(fNotTaken.end(), marked.begin(), marked.end());
  return marked;
}

QString TTyxEditWatch::Asking(const QString& Field) const {
  // The latest command asking for the field is the one that counts.
  for (auto w = fWaiting.rbegin(); w != fWaiting.rend(); ++w)
    if (w->Fields.contains(Field)) return SettingsFieldText(w->Asked, Field);
  return QString();
}

const TTyxNotTaken* TTyxEditWatch::NotTakenOf(const QString& Field) const {
  const auto it = std::find_if(fNotTaken.begin(), fNotTaken.end(), [&](const auto& n) { return n.Field == Field; });
  return it == fNotTaken.end() ? nullptr : &*it;
}

// Sets Resent on each entry it takes, so a later ReportTaken will not resend those packets again.
std::vector<QByteArray> TTyxEditWatch::TakeUnrepeated() {
  std::vector<QByteArray> packets;
  for (TWaiting& w : fWaiting) {
    if (w.Resent) continue;
    w.Resent = true;
    packets.push_back(w.Packet);
  }
  return packets;
}

}  // namespace vela
