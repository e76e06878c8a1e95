#pragma once
// The command line of velactl: a command, its operands and the options.
#include <QString>
#include <QStringList>
#include <optional>

#include "tyx/TyxBoxes.h"

namespace vela::cli {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;       // the network could not be started, a file could not be read or written
constexpr int kExitRefused = 2;      // usage, an unknown box or key, a refused value: nothing was sent
constexpr int kExitUnconfirmed = 3;  // sent, but the box did not confirm it in time

struct TCliOptions {
  // "list", "watch", "set", "identify", "flash", "set-ip", "restart",
  // "backup", "restore", "universes", "levels"; empty with Help.
  QString Command;
  QStringList Operands;
  bool Help = false;

  TTyxNetOptions Net;
  QString BoxesFile;  // empty: VelaBoxes.def beside the program
  double WaitSeconds = 2.0;
  double TimeoutSeconds = 5.0;
  bool Json = false;
  bool Csv = false;
  QString Output;  // backup: -o FILE
  QString To;      // restore --to BOX
  QString From;    // restore --from BOX: which box of the backup
  bool DryRun = false;
  bool Yes = false;
  bool KeepIp = false;  // restore: leave the IP settings alone
  QString Ip;           // set-ip
  QString Mask;
  int Dhcp = 0;
  double Seconds = 3.0;     // universes, levels: how long to listen
  QStringList Universes;    // universes --universe ADDRESS
  uint16_t ArtNetPort = 0;  // 0: the protocol's own port
  uint16_t SacnPort = 0;
};

// Arguments without the program name. None, with the reason in Error, when
// the line cannot be run (unknown command or option, a missing or bad value,
// operands the command does not take).
std::optional<TCliOptions> ParseCliOptions(const QStringList& Arguments, QString* Error);

QString CliUsage();

}  // namespace vela::cli
