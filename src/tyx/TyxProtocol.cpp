/*
 * Implements the helpers declared for the Tyx box protocol: kind texts and port counts, MAC
 * formatting and parsing, firmware version texts, the box name field, and reading and writing the
 * 59-byte port setup record. The record is handled through fixed offsets, with little-endian
 * helpers for the multi-byte fields and a big-endian one for the source IP. Read and WriteTo
 * mirror each other field for field, so a record read from a report and written back yields the
 * same bytes.
 */
#include "tyx/TyxProtocol.h"

#include <algorithm>

#include "platform/CodePages.h"
#include "platform/Endian.h"

namespace vela {

namespace {

// Offsets inside a port setup record.
constexpr size_t kOffProtocol = 0;
// The gaps follow the field widths: the universe takes bytes 5–6, the source IP 8–11, and the
// channel count 13–14.
constexpr size_t kOffDirection = 1;
constexpr size_t kOffTermination = 2;
constexpr size_t kOffDmxSpeed = 3;
constexpr size_t kOffSubNet = 4;
constexpr size_t kOffUniverse = 5;
constexpr size_t kOffUniverseIsChannel = 7;
constexpr size_t kOffSourceIp = 8;
constexpr size_t kOffUnicast = 12;
constexpr size_t kOffDSize = 13;
constexpr size_t kOffTimeout = 15;
constexpr size_t kOffSourceName = 16;
// The last offset plus the source-name length must equal kSize (16 + 43 = 59), so any layout
// change that alters the record's length fails to compile.
static_assert(kOffSourceName + std::tuple_size_v<decltype(TOnePortSetup::SourceName)> == TOnePortSetup::kSize);

// Each byte becomes two upper-case hex digits, joined by colons: {0x0A, 0xFF} gives "0A:FF". An
// empty span gives an empty text.
QString HexPairs(std::span<const uint8_t> bytes) {
  QString text;
  for (uint8_t b : bytes) {
    if (!text.isEmpty()) text += QLatin1Char(':');
    text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  }
  return text;
}

// Removes leading and trailing blanks: spaces and control characters.
QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first].unicode() <= u' ') ++first;
  while (last > first && text[last - 1].unicode() <= u' ') --last;
  return text.mid(first, last - first);
}

}  // namespace

QString TyxKindText(TTyxKind kind) {
  switch (kind) {
    case E_Tyx2_10: return QStringLiteral("TYX2-10");
    case E_Tyx8_10: return QStringLiteral("TYX8");
    case E_Tyx2_100_Uninitialized: return QStringLiteral("Uninitialized");
    case E_Tyx2_100: return QStringLiteral("TYX2-10/100");
  }
  // Reached for a byte outside the enumeration, which the uint8_t underlying type can hold.
  return QStringLiteral("??");
}

int TyxKindPortCount(TTyxKind kind) {
  switch (kind) {
    case E_Tyx2_10:
    case E_Tyx2_100: return 2;
    case E_Tyx8_10: return 8;
    case E_Tyx2_100_Uninitialized: return 0;
  }
  return 0;
}

QString MacText(const TEmac& mac) { return HexPairs(mac); }

std::optional<TEmac> ParseMac(const QString& text) {
  const QString t = text.trimmed();
  auto hex = [](QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
  };
  TEmac mac{};
  qsizetype i = 0;
  for (size_t b = 0; b < mac.size(); ++b) {
    // A single ':' or '-' is skipped only between pairs, and mixed separators are accepted.
    // "001A2B3C4D5E" reads "00" first, then finds '1' (no separator) at index 2 and reads "1A".
    if (b > 0 && i < t.size() && (t[i] == QLatin1Char(':') || t[i] == QLatin1Char('-'))) ++i;
    // The bounds check comes before indexing, so a text that ends early returns none instead of
    // reading past its end.
    if (i + 2 > t.size() || hex(t[i]) < 0 || hex(t[i + 1]) < 0) return std::nullopt;
    mac[b] = static_cast<uint8_t>(hex(t[i]) * 16 + hex(t[i + 1]));
    i += 2;
  }
  // Anything left after the sixth pair, such as a seventh pair or a trailing separator, rejects
  // the text.
  if (i != t.size()) return std::nullopt;
  return mac;
}

QString MacName(const TEmac& mac) { return HexPairs(std::span<const uint8_t>(mac).subspan(3)); }

uint32_t SerialNo(const TEmac& mac) {
  // With bytes 3 to 5 being 0x3C, 0x4D and 0x5E the serial is 0x3C4D5E, which is 3951966.
  return (static_cast<uint32_t>(mac[3]) << 16) | (static_cast<uint32_t>(mac[4]) << 8) | mac[5];
}

