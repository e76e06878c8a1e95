/*
 * Parses velactl's command line, runs the chosen command on one TCliSession and returns its exit
 * code. The session listens on the network, finds boxes and holds Out and Err. Set, set-ip and
 * restore collect their changes in a TBoxEdit. That edit is checked in full, printed, sent once,
 * and then waited on by Confirm until the box confirms or the timeout ends. A refused value sends
 * nothing, which is why exit 2 from set and restore means nothing left the program. Backup writes
 * the boxes' confirmed settings to a file, and restore plans and sends them back.
 */
#include "cli/VelaCtl.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>

#include "cli/BoxBackup.h"
#include "cli/BoxEdit.h"
#include "cli/BoxListing.h"
#include "cli/CliSession.h"
#include "cli/StopRequest.h"
#include "cli/UniverseCommands.h"

namespace vela::cli {

namespace {

// Gives one line per changed field, each starting with the box label, by formatting a one-element
// change list for each field.
void PrintChanges(QTextStream& Out, const QString& Box, const TTyxFieldChanges& Changes) {
  for (const TTyxFieldChange& c : Changes) Out << Box << ": " << ChangesText({c}) << Qt::endl;
}

// Waits until the edit's box confirms everything, or its reports show that
// it did not take a field (the command went out twice by then); the exit code.
int Confirm(TCliSession& S, TBoxEdit& Edit, const QString& Label) {
  // The wait ends early once nothing is outstanding or every outstanding field has been reported
  // as not taken. WaitUntil's result is ignored here: the edit's state after the wait decides the
  // outcome.
  S.WaitUntil([&] { return Edit.Outstanding().empty() || Edit.AllOutstandingNotTaken(); }, S.TimeoutMs());
  if (Edit.Outstanding().empty()) {
    S.Out() << Label << ": confirmed" << Qt::endl;
    return kExitOk;
  }
  // A command lost on the way gets a second chance before we give up.
  Edit.RepeatUnconfirmed();
  const std::vector<TTyxNotTaken> notTaken = Edit.NotTaken();
  // Reports "did not take" only when every field still outstanding was reported as not taken. A
  // mix of lost and refused fields falls through to the timeout message below.
  if (!notTaken.empty() && Edit.AllOutstandingNotTaken()) {
    QStringList texts;
    for (const TTyxNotTaken& n : notTaken) texts << NotTakenText(n, true);
    S.Err() << "velactl: " << Label << " did not take " << texts.join(QStringLiteral(", ")) << Qt::endl;
    return kExitUnconfirmed;
  }
  // Names whatever is still outstanding after the repeat, with the timeout in seconds.
  S.Err() << "velactl: " << Label << " did not confirm within " << S.Options().TimeoutSeconds
          << " s: " << ChangesText(Edit.Outstanding()) << Qt::endl;
  return kExitUnconfirmed;
}

// Prints and sends what the edit changes, then waits for the confirmation.
int SendAndConfirm(TCliSession& S, TBoxEdit& Edit, const QString& Label) {
  const TTyxFieldChanges changes = Edit.Changes();
  // An edit that changes nothing sends nothing and counts as success, so setting a box to the
  // values it already has exits 0.
  if (changes.empty()) {
    S.Out() << Label << ": nothing to change" << Qt::endl;
    return kExitOk;
  }
  PrintChanges(S.Out(), Label, changes);
  Edit.Send();
  return Confirm(S, Edit, Label);
}

// Listens for the wait time first so the box list is filled, then prints it. Json takes precedence
// over Csv when both options are given.
int RunList(TCliSession& S) {
  S.Listen(S.WaitMs());
  if (S.Options().Json)
    S.Out() << QJsonDocument(ListJson(S.Boxes())).toJson(QJsonDocument::Indented);
  else if (S.Options().Csv)
    S.Out() << ListCsv(S.Boxes());
  else
    S.Out() << ListTable(S.Boxes());
  S.Out().flush();
  return kExitOk;
}

// Prints each box event as it arrives, as one compact JSON document per line or as the event's
// text line. It returns only once a stop is requested.
int RunWatch(TCliSession& S) {
  const bool json = S.Options().Json;
  QObject::connect(&S.Boxes().Events(), &TTyxBoxEvents::BoxEvent, &S.Boxes().Events(),
                   [&S, json](const TTyxBoxEvent& e) {
                     if (json)
                       S.Out() << QJsonDocument(e.ToJson()).toJson(QJsonDocument::Compact) << Qt::endl;
                     else
                       S.Out() << e.Line() << Qt::endl;
                   });
  // Until interrupted.
  S.WaitUntil([] { return StopRequested(); }, std::numeric_limits<int>::max());
  return kExitOk;
}

// "port2.universe" -> (1, "universe"); none for another key.
std::optional<std::pair<int, QString>> PortKey(const QString& Key) {
  // Port numbers run from 1 to 99 with no leading zero, and the field must be lowercase letters.
  // "port0.mode" and "port100.mode" do not match, and "port12.size" gives (11, "size").
  static const QRegularExpression kPort(QStringLiteral("^port([1-9][0-9]?)\\.([a-z]+)$"));
  const QRegularExpressionMatch m = kPort.match(Key);
  if (!m.hasMatch()) return std::nullopt;
  const QString field = m.captured(2);
  static const QStringList kSettable = {"mode", "protocol", "subnet", "universe", "timeout", "size", "offset"};
  if (!kSettable.contains(field)) return std::nullopt;
  // The port index returned is zero-based.
  return std::make_pair(m.captured(1).toInt() - 1, field);
}

int RunSet(TCliSession& S) {
  // The first operand selects the box, and the rest are key=value pairs.
  const QStringList pairs = S.Options().Operands.mid(1);
  // The keys first: an unknown key or a line without "=" sends nothing.
  struct TPair {
    QString Key, Value;
  };
  std::vector<TPair> wanted;
  for (const QString& pair : pairs) {
    // For "=x", eq is 0, and for a pair without "=", eq is -1. Both are refused by the eq <= 0
    // test below. Only the key is trimmed and lowercased, so for "Port1.Mode = dmx" the value is "
    // dmx".
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    const QString key = pair.left(eq).trimmed().toLower();
    if (eq <= 0 || (key != QLatin1String("name") && key != QLatin1String("leds") && key != QLatin1String("web") &&
                    !PortKey(key))) {
      S.Err() << "velactl: unknown key in \"" << pair
              << "\" (keys: name, leds, web, portN.mode, portN.protocol, portN.subnet, portN.universe, "
                 "portN.timeout, portN.size, portN.offset)"
              << Qt::endl;
      return kExitRefused;
    }
    // Duplicate keys are all kept and applied in the order given, so the later value is set last.
    wanted.push_back({key, pair.mid(eq + 1)});
  }
  // Every key has been checked before the program waits for the box, so a typo fails at once.
  TTyxBox* box = S.WaitForFullBox(S.Options().Operands.first());
  if (!box) return kExitRefused;
  const QString label = BoxLabel(*box);
  TBoxEdit edit(S.Boxes(), *box);
  // Port changes in the order the list's rules need: the mode decides the
  // protocols, the protocol the limits of subnet and universe.
  static const QStringList kOrder = {"mode", "protocol", "offset", "subnet", "universe", "size", "timeout"};
  QString reason;
  bool refused = false;
  // Runs once per field in kOrder and, within a field, applies the pairs in command-line order.
  // After the first refusal no further SetPortField runs, so reason keeps that first refusal.
  for (const QString& field : kOrder) {
    for (const TPair& p : wanted) {
      const auto port = PortKey(p.Key);
      if (!refused && port && port->second == field && !edit.SetPortField(port->first, field, p.Value, reason))
        refused = true;
    }
  }
  // Name, leds and web are set after all port fields. Port keys pass through this loop without
  // effect.
  for (const TPair& p : wanted) {
    if (refused) break;
    if (p.Key == QLatin1String("name")) {
      refused = !edit.SetName(p.Value, reason);
    } else if (p.Key == QLatin1String("leds") || p.Key == QLatin1String("web")) {
      // A value that is not on or off refuses the whole command, just like a refused port value.
      const std::optional<bool> on = ParseOnOff(p.Value);
      if (!on) {
        reason = QStringLiteral("%1=%2: give on or off").arg(p.Key, p.Value);
        refused = true;
      } else if (p.Key == QLatin1String("leds")) {
        edit.SetLeds(*on);
      } else {
        edit.SetWebEnabled(*on);
      }
    }
  }
  if (refused) {
    // Drops every change collected, including those accepted before the refusal.
    edit.Discard();
    S.Err() << "velactl: " << label << ": refused " << reason << "; nothing was sent" << Qt::endl;
    return kExitRefused;
  }
  return SendAndConfirm(S, edit, label);
}

// Runs identify, flash, set-ip and restart on one alive box. Identify and flash are
// fire-and-forget: they print "sent" without waiting for any answer.
int RunSimple(TCliSession& S) {
  const QString& command = S.Options().Command;
  TCustomTyxBox* box = S.WaitForBox(S.Options().Operands.first(), true);
  if (!box) return kExitRefused;
  const QString label = BoxLabel(*box);
  if (command == QLatin1String("identify")) {
    box->Identify();
  } else if (command == QLatin1String("flash")) {
    box->FlashMe();
  } else if (command == QLatin1String("set-ip")) {
    TBoxEdit edit(S.Boxes(), *box);
    QString reason;
    // The IP, mask and DHCP values come from the options and are checked before anything is sent.
    if (!edit.SetIpSettings(S.Options().Ip, S.Options().Mask, S.Options().Dhcp, reason)) {
      S.Err() << "velactl: " << label << ": refused " << reason << "; nothing was sent" << Qt::endl;
      return kExitRefused;
    }
    return SendAndConfirm(S, edit, label);
  } else if (command == QLatin1String("restart")) {
    // WaitForBox(..., true) gave an alive box.
    const TEmac mac = box->BoxMac();
    // The MAC is read before the reboot so the box can be found again afterwards.
    box->SaveAndReboot();
    S.Out() << label << ": restarting" << Qt::endl;
    // Looks the box up again by MAC on every check. It counts as back only when it is alive and no
    // longer rebooting.
    auto back = [&] {
      TCustomTyxBox* b = BoxWithMac(S.Boxes(), mac);
      return b && b->Alive() && !b->ReBooting();
    };
    // Exits as unconfirmed on timeout, even though the reboot request has already gone out.
    if (!S.WaitUntil(back, S.TimeoutMs())) {
      S.Err() << "velactl: " << label << " was not heard again within " << S.Options().TimeoutSeconds << " s"
              << Qt::endl;
      return kExitUnconfirmed;
    }
    S.Out() << label << ": back from restart" << Qt::endl;
    return kExitOk;
  }
  S.Out() << label << ": " << command << " sent" << Qt::endl;
  return kExitOk;
}

int RunBackup(TCliSession& S) {
  std::vector<TBackupBox> boxes;
  // Skips a box whose MAC is already in the list, so two selectors naming the same box give one
  // entry.
  auto add = [&](const TTyxBox& box) {
    for (const TBackupBox& b : boxes)
      if (b.Settings.Mac == box.BoxMac()) return;
    // Saves the settings the box has confirmed, together with its IP text.
    boxes.push_back({TTyxBoxSettings::Confirmed(box), box.IpStr()});
  };
  // Without operands, the backup holds every detected full box whose report has been taken after
  // listening. With operands, every selector must resolve, or the command exits refused before any
  // file is written.
  if (S.Options().Operands.isEmpty()) {
    S.Listen(S.WaitMs());
    for (int i = 0; i < S.Boxes().BoxCount(); ++i) {
      const TCustomTyxBox* box = S.Boxes().BoxAt(i);
      if (!box || !box->InheritsFrom(TTyxBox::StaticClass()) || !box->IsDetected()) continue;
      const auto* full = static_cast<const TTyxBox*>(box);
      if (full->ReportTaken()) add(*full);
    }
  } else {
    for (const QString& selector : S.Options().Operands) {
      const TTyxBox* box = S.WaitForFullBox(selector);
      if (!box) return kExitRefused;
      add(*box);
    }
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file untouched.
  QSaveFile file(S.Options().Output);
  const QByteArray json =
      BackupDocument(boxes, QDateTime::currentDateTime().toString(Qt::ISODate)).toJson(QJsonDocument::Indented);
  // A short write counts as a failure as well.
  if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
    S.Err() << "velactl: cannot write " << S.Options().Output << ": " << file.errorString() << Qt::endl;
    return kExitFailed;
  }
  // One box prints "1 box" and any other count prints "boxes", including "0 boxes".
  S.Out() << "backed up " << boxes.size() << (boxes.size() == 1 ? " box" : " boxes") << " to " << S.Options().Output
          << Qt::endl;
  return kExitOk;
}

// The changes that bring Box to Saved; false with the reason when a value is refused.
bool PlanRestore(TBoxEdit& Edit, const TTyxBox& Box, const TTyxBoxSettings& Saved, bool KeepIp, QString& Reason) {
  // Only ports that differ from the saved record are set. Saved.Ports is indexed up to the box's
  // port count, so it must hold at least NumPorts records, which RunRestore's kind check is meant
  // to ensure.
  for (int p = 0; p < Box.NumPorts(); ++p)
    if (*Box.PortSetup(p) != Saved.Ports[static_cast<size_t>(p)] &&
        !Edit.SetPortRecord(p, Saved.Ports[static_cast<size_t>(p)], Reason))
      return false;
  if (!Edit.SetName(Saved.Name, Reason)) return false;
  // The LEDs are restored only as on or off: any nonzero saved level turns them on.
  Edit.SetLeds(Saved.LedsLevel != 0);
  Edit.SetWebEnabled(!Saved.WebDisabled);
  // With KeepIp, the box keeps its current address settings. Otherwise the saved address and mask
  // are handed over as text.
  if (!KeepIp && !Edit.SetIpSettings(Ipv4Text(Saved.DefaultIp), Ipv4Text(Saved.DefaultMask), Saved.UseDHCP, Reason))
    return false;
  return true;
}

// Reads the backup file and pairs each saved box with a target. It then plans every target, sends
// only when --yes is given and no target was refused, and confirms the sent boxes one after
// another.
int RunRestore(TCliSession& S) {
  const TCliOptions& o = S.Options();
  QFile file(o.Operands.first());
  // A file that cannot be opened exits as failed, while a file that opens but does not parse exits
  // as refused.
  if (!file.open(QIODevice::ReadOnly)) {
    S.Err() << "velactl: cannot read " << o.Operands.first() << ": " << file.errorString() << Qt::endl;
    return kExitFailed;
  }
  QString error;
  std::optional<std::vector<TBackupBox>> saved = ReadBackup(file.readAll(), &error);
  if (!saved) {
    S.Err() << "velactl: " << o.Operands.first() << ": " << error << Qt::endl;
    return kExitRefused;
  }
  // Which saved box goes to which box on the network.
  std::vector<std::pair<TBackupBox, QString>> plan;  // saved box, selector of the target
  // --from keeps the saved boxes matching the parsed MAC, the exact name, or the MAC name compared
  // case-insensitively. Two saved boxes with the same name are both kept.
  if (!o.From.isEmpty()) {
    std::vector<TBackupBox> picked;
    const std::optional<TEmac> fromMac = ParseMac(o.From);
    for (const TBackupBox& b : *saved)
      if ((fromMac && *fromMac == b.Settings.Mac) || b.Settings.Name == o.From ||
          MacName(b.Settings.Mac).compare(o.From, Qt::CaseInsensitive) == 0)
        picked.push_back(b);
    *saved = picked;
  }
  if (!o.To.isEmpty()) {
    // --to needs exactly one saved box. A --from that matched nothing gives a count of 0 and is
    // refused here as well.
    if (saved->size() != 1) {
      S.Err() << "velactl: the backup holds " << saved->size() << " boxes: choose the one for --to with --from MAC|NAME"
              << Qt::endl;
      return kExitRefused;
    }
    plan.push_back({saved->front(), o.To});
  } else {
    // Without --to, each saved box is restored to the box on the network with the same MAC.
    for (const TBackupBox& b : *saved) plan.push_back({b, MacText(b.Settings.Mac)});
  }
  // Reached only without --to and with no saved box left, either because the backup is empty or
  // because --from matched nothing.
  if (plan.empty()) {
    S.Err() << "velactl: no box of the backup to restore" << Qt::endl;
    return kExitRefused;
  }

  // First every box is found and planned; only when none is refused is
  // anything sent (exit 2 means nothing was sent).
  int result = kExitOk;
  std::vector<std::pair<std::unique_ptr<TBoxEdit>, QString>> planned;
  for (const auto& [backup, selector] : plan) {
    // A box that is not found marks the run as refused, but planning goes on so the problems of
    // the other boxes are reported too.
    TTyxBox* box = S.WaitForFullBox(selector);
    if (!box) {
      result = kExitRefused;
      continue;
    }
    const QString label = BoxLabel(*box);
    const TTyxBoxSettings& want = backup.Settings;
    // Refused only when both the kind and the port count differ. A different kind with the same
    // number of ports is still restored.
    if (want.Kind != box->BoxKind() && TyxKindPortCount(want.Kind) != box->NumPorts()) {
      S.Err() << "velactl: " << label << " is a " << box->KindText() << ", the backup holds a "
              << TyxKindText(want.Kind) << Qt::endl;
      result = kExitRefused;
      continue;
    }
    // Firmware is only reported, never restored.
    if (want.Firmware != box->SVersion())
      S.Out() << label << ": firmware " << box->GetVersionStr() << ", the backup was made from "
              << FirmVersionText(want.Firmware) << " (not restored)" << Qt::endl;
    // Each edit is kept on the heap so its address stays fixed while planned grows. The sent list
    // holds raw pointers to these edits.
    auto edit = std::make_unique<TBoxEdit>(S.Boxes(), *box);
    QString reason;
    if (!PlanRestore(*edit, *box, want, o.KeepIp, reason)) {
      S.Err() << "velactl: " << label << ": refused " << reason << "; nothing was sent" << Qt::endl;
      result = kExitRefused;
      continue;
    }
    planned.emplace_back(std::move(edit), label);
  }
  // A single refused or missing box blocks sending to every box of the backup.
  const bool send = o.Yes && result == kExitOk;
  std::vector<std::pair<TBoxEdit*, QString>> sent;
  for (const auto& [edit, label] : planned) {
    const TTyxFieldChanges changes = edit->Changes();
    if (changes.empty()) {
      S.Out() << label << ": as in the backup" << Qt::endl;
      continue;
    }
    PrintChanges(S.Out(), label, changes);
    // With --yes but a refusal elsewhere, the changes are printed and nothing is sent.
    if (o.Yes && !send) {
      S.Out() << label << ": not sent (another box of the backup was refused)" << Qt::endl;
      continue;
    }
    if (!send) {
      // Without --yes the run is a preview. --dry-run leaves out the hint about --yes.
      if (!o.DryRun) S.Out() << label << ": not sent (add --yes to send these changes)" << Qt::endl;
      continue;
    }
    // Every box receives its changes before the first wait, so the later boxes are not held back
    // by the earlier boxes' confirmations.
    edit->Send();
    sent.emplace_back(edit.get(), label);
  }
  // The edits not sent are discarded as they end.
  for (const auto& [edit, label] : sent) {
    const int confirmed = Confirm(S, *edit, label);
    // Keeps the first non-OK exit code and ignores the later ones.
    if (confirmed != kExitOk && result == kExitOk) result = confirmed;
  }
  return result;
}

}  // namespace

// A parse error exits refused with a hint, and --help prints the usage without starting a session
// or touching the network.
int RunVelaCtl(const QStringList& Arguments, QTextStream& Out, QTextStream& Err) {
  QString error;
  const std::optional<TCliOptions> options = ParseCliOptions(Arguments, &error);
  if (!options) {
    Err << "velactl: " << error << "\n"
        << "Try 'velactl --help'." << Qt::endl;
    return kExitRefused;
  }
  if (options->Help) {
    Out << CliUsage();
    Out.flush();
    return kExitOk;
  }
  // Clears any stop request left from an earlier call, so watch does not end at once.
  ClearStopRequest();
  TCliSession session(*options, Out, Err);
  // If the session cannot start, the command exits as failed before any command runs.
  if (!session.Start()) return kExitFailed;
  const QString& c = options->Command;
  int rc = kExitOk;
  // Any command not named here goes to RunSimple.
  if (c == QLatin1String("list"))
    rc = RunList(session);
  else if (c == QLatin1String("watch"))
    rc = RunWatch(session);
  else if (c == QLatin1String("set"))
    rc = RunSet(session);
  else if (c == QLatin1String("backup"))
    rc = RunBackup(session);
  else if (c == QLatin1String("restore"))
    rc = RunRestore(session);
  else if (c == QLatin1String("universes"))
    rc = RunUniverses(session);
  else if (c == QLatin1String("levels"))
    rc = RunLevels(session);
  else
    rc = RunSimple(session);
  Out.flush();
  Err.flush();
  return rc;
}

}  // namespace vela::cli
