/*
 * Turns a box port's confirmed setup into a TPortUniverse, and a TPortUniverse into and out of
 * text: a short address that ParseUniverseAddress reads back for Art-Net, sACN and pool, a display
 * name, and a message saying why typed text was refused. Art-Net, sACN and pool get their own
 * kinds, and every other usable protocol stays NotMonitored, named by its protocol text, group and
 * universe. The parser and the error texts share the range limits below, so a message always
 * quotes the bounds the parser applies.
 */
#include "tyx/PortUniverse.h"

#include <QStringList>

#include "tyx/TyxBox.h"

namespace vela {

namespace {
constexpr int kArtNetMaxPortAddress = 0x7FFF;
constexpr int kSacnFirstUniverse = 1;
constexpr int kSacnLastUniverse = 63999;
}  // namespace

// NotMonitored falls out of the switch into the generic form: protocol text "X", group 2, universe
// 5 gives "X:2:5".
QString TPortUniverse::Address() const {
  switch (Kind) {
    case TPortUniverseKind::ArtNet: return QStringLiteral("artnet:%1").arg(Universe);
    case TPortUniverseKind::Sacn: return QStringLiteral("sacn:%1").arg(Universe);
    case TPortUniverseKind::Pool: return QStringLiteral("pool:%1:%2").arg(Group).arg(Universe);
    case TPortUniverseKind::NotMonitored: break;
  }
  return ProtocolText + QStringLiteral(":%1:%2").arg(Group).arg(Universe);
}

QString TPortUniverse::ProtocolKey() const {
  switch (Kind) {
    case TPortUniverseKind::ArtNet: return QStringLiteral("artnet");
    case TPortUniverseKind::Sacn: return QStringLiteral("sacn");
    case TPortUniverseKind::Pool: return QStringLiteral("pool");
    case TPortUniverseKind::NotMonitored: break;
  }
  return ProtocolText;
}

QString PortDataStateText(TPortDataState State) {
  switch (State) {
    case TPortDataState::None: break;
    case TPortDataState::NotMonitored: return QStringLiteral("not monitored");
    case TPortDataState::NoData: return QStringLiteral("no data");
    case TPortDataState::Live: return QStringLiteral("live");
    case TPortDataState::TwoSources: return QStringLiteral("two sources");
  }
  return {};
}

// Splits the 15-bit Port-Address into Net (bits 8 to 14), Sub-Net (4 to 7) and Universe (0 to 3):
// 19 = 0x13 gives "Art-Net 0:1:3".
QString UniverseDisplayText(const TPortUniverse& Universe) {
  switch (Universe.Kind) {
    case TPortUniverseKind::ArtNet:
      return QStringLiteral("Art-Net %1:%2:%3")
          .arg(Universe.Universe >> 8 & 0x7F)
          .arg(Universe.Universe >> 4 & 0x0F)
          .arg(Universe.Universe & 0x0F);
    case TPortUniverseKind::Sacn: return QStringLiteral("sACN universe %1").arg(Universe.Universe);
    case TPortUniverseKind::Pool:
      return QStringLiteral("pool group %1 universe %2").arg(Universe.Group).arg(Universe.Universe);
    case TPortUniverseKind::NotMonitored: break;
  }
  return QStringLiteral("%1 %2:%3").arg(Universe.ProtocolText).arg(Universe.Group).arg(Universe.Universe);
}

std::optional<TPortUniverse> PortUniverseOf(const TTyxBox& Box, int Port) {
  // In offset mode the universe field holds a start channel, so there is no universe to name.
  if (!Box.PortIsDmx(Port) || Box.PortUniverseIsOffset(Port)) return std::nullopt;
  const TTyxProts protocol = Box.PortProtocol(Port);
  // The mode picks the list, output for P_Dmx_Out and input otherwise; trimming makes a blank name
  // count as empty.
  const QString name = TTyxBox::GetEProtocolName(Box.PortMode(Port) == P_Dmx_Out, protocol).trimmed();
  // A protocol the port cannot use ("*") carries nothing.
  if (name.isEmpty() || name.contains(QLatin1Char('*')) || protocol == tyxp_none) return std::nullopt;
  const int subNet = Box.PortSubNet(Port);
  const int universe = Box.PortUniverse(Port);
  TPortUniverse result;
  result.ProtocolText = name;
  switch (protocol) {
    case tyxp_ArtNet:
      result.Kind = TPortUniverseKind::ArtNet;
      // Only the low four bits of Sub-Net and universe are used, with Net always 0: Sub-Net 1 and
      // universe 3 give 0x13 = 19.
      result.Universe = static_cast<uint16_t>(((subNet & 0x0F) << 4) | (universe & 0x0F));
      return result;
    case tyxp_ACNLiteFinal:
      result.Kind = TPortUniverseKind::Sacn;
      // The box field counts from 0 and sACN from 1, so field 57 becomes sacn:58.
      result.Universe = static_cast<uint16_t>(universe + 1);
      return result;
    case tyxp_VelaPool:
      result.Kind = TPortUniverseKind::Pool;
      result.Group = static_cast<uint8_t>(subNet);
      result.Universe = static_cast<uint16_t>(universe + 1);
      return result;
    // The draft protocol is named but not watched; Why carries the reason, and other unwatched
    // protocols leave it empty.
    case tyxp_ACNLite: result.Why = QStringLiteral("draft form"); break;
    default: break;
  }
  // Kind stays NotMonitored, but group and universe are kept (universe from one) so the texts show
  // the list's numbers.
  result.Group = static_cast<uint8_t>(subNet);
  result.Universe = static_cast<uint16_t>(universe + 1);
  return result;
}

std::optional<TPortUniverse> ParseUniverseAddress(const QString& Text) {
  // Lowercasing makes "SACN:58" read as sacn:58; the part count must match exactly, so "sacn:58:1"
  // is refused.
  const QStringList parts = Text.trimmed().toLower().split(QLatin1Char(':'));
  // A missing part reads as an empty string, whose toInt fails, so it gives none just as an
  // out-of-range value does.
  const auto number = [&](int Index, int Min, int Max) -> std::optional<int> {
    bool ok = false;
    const int value = parts.value(Index).toInt(&ok);
    if (!ok || value < Min || value > Max) return std::nullopt;
    return value;
  };
  TPortUniverse result;
  if (parts.size() == 2 && parts[0] == QLatin1String("artnet")) {
    const auto n = number(1, 0, kArtNetMaxPortAddress);
    if (!n) return std::nullopt;
    result.Kind = TPortUniverseKind::ArtNet;
    result.ProtocolText = QStringLiteral("Art-Net");
    result.Universe = static_cast<uint16_t>(*n);
    return result;
  }
  if (parts.size() == 2 && parts[0] == QLatin1String("sacn")) {
    const auto n = number(1, kSacnFirstUniverse, kSacnLastUniverse);
    if (!n) return std::nullopt;
    result.Kind = TPortUniverseKind::Sacn;
    result.ProtocolText = QStringLiteral("E1.31-2009 sACN");
    result.Universe = static_cast<uint16_t>(*n);
    return result;
  }
  if (parts.size() == 3 && parts[0] == QLatin1String("pool")) {
    const auto group = number(1, 0, 255);
    // The wire counts universes from 0, so 1 to 256 covers every wire value (PoolWireKey subtracts
    // one).
    const auto universe = number(2, 1, 256);
    if (!group || !universe) return std::nullopt;
    result.Kind = TPortUniverseKind::Pool;
    result.ProtocolText = QStringLiteral("VelaNet DMX Pool");
    result.Group = static_cast<uint8_t>(*group);
    result.Universe = static_cast<uint16_t>(*universe);
    return result;
  }
  return std::nullopt;
}

// Runs the parser first, so the message is empty exactly when the text is taken. Otherwise only
// the first part chooses the message: "sacn:0" gives "\"sacn:0\" is not a universe: sACN universes
// are sacn:1 to sacn:63999.", and a known protocol with the wrong number of parts gets the same
// range text.
QString UniverseAddressError(const QString& Text) {
  if (ParseUniverseAddress(Text)) return {};
  const QString text = Text.trimmed();
  if (text.isEmpty()) return QStringLiteral("Enter a universe, such as sacn:58, artnet:19 or pool:0:1.");
  const QStringList parts = text.toLower().split(QLatin1Char(':'));
  const QString& protocol = parts.first();
  const QString ranges = QStringLiteral("\"%1\" is not a universe: ").arg(text);
  if (protocol == QLatin1String("artnet"))
    return ranges +
           QStringLiteral("an Art-Net universe is its Port-Address, artnet:0 to artnet:%1.").arg(kArtNetMaxPortAddress);
  if (protocol == QLatin1String("sacn"))
    return ranges +
           QStringLiteral("sACN universes are sacn:%1 to sacn:%2.").arg(kSacnFirstUniverse).arg(kSacnLastUniverse);
  if (protocol == QLatin1String("pool"))
    return ranges + QStringLiteral("a pool universe is pool:GROUP:UNIVERSE, group 0 to 255, universe 1 to 256.");
  return ranges + QStringLiteral("name its protocol, as in sacn:58, artnet:19 or pool:0:1.");
}

}  // namespace vela
