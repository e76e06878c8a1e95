#include "boxsim/BoxSimConfig.h"

#include <QStringList>
#include <algorithm>

namespace boxsim {

namespace {

constexpr uint32_t kLoopbackNet = 0x7F000000;  // 127.0.0.0/8
constexpr uint32_t kLoopbackMask = 0xFF000000;

// The address as a 32-bit number, or none when it has no IPv4 form; Qt also converts an
// IPv4-mapped IPv6 address.
std::optional<uint32_t> IPv4Of(const QHostAddress& address) {
  bool ok = false;
  const uint32_t ip = address.toIPv4Address(&ok);
  if (!ok) return std::nullopt;
  return ip;
}

}  // namespace

bool IsLoopbackIPv4(const QHostAddress& address) {
  const auto ip = IPv4Of(address);
  // The top byte must be 127.
  return ip && (*ip & kLoopbackMask) == kLoopbackNet;
}

QHostAddress BoxAddress(const TBoxSimConfig& config, int index) {
  return QHostAddress(IPv4Of(config.FirstAddress).value_or(0) + static_cast<uint32_t>(index));
}

vela::TTyxKind BoxKind(const TBoxSimConfig& config, int index) {
  // ValidateConfig refuses an empty list; this fallback keeps the modulo below from dividing by
  // zero.
  if (config.Kinds.empty()) return vela::E_Tyx2_10;
  // Kinds repeat in turn: with four kinds, box 5 gets Kinds[1].
  return config.Kinds[static_cast<size_t>(index) % config.Kinds.size()];
}

std::optional<QString> ValidateConfig(const TBoxSimConfig& config) {
  // The checks run in this order, and the first failure is returned.
  if (config.Boxes < 1 || config.Boxes > kMaxBoxes) {
    return QStringLiteral("the number of boxes must be between 1 and %1").arg(kMaxBoxes);
  }
  if (config.WanBoxes < 0 || config.WanBoxes > config.Boxes)
    return QStringLiteral("the number of WAN boxes must be between 0 and the number of boxes");
  if (config.Kinds.empty()) return QStringLiteral("no box kinds given");
  const auto first = IPv4Of(config.FirstAddress);
  if (!first || !IsLoopbackIPv4(config.FirstAddress)) {
    return QStringLiteral("refusing address %1: the simulator only binds and sends on loopback (127.0.0.0/8)")
        .arg(config.FirstAddress.toString());
  }
  // Neither the network address nor the broadcast address of 127.0.0.0/8.
  const uint64_t last = static_cast<uint64_t>(*first) + static_cast<uint64_t>(config.Boxes) - 1;
  if (*first == kLoopbackNet || last >= 0x7FFFFFFF) {
    return QStringLiteral("refusing address range %1 .. %2: box addresses must lie within 127.0.0.1 .. 127.255.255.254")
        .arg(config.FirstAddress.toString(), QHostAddress(static_cast<uint32_t>(last)).toString());
  }
  if (config.IntervalMs < 10) return QStringLiteral("the report interval must be at least 10 ms");
  if (config.RestartMs < 0) return QStringLiteral("the restart time cannot be negative");
  // Written negated so that a NaN, which fails both comparisons, is refused too, as is the -1 the
  // option parser sets for a rate it cannot read.
  if (!(config.MalformedRate >= 0.0 && config.MalformedRate <= 1.0)) {
    return QStringLiteral("the malformed rate must lie between 0 and 1");
  }
  if (config.StatusPort == 0 || config.AnnouncePort == 0 || config.PoolPort == 0)
    return QStringLiteral("ports must not be 0");
  if (config.PoolIntervalMs < 10) return QStringLiteral("the DMX pool interval must be at least 10 ms");
  if (config.DropCommandsPercent < 0 || config.DropCommandsPercent > 100)
    return QStringLiteral("the share of dropped commands must lie between 0 and 100");
  // An exact, case-sensitive comparison; the option parser trims and lowers the names it stores.
  for (const QString& field : config.RefusedFields) {
    const auto known = std::find_if(std::begin(kSimRefusableFields), std::end(kSimRefusableFields),
                                    [&](const char* name) { return field == QLatin1String(name); });
    if (known == std::end(kSimRefusableFields)) return QStringLiteral("no field \"%1\" to refuse").arg(field);
  }
  return std::nullopt;
}

std::optional<vela::TTyxKind> ParseKind(const QString& text) {
  // Trimmed and lowered, so " TYX2-10/100 " is accepted.
  const QString t = text.trimmed().toLower();
  if (t == u"tyx2" || t == u"tyx2-10") return vela::E_Tyx2_10;
  if (t == u"tyx2-100" || t == u"tyx2-10/100") return vela::E_Tyx2_100;
  if (t == u"tyx8") return vela::E_Tyx8_10;
  if (t == u"uninit" || t == u"uninitialized" || t == u"uninitialised") return vela::E_Tyx2_100_Uninitialized;
  return std::nullopt;
}

std::optional<std::vector<vela::TTyxKind>> ParseKindList(const QString& text) {
  std::vector<vela::TTyxKind> kinds;
  // Empty parts are skipped, so "tyx2,,tyx8" gives two kinds; one unknown part fails the whole
  // list.
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const auto kind = ParseKind(part);
    if (!kind) return std::nullopt;
    kinds.push_back(*kind);
  }
  // Text of commas alone leaves the list empty.
  if (kinds.empty()) return std::nullopt;
  return kinds;
}

QString KindShortName(vela::TTyxKind kind) {
  switch (kind) {
    case vela::E_Tyx2_10: return QStringLiteral("tyx2");
    case vela::E_Tyx2_100: return QStringLiteral("tyx2-100");
    case vela::E_Tyx8_10: return QStringLiteral("tyx8");
    case vela::E_Tyx2_100_Uninitialized: return QStringLiteral("uninit");
  }
  // Reached only for a value outside the four named kinds.
  return QStringLiteral("??");
}

}  // namespace boxsim
