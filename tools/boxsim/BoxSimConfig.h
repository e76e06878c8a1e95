#pragma once
// What the box simulator simulates and where: the boxes, their kinds, the
// loopback addresses they live on, the timings and the ports. Also the checks
// that keep every address the simulator binds or sends to inside 127.0.0.0/8.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "pool/VelaPoolPackets.h"
#include "tyx/TyxProtocol.h"

namespace boxsim {

struct TBoxSimConfig {
  int Boxes = 6;
  // Box i gets Kinds[i % Kinds.size()].
  std::vector<vela::TTyxKind> Kinds = {vela::E_Tyx2_10, vela::E_Tyx2_100, vela::E_Tyx8_10,
                                       vela::E_Tyx2_100_Uninitialized};
  QHostAddress FirstAddress{QStringLiteral("127.0.0.10")};  // box i sits at FirstAddress + i
  int IntervalMs = 1000;                                    // one status report (or announcement) per box
  int RestartMs = 3000;                                     // silence after new IP settings
  double MalformedRate = 0.0;  // chance that a malformed datagram goes out along with a report
  uint32_t Seed = 1;
  // The real ports by default; tests pick free ones so parallel runs never meet.
  uint16_t StatusPort = vela::kTyxStatusPort;
  uint16_t AnnouncePort = vela::kTyxAnnouncePort;
  uint16_t PoolPort = vela::kPoolPort;
  // Port 0 of every configured box becomes a DMX input on the DMX pool,
  // group 0, universe = the box's index + 1.
  bool PoolInputs = false;
  int PoolIntervalMs = 100;  // between two multicasts of a DMX input on the pool
  // Share of the received commands (not polls) a box drops, as on a lossy
  // network: 0 to 100, drawn from the seed.
  int DropCommandsPercent = 0;
  // Fields the boxes do not change whatever a command asks (kSimRefusableFields).
  QStringList RefusedFields;
  // The last this many boxes stand behind a router: they send nothing to the
  // groups (no reports, no pool inputs), answer polls by unicast, and their
  // port 0 takes DMX from the pool (group 0, universe 1), as a WAN box the
  // tool relays to.
  int WanBoxes = 0;
};

// Box `index` is one of the WAN boxes.
inline bool IsWanBox(const TBoxSimConfig& config, int index) { return index >= config.Boxes - config.WanBoxes; }

// What --refuse takes: the port fields (for every port) and the box's name,
// LEDs and web flag, named as the command-line companion names them.
inline constexpr const char* kSimRefusableFields[] = {"mode", "protocol",    "subnet", "universe", "offset", "timeout",
                                                      "size", "termination", "name",   "leds",     "web"};

constexpr int kMaxBoxes = 1000;

// True for an IPv4 address in 127.0.0.0/8 (IPv4-mapped IPv6 included).
bool IsLoopbackIPv4(const QHostAddress& address);
// The address of box `index`.
QHostAddress BoxAddress(const TBoxSimConfig& config, int index);
// The kind of box `index`.
vela::TTyxKind BoxKind(const TBoxSimConfig& config, int index);

// Why the configuration cannot run (first problem found), or none. Refuses any
// box address outside 127.0.0.1 .. 127.255.255.254.
std::optional<QString> ValidateConfig(const TBoxSimConfig& config);

// "tyx2", "tyx2-100", "tyx8", "uninit" (or the kind texts "TYX2-10",
// "TYX2-10/100", "TYX8", "Uninitialized"), case-insensitive.
std::optional<vela::TTyxKind> ParseKind(const QString& text);
// A comma-separated list of kinds; none when empty or one entry is unknown.
std::optional<std::vector<vela::TTyxKind>> ParseKindList(const QString& text);
// The short name ParseKind takes: "tyx2", "tyx2-100", "tyx8", "uninit".
QString KindShortName(vela::TTyxKind kind);

}  // namespace boxsim
