/*
 * Parses velactl's arguments into TCliOptions through a generic command-line reader. Each switch
 * and option is registered as a callback that writes straight into the options struct. Bare words
 * become the command and then its operands. Once Read succeeds, checks run in a fixed order: help
 * returns at once, then the command must be present, the operand count must fit, no option may be
 * given to a command that does not own it, exclusive and required options are checked, and finally
 * the universe addresses. Every failure returns nullopt with the reason in Error. CliUsage holds
 * the matching help text.
 */
#include "cli/CliOptions.h"

#include <QSet>

#include "platform/CommandLine.h"
#include "tyx/PortUniverse.h"
#include "tyx/TyxStartOptions.h"

namespace vela::cli {

namespace {

// Only these words are accepted as the first bare parameter. OperandCount and the owners table
// test the same names.
const QStringList kCommands = {QStringLiteral("list"),      QStringLiteral("watch"),  QStringLiteral("set"),
                               QStringLiteral("identify"),  QStringLiteral("flash"),  QStringLiteral("set-ip"),
                               QStringLiteral("restart"),   QStringLiteral("backup"), QStringLiteral("restore"),
                               QStringLiteral("universes"), QStringLiteral("levels")};

// Accepts 0 to 86400 seconds inclusive, fractions allowed, with surrounding whitespace trimmed:
// "0.5" gives 0.5. Negative values, "abc" and "90000" all give none.
std::optional<double> Seconds(const QString& Text) {
  bool ok = false;
  const double v = Text.trimmed().toDouble(&ok);
  if (!ok || v < 0 || v > 86400) return std::nullopt;
  return v;
}

// Accepts 1 to 65535 only. The zero that ArtNetPort and SacnPort default to can therefore only be
// kept by leaving the option out.
std::optional<uint16_t> PortNumber(const QString& Text) {
  bool ok = false;
  const uint v = Text.trimmed().toUInt(&ok);
  if (!ok || v == 0 || v > 65535) return std::nullopt;
  return static_cast<uint16_t>(v);
}

// How many operands each command takes (min, max; -1 any number).
std::pair<int, int> OperandCount(const QString& Command) {
  // list, watch and universes take no operands. set needs at least a box and one KEY=VALUE. backup
  // takes any number, and none means all boxes. Every other command takes exactly one.
  if (Command == QLatin1String("list") || Command == QLatin1String("watch") || Command == QLatin1String("universes"))
    return {0, 0};
  if (Command == QLatin1String("set")) return {2, -1};
  if (Command == QLatin1String("backup")) return {0, -1};
  return {1, 1};  // identify, flash, set-ip, restart: BOX; restore: FILE; levels: ADDRESS
}

}  // namespace

// Option callbacks return an empty text on success or a reason, which line.Read turns into
// failure.
std::optional<TCliOptions> ParseCliOptions(const QStringList& Arguments, QString* Error) {
  TCliOptions o;
  auto fail = [&](const QString& Reason) -> std::optional<TCliOptions> {
    if (Error) *Error = Reason;
    return std::nullopt;
  };
  TCommandLine line;
  // Records each option name the reader reports as given. The owners check needs this to tell an
  // option typed on the line from a field that merely keeps its default.
  QSet<QString> given;
  line.SetGivenListener([&given](const QString& Name) { given.insert(Name); });
  // The first bare word must be a known command, and every later one is an operand even if it
  // spells a command. For example, "list set" reads as command list with one operand, and the
  // operand count check then refuses it.
  line.SetParameterReader([&o](const QString& Parameter) {
    if (!o.Command.isEmpty()) {
      o.Operands << Parameter;
    } else if (kCommands.contains(Parameter)) {
      o.Command = Parameter;
    } else {
      return QStringLiteral("unknown command \"%1\"").arg(Parameter);
    }
    return QString();
  });
  line.AddSwitch({QStringLiteral("--help"), QStringLiteral("-h")}, [&o] { o.Help = true; });
  // The options shared with the box manager write into o.Net and o.BoxesFile.
  AddBoxManagerOptions(line, o.Net, o.BoxesFile);
  const std::pair<const char*, bool*> switches[] = {
      {"--json", &o.Json}, {"--csv", &o.Csv}, {"--dry-run", &o.DryRun}, {"--yes", &o.Yes}, {"--keep-ip", &o.KeepIp}};
  // The pointer is copied into the lambda because structured bindings cannot be captured directly
  // before C++20. Each flag simply becomes true when its switch appears.
  for (const auto& [name, flag] : switches) line.AddSwitch({QLatin1String(name)}, [flag = flag] { *flag = true; });
  // Builds a reader that stores the value untrimmed into Target by reference. This works because o
  // outlives line.Read.
  auto text = [](QString& Target) {
    return [&Target](const QString& Value) {
      Target = Value;
      return QString();
    };
  };
  line.AddOption({QStringLiteral("--output"), QStringLiteral("-o")}, text(o.Output));
  line.AddOption({QStringLiteral("--to")}, text(o.To));
  line.AddOption({QStringLiteral("--from")}, text(o.From));
  line.AddOption({QStringLiteral("--ip")}, [&o](const QString& Value) {
    o.Ip = Value.trimmed();
    return QString();
  });
  line.AddOption({QStringLiteral("--mask")}, [&o](const QString& Value) {
    o.Mask = Value.trimmed();
    return QString();
  });
  line.AddOption({QStringLiteral("--universe")}, [&o](const QString& Value) {
    // --universe may repeat; every value is appended, and its syntax is checked only after
    // reading.
    o.Universes << Value.trimmed();
    return QString();
  });
  const std::pair<const char*, double*> seconds[] = {
      {"--wait", &o.WaitSeconds}, {"--timeout", &o.TimeoutSeconds}, {"--seconds", &o.Seconds}};
  for (const auto& [name, target] : seconds) {
    // name and target are copied in for the same capture reason as above. The error text names the
    // option that carried the bad value.
    line.AddOption({QLatin1String(name)}, [name = name, target = target](const QString& Value) {
      const std::optional<double> s = Seconds(Value);
      if (!s) return QStringLiteral("%1 needs a number of seconds, not \"%2\"").arg(QLatin1String(name), Value);
      *target = *s;
      return QString();
    });
  }
  line.AddOption({QStringLiteral("--dhcp")}, [&o](const QString& Value) {
    bool ok = false;
    // o.Dhcp is assigned before the range check. An out-of-range value still fails the parse, so
    // the stored value is never used.
    o.Dhcp = Value.trimmed().toInt(&ok);
    if (!ok || o.Dhcp < 0 || o.Dhcp >= kDhcpSettingCount)
      return QStringLiteral("--dhcp needs 0 (a fixed address) or 1 to 9, not \"%1\"").arg(Value);
    return QString();
  });
  // The status, announce and pool ports belong to the box manager's net options. The Art-Net and
  // sACN ports are the session's own fields.
  const std::pair<const char*, uint16_t*> ports[] = {{"--status-port", &o.Net.StatusPort},
                                                     {"--announce-port", &o.Net.AnnouncePort},
                                                     {"--artnet-port", &o.ArtNetPort},
                                                     {"--sacn-port", &o.SacnPort},
                                                     {"--pool-port", &o.Net.PoolPort}};
  for (const auto& [name, target] : ports) {
    line.AddOption({QLatin1String(name)}, [name = name, target = target](const QString& Value) {
      const std::optional<uint16_t> port = PortNumber(Value);
      if (!port) return QStringLiteral("%1 needs a UDP port number, not \"%2\"").arg(QLatin1String(name), Value);
      *target = *port;
      return QString();
    });
  }
  QString reason;
  // Read fails on an unknown option, a missing value, or any reason a callback returned.
  if (!line.Read(Arguments, &reason)) return fail(reason);
  // Help skips every later check, so "set --help" succeeds even without operands. An unknown
  // command still fails inside Read.
  if (o.Help) return o;
  if (o.Command.isEmpty()) return fail(QStringLiteral("no command given"));

  // For example, "set BOX" has 1 operand, fewer than 2, and is refused. backup with no operands
  // passes because its maximum is -1.
  const auto [least, most] = OperandCount(o.Command);
  if (o.Operands.size() < least || (most >= 0 && o.Operands.size() > most))
    return fail(QStringLiteral("wrong number of operands for \"%1\"").arg(o.Command));
  // Options that belong to one command only.
  const std::pair<const char*, QStringList> owners[] = {
      {"--json", {"list", "watch", "universes", "levels"}},
      {"--seconds", {"universes", "levels"}},
      {"--universe", {"universes"}},
      {"--artnet-port", {"universes", "levels"}},
      {"--sacn-port", {"universes", "levels"}},
      {"--pool-port", {"universes", "levels"}},
      {"--csv", {"list"}},
      {"--output", {"backup"}},
      {"--to", {"restore"}},
      {"--from", {"restore"}},
      {"--dry-run", {"restore"}},
      {"--yes", {"restore"}},
      {"--keep-ip", {"restore"}},
      {"--ip", {"set-ip"}},
      {"--mask", {"set-ip"}},
      {"--dhcp", {"set-ip"}},
      {"--timeout", {"set", "set-ip", "restart", "restore"}},
  };
  // Each listed option may only appear with the commands named beside it. Unlisted options such as
  // --wait go with any command. For example, "list -o f" fails with '--output does not go with
  // "list"'.
  for (const auto& [option, commands] : owners) {
    if (given.contains(QLatin1String(option)) && !commands.contains(o.Command))
      return fail(QStringLiteral("%1 does not go with \"%2\"").arg(QLatin1String(option), o.Command));
  }
  // Runs after the ownership check, so "watch --csv" is reported as a misplaced --csv, not as a
  // clash.
  if (o.Json && o.Csv) return fail(QStringLiteral("--json and --csv exclude each other"));
  if (o.Command == QLatin1String("backup") && o.Output.isEmpty()) return fail(QStringLiteral("backup needs -o FILE"));
  if (o.Command == QLatin1String("set-ip") && (o.Ip.isEmpty() || o.Mask.isEmpty()))
    return fail(QStringLiteral("set-ip needs --ip ADDRESS and --mask MASK"));
  if (o.DryRun && o.Yes) return fail(QStringLiteral("--dry-run and --yes exclude each other"));
  // Checking the --universe values and the levels operand here lets RunUniverses and RunLevels
  // assume every address parses.
  QStringList addresses = o.Universes;
  if (o.Command == QLatin1String("levels")) addresses << o.Operands;
  for (const QString& address : addresses)
    if (!ParseUniverseAddress(address))
      return fail(QStringLiteral("cannot read the universe address \"%1\" (artnet:N, sacn:N or pool:GROUP:UNIVERSE)")
                      .arg(address));
  return o;
}

// Built in two literal parts so the shared box-manager option lines sit between the command list
// and velactl's own options.
QString CliUsage() {
  return QStringLiteral(
             "Usage: velactl COMMAND [OPERANDS] [OPTIONS]\n"
             "Finds and configures Tyx boxes from the command line.\n"
             "\n"
             "Commands:\n"
             "  list [--json | --csv]           every box heard: name, MAC, IP, kind, firmware, status, ports\n"
             "  watch [--json]                  one line per event (found, silent, changed, command...)\n"
             "                                  until interrupted\n"
             "  set BOX KEY=VALUE ...           change settings and wait until the box reports them; keys:\n"
             "                                  name, leds (on/off), web (on/off), portN.mode,\n"
             "                                  portN.protocol, portN.subnet, portN.universe,\n"
             "                                  portN.timeout, portN.size, portN.offset (N from 1);\n"
             "                                  modes and protocols by their list texts or numbers,\n"
             "                                  universes as the list shows them\n"
             "  identify BOX                    make the box flash its LEDs\n"
             "  flash BOX                       ask the box to flash (firmware update mode)\n"
             "  set-ip BOX --ip A --mask M [--dhcp N]\n"
             "                                  new IP settings (the box restarts with them)\n"
             "  restart BOX                     the \"Save Changes\" restart\n"
             "  backup [BOX ...] -o FILE        the settings of the boxes (default: all) as JSON\n"
             "  restore FILE [--to BOX] [--from BOX] [--dry-run | --yes] [--keep-ip]\n"
             "                                  show what differs from the backup; with --yes send it\n"
             "  universes [--seconds N] [--universe ADDRESS ...] [--json]\n"
             "                                  every universe a box port uses, heard in N seconds\n"
             "                                  (default 3) or named: status, sources, ports\n"
             "  levels ADDRESS [--seconds N] [--json]\n"
             "                                  the 512 merged levels of a universe (exit 3: none heard)\n"
             "\n"
             "BOX is a box name, MAC address (or its last three bytes) or IP address.\n"
             "ADDRESS is artnet:N (the 15-bit Port-Address), sacn:N (1 to 63999) or pool:GROUP:UNIVERSE\n"
             "(the universe from 1, as the lists show it).\n"
             "\n"
             "Options:\n") +
         BoxManagerOptionsUsage() +
         QStringLiteral(
             "  --wait SECONDS          how long to listen for boxes (default 2)\n"
             "  --timeout SECONDS       how long to wait for the box to confirm (default 5)\n"
             "  --status-port N, --announce-port N\n"
             "                          other UDP ports than 37895 and 57923 (simulated boxes)\n"
             "  --artnet-port N, --sacn-port N, --pool-port N\n"
             "                          other UDP ports than 6454, 5568 and the pool's (test senders)\n"
             "  --help                  this text\n"
             "\n"
             "Exit codes: 0 done and confirmed; 1 network or file failure; 2 refused (usage,\n"
             "unknown box or key, a value beyond the limits; nothing was sent); 3 not confirmed in time.\n");
}

}  // namespace vela::cli
