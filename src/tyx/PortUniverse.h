#pragma once
// Which universe a box's port sends or takes, named the way each protocol
// counts it: an Art-Net port by its 15-bit Port-Address (Sub-Net × 16 +
// Universe, Net 0), an sACN port by its universe as the list shows it (from
// one), a pool port by its group and universe as the list shows them. Ports
// of other protocols are named by the list's address text; the program has
// no wire format to watch them.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace vela {

class TTyxBox;

enum class TPortUniverseKind : uint8_t { ArtNet, Sacn, Pool, NotMonitored };

struct TPortUniverse {
  TPortUniverseKind Kind = TPortUniverseKind::NotMonitored;
  uint16_t Universe = 0;  // Art-Net: Port-Address; sACN: 1..63999; pool: the universe from one
  uint8_t Group = 0;      // pool only
  QString ProtocolText;   // the port's protocol as the list names it
  QString Why;            // not monitored: why ("draft form"), or empty

  // "artnet:19", "sacn:58", "pool:3:10"; a port not monitored: its protocol and address as the list shows them.
  QString Address() const;
  // "artnet", "sacn", "pool", or the protocol's name when not monitored.
  QString ProtocolKey() const;
  // The pool's key of the universe on the wire (group in the high byte, the universe from zero).
  uint16_t PoolWireKey() const { return static_cast<uint16_t>(Group << 8 | ((Universe - 1) & 0xFF)); }
  bool operator==(const TPortUniverse& Other) const {
    return Kind == Other.Kind && Universe == Other.Universe && Group == Other.Group &&
           (Kind != TPortUniverseKind::NotMonitored || ProtocolText == Other.ProtocolText);
  }
};

// The port's universe; none for a port that carries no DMX, is in offset
// mode, or names a protocol it cannot use.
std::optional<TPortUniverse> PortUniverseOf(const TTyxBox& Box, int Port);

// What arrives on a port's universe, as the receivers hear it.
enum class TPortDataState : uint8_t { None, NotMonitored, NoData, Live, TwoSources };
// "", "not monitored", "no data", "live", "two sources".
QString PortDataStateText(TPortDataState State);

struct TPortData {
  TPortDataState State = TPortDataState::None;
  double QuietSeconds = 0;  // no data: how long nothing was heard (or listened for)
  QString Universe;         // how the universe is named to a person ("sACN universe 58")
  QString Sources;          // two sources: who they are
};
// The data state of a box's port; set by whoever runs the receivers.
using TPortDataProvider = std::function<TPortData(const TTyxBox& Box, int Port)>;

// How a person names the universe: "Art-Net 0:1:3", "sACN universe 58", "pool group 3 universe 10".
QString UniverseDisplayText(const TPortUniverse& Universe);

// Reads an address as Address() writes it for the three watched protocols;
// none when the text is not one (or is out of the protocol's range).
std::optional<TPortUniverse> ParseUniverseAddress(const QString& Text);
// Why ParseUniverseAddress refuses Text, said to a person ("sACN universes
// are 1 to 63999"); empty when it takes it.
QString UniverseAddressError(const QString& Text);

}  // namespace vela