TTyxKind TwoPortKindFromMac(const TEmac& mac) { return mac[3] == 0x10 ? E_Tyx2_10 : E_Tyx2_100; }

// Read little-endian, the last wire byte becomes the top byte and therefore leads the version
// text.
uint32_t FirmVersion(const TFirmVer& version) { return GetLE32(version.data()); }

QString ArtNetAddressText(int SubNet, int Universe) { return QStringLiteral("0:%1:%2").arg(SubNet).arg(Universe); }

QString ArtNetUniverseHint(int SubNet, int Universe) {
  return QStringLiteral("Art-Net universe %1 (Sub-Net %2, Port-Address %3)")
      .arg(Universe)
      .arg(SubNet)
      .arg(ArtNetAddressText(SubNet, Universe));
}

QString FirmVersionText(uint32_t version) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(version >> 24)
      .arg((version >> 16) & 0xFF)
      .arg((version >> 8) & 0xFF)
      .arg(version & 0xFF);
}

QString FirmVersionText(const TFirmVer& version) { return FirmVersionText(FirmVersion(version)); }

TTyxNameField MakeNameField(const QString& name) {
  // The 31-character cut applies to the converted bytes. The length byte therefore never exceeds
  // 31, and the value-initialized field leaves the bytes after the name zero.
  const QByteArray chars = StringToAnsi(TrimBlanks(name)).left(kTyxMaxNameLength);
  TTyxNameField field{};
  field[0] = static_cast<uint8_t>(chars.size());
  std::copy(chars.begin(), chars.end(), field.begin() + 1);
  return field;
}

void ReadNameField(std::span<const uint8_t> field, QString& name) {
  if (field.empty()) {
    name.resize(0);
    return;
  }
  // The length is held to 31 and to the bytes that follow the length byte: a 10-byte field whose
  // length byte is 20 yields 9 characters.
  const size_t length = std::min<size_t>(field[0], kTyxMaxNameLength);
  AnsiToString(field.subspan(1, std::min(length, field.size() - 1)), name);
}

QString ReadNameField(std::span<const uint8_t> field) {
  QString name;
  ReadNameField(field, name);
  return name;
}

TOnePortSetup TOnePortSetup::FromBytes(std::span<const uint8_t> bytes) {
  TOnePortSetup s;
  s.Read(bytes);
  return s;
}

void TOnePortSetup::Read(std::span<const uint8_t> bytes) {
  // A whole record is read in place (every report's case); a short one from
  // a zero-padded copy.
  TBytes padded;
  const uint8_t* p = bytes.data();
  // A short input is copied into a zeroed buffer so that every fixed offset below stays in range.
  if (bytes.size() < kSize) {
    padded.fill(0);
    std::copy(bytes.begin(), bytes.end(), padded.begin());
    p = padded.data();
  }
  // The enum casts keep any byte value, because both enumerations have a uint8_t underlying type.
  EProtocol = static_cast<TTyxProts>(p[kOffProtocol]);
  Direction = static_cast<TEboxPortMode>(p[kOffDirection]);
  Termination = p[kOffTermination];
  DmxSpeed = p[kOffDmxSpeed];
  SubNet = p[kOffSubNet];
  Universe = GetLE16(p + kOffUniverse);
  fUniverseIsChannel = p[kOffUniverseIsChannel];
  SourceIP = GetBE32(p + kOffSourceIp);
  Unicast = p[kOffUnicast];
  DSize = GetLE16(p + kOffDSize);
  Timeout = p[kOffTimeout];
  std::copy_n(p + kOffSourceName, SourceName.size(), SourceName.begin());
}

void TOnePortSetup::WriteTo(std::span<uint8_t, kSize> out) const {
  uint8_t* p = out.data();
  p[kOffProtocol] = EProtocol;
  p[kOffDirection] = Direction;
  p[kOffTermination] = Termination;
  p[kOffDmxSpeed] = DmxSpeed;
  p[kOffSubNet] = SubNet;
  PutLE16(p + kOffUniverse, Universe);
  p[kOffUniverseIsChannel] = fUniverseIsChannel;
  PutBE32(p + kOffSourceIp, SourceIP);
  p[kOffUnicast] = Unicast;
  PutLE16(p + kOffDSize, DSize);
  p[kOffTimeout] = Timeout;
  std::copy(SourceName.begin(), SourceName.end(), p + kOffSourceName);
}

TOnePortSetup::TBytes TOnePortSetup::ToBytes() const {
  TBytes bytes{};
  WriteTo(bytes);
  return bytes;
}

TTyxProts EffectivePortProtocol(const TOnePortSetup& setup, uint32_t version) {
  if (setup.Direction == P_Dmx_In && !DmxInAnyProtocol(version)) return tyxp_VelaPool;
  return setup.EProtocol;
}

}  // namespace vela
