/*
 * Turns the boxsim command line into a TBoxSimOptions and runs the simulator from it. A single
 * declared table of options drives both the parser callbacks, which only collect names and values
 * into a multi-hash, and the help text. The values are then read and range-checked one by one and
 * copied into the configuration, and ValidateConfig checks the result as a whole. Parsing stops at
 * the first problem and leaves its text in Error. RunBoxSim prints that text or the help, opens
 * the log, starts the simulator and runs the Qt event loop until it quits, after DurationS seconds
 * when that is set.
 */
#include "boxsim/BoxSimOptions.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <vector>

#include "boxsim/BoxSimulator.h"
#include "boxsim/SimLog.h"
#include "platform/CommandLine.h"

namespace boxsim {

namespace {

// The short names joined by commas, so the help text shows the default in the form --kinds takes.
QString DefaultKinds(const TBoxSimConfig& config) {
  QStringList names;
  for (const auto kind : config.Kinds) names << KindShortName(kind);
  return names.join(QLatin1Char(','));
}

// The options given, by name without dashes, with their values ("" for a switch).
// An option given more than once (--refuse) keeps every value; value() is the last.
using TGiven = QMultiHash<QString, QString>;

// The option's value as a whole number in [low, high], or an error text.
bool ReadInt(const TGiven& given, const QString& name, long long low, long long high, long long& out, QString& error) {
  // An absent option leaves `out` at its default and counts as success.
  if (!given.contains(name)) return true;
  bool ok = false;
  // value() gives the value given last.
  const long long value = given.value(name).toLongLong(&ok);
  if (!ok || value < low || value > high) {
    error = QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                .arg(name)
                .arg(low)
                .arg(high)
                .arg(given.value(name));
    return false;
  }
  out = value;
  return true;
}

// One option: its name without dashes, the name of its value (empty for a
// switch) and what it does.
struct TOptionHelp {
  QString Name;
  QString ValueName;
  QString Text;
};

// "Usage:", the description and the options, their texts in a column and
// wrapped at 79 characters.
QString HelpText(const QString& description, const std::vector<TOptionHelp>& options) {
  // "-h, --help" for help, "--name <value>" for an option that takes a value, and "--name" for a
  // switch.
  QStringList heads;
  for (const TOptionHelp& o : options)
    heads << (o.Name == QLatin1String("help") ? QStringLiteral("-h, --help") : QStringLiteral("--") + o.Name) +
                 (o.ValueName.isEmpty() ? QString() : QStringLiteral(" <%1>").arg(o.ValueName));
  qsizetype column = 0;
  for (const QString& head : heads) column = std::max(column, head.size());
  // The text column starts four characters past the longest head.
  column += 4;
  QString text = QStringLiteral("Usage: boxsim [options]\n") + description + QStringLiteral("\n\nOptions:\n");
  for (size_t i = 0; i < options.size(); ++i) {
    QString line = QStringLiteral("  ") + heads[static_cast<qsizetype>(i)].leftJustified(column);
    // `start` is 2 plus the column, the indent of every wrapped line.
    const qsizetype start = line.size();
    for (const QString& word : options[i].Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // A word moves to a new line only when the current line already holds a word. A single word
      // longer than the space left stays on its line, which can then pass 79 characters.
      if (line.size() > start && line.size() + 1 + word.size() > 79) {
        text += line + QLatin1Char('\n');
        // Continuation lines are blank up to the text column.
        line = QString(start, QLatin1Char(' '));
      }
      line += (line.size() > start ? QStringLiteral(" ") : QString()) + word;
    }
    text += line + QLatin1Char('\n');
  }
  return text;
}

}  // namespace

TBoxSimOptions ParseBoxSimOptions(const QStringList& arguments) {
  TBoxSimOptions options;
  TBoxSimConfig& config = options.Config;

  const QString description = QStringLiteral(
      "Simulates Tyx boxes on loopback addresses: status reports to 237.1.1.1:37895 and announcements of "
      "uninitialised boxes to 237.1.1.2:57923 on the loopback interface; commands by multicast to 237.1.1.1:37895 "
      "or by unicast to a box's address, port 37895. Every command received is logged byte for byte, and every DMX "
      "pool packet that reaches a box's address, port 37900, with its type, group, universe, range and checksum.\n"
      "Run it inside a private network namespace to be sure nothing leaves the machine:\n"
      "  unshare -n sh -c 'ip link set lo up; ip route add 224.0.0.0/4 dev lo; boxsim --duration-s 10'");
  // The help text and the parser both come from this table, so a new option needs only one entry
  // here and one reader below.
  const std::vector<TOptionHelp> declared = {
      {QStringLiteral("help"), QString(), QStringLiteral("Displays help on commandline options.")},
      {QStringLiteral("boxes"), QStringLiteral("N"), QStringLiteral("Number of boxes (default %1).").arg(config.Boxes)},
      {QStringLiteral("kinds"), QStringLiteral("list"),
       QStringLiteral("Kinds, given to the boxes in turn: tyx2, tyx2-100, tyx8, uninit (default %1).")
           .arg(DefaultKinds(config))},
      {QStringLiteral("first-address"), QStringLiteral("address"),
       QStringLiteral("Loopback address of the first box; the others follow (default %1). Addresses outside "
                      "127.0.0.0/8 are refused.")
           .arg(config.FirstAddress.toString())},
      {QStringLiteral("interval-ms"), QStringLiteral("ms"),
       QStringLiteral("Time between two reports of a box (default %1).").arg(config.IntervalMs)},
      {QStringLiteral("restart-ms"), QStringLiteral("ms"),
       QStringLiteral("Silence of a box restarting after new IP settings (default %1).").arg(config.RestartMs)},
      {QStringLiteral("malformed-rate"), QStringLiteral("rate"),
       QStringLiteral("Chance from 0 to 1 that a truncated, garbage or oversized datagram goes out with a report "
                      "(default 0).")},
      {QStringLiteral("pool-inputs"), QString(),
       QStringLiteral("Port 0 of every configured box is a DMX input on the DMX pool (group 0, universe = box "
                      "number + 1) that multicasts a slowly moving pattern to 237.1.2.1:37900 on loopback.")},
      {QStringLiteral("pool-interval-ms"), QStringLiteral("ms"),
       QStringLiteral("Time between two multicasts of a DMX input on the pool (default %1).")
           .arg(config.PoolIntervalMs)},
      {QStringLiteral("wan-boxes"), QStringLiteral("N"),
       QStringLiteral("The last N boxes stand behind a router: they send nothing to the groups, answer polls by "
                      "unicast, and their port 0 takes DMX from the pool (group 0, universe 1); enter their "
                      "addresses as WAN boxes (default 0).")},
      {QStringLiteral("drop-commands"), QStringLiteral("percent"),
       QStringLiteral("Share of the received commands (polls aside) the boxes drop unseen, from 0 to 100 percent "
                      "(default 0); which ones follows --seed.")},
      {QStringLiteral("refuse"), QStringLiteral("field"),
       QStringLiteral("The boxes ignore changes of this field and report the old value; may be given more than once: "
                      "mode, protocol, subnet, universe, offset, timeout, size, termination (every port), name, "
                      "leds, web.")},
      {QStringLiteral("log"), QStringLiteral("file"),
       QStringLiteral("Write the log to this file instead of standard output.")},
      {QStringLiteral("seed"), QStringLiteral("n"),
       QStringLiteral("Seed of the box setups and malformed datagrams (default %1).").arg(config.Seed)},
      {QStringLiteral("duration-s"), QStringLiteral("s"),
       QStringLiteral("Stop after this many seconds (default: run until stopped).")},
  };

  TGiven given;
  vela::TCommandLine line;
  for (const TOptionHelp& o : declared) {
    const QString name = o.Name;
    // Help is stored under "help" whichever of its spellings was given.
    if (name == QLatin1String("help"))
      // --help-all too, which the program has always taken.
      line.AddSwitch({QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--help-all")},
                     [&given] { given.insert(QStringLiteral("help"), QString()); });
    else if (o.ValueName.isEmpty())
      line.AddSwitch({QStringLiteral("--") + name}, [&given, name] { given.insert(name, QString()); });
    else
      line.AddOption({QStringLiteral("--") + name}, [&given, name](const QString& Value) {
        // The value is not checked here; ReadInt and the blocks below check it after Read.
        given.insert(name, Value);
        return QString();
      });
  }
  // arguments.mid(1) skips the program name. On a read error the options are returned at once,
  // with HelpText still empty.
  if (!line.Read(arguments.mid(1), &options.Error)) return options;
  options.HelpText = HelpText(description, declared);
  // Help wins over every other option and skips their checks.
  if (given.contains(QStringLiteral("help"))) {
    options.ShowHelp = true;
    return options;
  }

  // Each starts at the configuration's default, so an absent option keeps it. long long holds the
  // seed's range up to the largest uint32_t.
  long long boxes = config.Boxes, interval = config.IntervalMs, restart = config.RestartMs, seed = config.Seed,
            duration = 0, poolInterval = config.PoolIntervalMs, drop = config.DropCommandsPercent,
            wan = config.WanBoxes;
  QString& error = options.Error;
  // The || chain stops at the first option out of range, leaving its text in `error`.
  if (!ReadInt(given, QStringLiteral("boxes"), 1, kMaxBoxes, boxes, error) ||
      !ReadInt(given, QStringLiteral("interval-ms"), 10, 3'600'000, interval, error) ||
      !ReadInt(given, QStringLiteral("restart-ms"), 0, 600'000, restart, error) ||
      !ReadInt(given, QStringLiteral("seed"), 0, std::numeric_limits<uint32_t>::max(), seed, error) ||
      !ReadInt(given, QStringLiteral("duration-s"), 0, 86'400 * 365, duration, error) ||
      !ReadInt(given, QStringLiteral("pool-interval-ms"), 10, 3'600'000, poolInterval, error) ||
      !ReadInt(given, QStringLiteral("drop-commands"), 0, 100, drop, error) ||
      !ReadInt(given, QStringLiteral("wan-boxes"), 0, kMaxBoxes, wan, error)) {
    return options;
  }
  // Every range above lies within int, so these narrowing casts keep their values.
  config.Boxes = static_cast<int>(boxes);
  config.IntervalMs = static_cast<int>(interval);
  config.RestartMs = static_cast<int>(restart);
  config.Seed = static_cast<uint32_t>(seed);
  options.DurationS = static_cast<int>(duration);
  config.PoolIntervalMs = static_cast<int>(poolInterval);
  config.PoolInputs = given.contains(QStringLiteral("pool-inputs"));
  config.DropCommandsPercent = static_cast<int>(drop);
  config.WanBoxes = static_cast<int>(wan);
  // values() gives the last given first.
  const QStringList refused = given.values(QStringLiteral("refuse"));
  // Walking backwards restores the order in which the fields were given.
  for (auto field = refused.rbegin(); field != refused.rend(); ++field)
    config.RefusedFields << field->trimmed().toLower();

  if (given.contains(QStringLiteral("kinds"))) {
    const auto kinds = ParseKindList(given.value(QStringLiteral("kinds")));
    if (!kinds) {
      error = QStringLiteral("--kinds takes a comma-separated list of tyx2, tyx2-100, tyx8 and uninit, not \"%1\"")
                  .arg(given.value(QStringLiteral("kinds")));
      return options;
    }
    config.Kinds = *kinds;
  }
  if (given.contains(QStringLiteral("first-address"))) {
    const QString text = given.value(QStringLiteral("first-address")).trimmed();
    const QHostAddress address(text);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
      error = QStringLiteral("refusing --first-address \"%1\": give a dotted IPv4 address in 127.0.0.0/8").arg(text);
      return options;
    }
    config.FirstAddress = address;
  }
  if (given.contains(QStringLiteral("malformed-rate"))) {
    bool ok = false;
    config.MalformedRate = given.value(QStringLiteral("malformed-rate")).toDouble(&ok);
    if (!ok) config.MalformedRate = -1;  // refused below
  }
  // Empty when --log is absent, which makes RunBoxSim log to standard output.
  options.LogFile = given.value(QStringLiteral("log"));

  // Catches what the single options cannot, such as more WAN boxes than boxes or an address range
  // that runs past 127.255.255.254.
  if (const auto problem = ValidateConfig(config)) error = *problem;
  return options;
}

// Returns kExitUsage for a bad command line, kExitFailed when the log or the simulator cannot
// start, and otherwise the event loop's exit code.
int RunBoxSim(const QStringList& arguments) {
  QTextStream err(stderr);
  const TBoxSimOptions options = ParseBoxSimOptions(arguments);
  if (!options.Error.isEmpty()) {
    err << "boxsim: " << options.Error << "\n"
        << "Try 'boxsim --help'.\n";
    return kExitUsage;
  }
  if (options.ShowHelp) {
    QTextStream(stdout) << options.HelpText << (options.HelpText.endsWith(u'\n') ? "" : "\n");
    return kExitOk;
  }

  TSimLog log;
  const bool logOpen = options.LogFile.isEmpty() ? log.OpenStdout() : log.OpenFile(options.LogFile);
  if (!logOpen) {
    err << "boxsim: " << log.ErrorText() << "\n";
    return kExitFailed;
  }
  // Declared after the log, so it is destroyed before the log it was given.
  TBoxSimulator simulator(options.Config, log);
  if (!simulator.Start()) {
    err << "boxsim: " << simulator.ErrorText() << "\n";
    return kExitFailed;
  }
  if (options.DurationS > 0) {
    // Quitting the application ends exec() below; without a duration the loop runs until it is
    // stopped from outside.
    QTimer::singleShot(options.DurationS * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
  }
  // Needs the QCoreApplication the caller created.
  const int code = QCoreApplication::exec();
  // Written after the event loop has returned, as the log's last line.
  log.Write(QStringLiteral("stopped"));
  return code;
}

}  // namespace boxsim
