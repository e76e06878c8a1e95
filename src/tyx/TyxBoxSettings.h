#pragma once
// A box's settings as one value: identity, firmware, name, IP settings, LEDs,
// web flag and the setup of every port, as a status report brings them. Two
// snapshots compare field by field, each field named as the command-line
// companion names it ("name", "port2.universe") and shown as the box list
// shows it (list texts for modes and protocols, universes counted from one
// where the list counts them so). The box manager's event stream tells what
// changed this way; backups and restores use the same names.
#include <QString>
#include <cstdint>
#include <vector>

#include "tyx/TyxProtocol.h"

namespace vela {

class TCustomTyxBox;
class TTyxBox;

struct TTyxBoxSettings {
  TTyxKind Kind = E_Tyx2_10;
  TEmac Mac{};
  TFirmVer Firmware{};
  QString Name;
  uint32_t DefaultIp = 0;
  uint32_t DefaultMask = 0;
  uint8_t UseDHCP = 0;
  uint8_t LedsLevel = 0;
  bool WebDisabled = false;
  bool NeedReboot = false;
  std::vector<TOnePortSetup> Ports;

  // What the box last reported (its confirmed port setups).
  static TTyxBoxSettings Confirmed(const TTyxBox& Box);
  // The same with the pending port setups: what the box is being asked for.
  static TTyxBoxSettings Pending(const TTyxBox& Box);
  // Any box: Confirmed for a full box; an uninitialised one has no ports,
  // LEDs, web flag or need-reboot flag.
  static TTyxBoxSettings Of(const TCustomTyxBox& Box);

  bool operator==(const TTyxBoxSettings&) const = default;
};

// One field that differs: its name and both values as texts.
struct TTyxFieldChange {
  QString Field;
  QString Old;
  QString New;
  bool operator==(const TTyxFieldChange&) const = default;
};
using TTyxFieldChanges = std::vector<TTyxFieldChange>;

// ---- port fields
// The field names of a port record, after "portN." (N from 1).
inline constexpr const char* kPortFieldNames[] = {"mode", "protocol",    "subnet",  "universe", "offset",     "timeout",
                                                  "size", "termination", "unicast", "speed",    "source-name"};

// Whether a port of this mode carries DMX (out, in or piped from the other
// port): only such a port has a protocol, subnet and universe. (Not named
// IsDmxMode: a test of the app keeps a function of that name.)
bool IsDmxPortMode(TEboxPortMode Mode);
// Whether the list counts a port's universe (or start channel) from one: every
// protocol but Art-Net.
bool UniverseCountsFromOne(TTyxProts Protocol);
// Whether the list counts a port's subnet from one: Compulite's "VC" only.
bool SubNetCountsFromOne(TTyxProts Protocol);

// The text of one port field of a record as the list shows it ("DMX Out",
// "Art-Net", "4"), empty where the list shows nothing (the universe of a port
// without DMX); Field is one of kPortFieldNames. Firmware decides the
// protocol a DMX-in port really uses. Empty for an unknown field.
QString PortFieldText(const TOnePortSetup& Setup, const QString& Field, uint32_t Firmware);

// The port fields that differ between two records, named "portN.field" with
// N = Port + 1, in the order of kPortFieldNames; each record is read with
// the firmware it belongs to.
void DiffPortSetup(int Port, const TOnePortSetup& Old, uint32_t OldFirmware, const TOnePortSetup& New,
                   uint32_t NewFirmware, TTyxFieldChanges& Out);

// ---- box fields
// "name", "leds", "web", "ip", "mask", "dhcp" (what can be changed), then
// "firmware" and "need-reboot" (what only the box changes).
QString BoxFieldText(const TTyxBoxSettings& Settings, const QString& Field);

// Every field that differs: firmware, name, IP settings, LEDs, web flag,
// need-reboot flag, then the ports in order. Ports only one side has are
// compared with an empty record.
TTyxFieldChanges DiffSettings(const TTyxBoxSettings& Old, const TTyxBoxSettings& New);

// The text of any field of DiffSettings ("name", "port2.universe") as its
// changes carry it; empty for an unknown field or a port the box lacks.
QString SettingsFieldText(const TTyxBoxSettings& Settings, const QString& Field);

// Whether the values stored behind a field of DiffSettings differ (a port
// field compares the record's own fields, whatever its protocol makes of
// them in the list); a port only one side has differs.
bool FieldDiffers(const TTyxBoxSettings& A, const TTyxBoxSettings& B, const QString& Field);

// "port1.universe 4 -> 6, name "A" -> "B"".
QString ChangesText(const TTyxFieldChanges& Changes);

}  // namespace vela
