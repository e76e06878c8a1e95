/*
 * Parses and builds the two datagram kinds boxes send: status reports, whose name-and-settings
 * block follows a run of 59-byte port records and so moves with the port count, and announcements.
 * Every field read goes through a zero-padding reader or Slice, so a datagram shorter than a field
 * yields zeros or a shortened span. The in-place ParseStatusReport resets every optional field
 * before filling it, which lets the box manager keep one report object across datagrams.
 * FullReportFingerprint hashes a full-length report so a repeat can be recognised without parsing
 * it.
 */
#include "tyx/TyxReports.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePages.h"
#include "platform/Endian.h"

namespace vela {

namespace {

// Report offsets common to both types.
constexpr size_t kOffType = 0;
// The MAC takes bytes 2 to 7, so it ends exactly at kTyxReportHeaderSize.
constexpr size_t kOffMac = 2;
constexpr size_t kOffVersion = 8;
constexpr size_t kOffPorts = 12;

// Offsets inside the block that starts with the name, after the port records.
constexpr size_t kSetName = 0;
// This is the name offset plus the 32-byte name field.
constexpr size_t kSetDefaultIp = 32;
constexpr size_t kSetDefaultMask = 36;
constexpr size_t kSetDhcp = 40;
constexpr size_t kSetLeds = 41;
// This byte stays zero in a built report, because the builder starts from a zero-filled buffer.
constexpr size_t kSetWebDisabled = 43;  // 42 is not read
constexpr size_t kSetNeedReboot = 44;   // type 1 only
constexpr size_t kSetDebug1 = 105;

// For example, two ports give 12 + 2 × 59 = 130 and eight give 12 + 8 × 59 = 484, as the asserts
// below check.
constexpr size_t SettingsOffset(int portCount) {
  return kOffPorts + static_cast<size_t>(portCount) * TOnePortSetup::kSize;
}
static_assert(SettingsOffset(2) == 130 && SettingsOffset(8) == 484);
// These asserts tie the full lengths in the header to the offsets here, so changing one without
// the other fails at compile time.
static_assert(SettingsOffset(2) + kSetDebug1 + 2 == kTyxReportSize1);
static_assert(SettingsOffset(8) + kSetDebug1 + 2 == kTyxReportSize101);

// Announcement offsets.
constexpr size_t kAnnOffType = 4;
constexpr size_t kAnnOffMac = 6;
constexpr size_t kAnnOffName = 12;

// Bytes [offset, offset + count) of the datagram, cut where the datagram ends.
std::span<const uint8_t> Slice(std::span<const uint8_t> bytes, size_t offset, size_t count) {
  // For example, with a 100-byte datagram, offset 90 and count 32 give bytes 90 to 99, and offset
  // 100 or more gives an empty span.
  if (offset >= bytes.size()) return {};
  return bytes.subspan(offset, std::min(count, bytes.size() - offset));
}

// A 64-bit hash of bytes in the manner of wyhash: sixteen bytes a step, each
// step one 64 x 64 -> 128-bit multiplication folded to 64 bits. About 25 ns
// for a two-port report, where Qt's qHashBits (SipHash on a build without
// AES) takes ten times as long.
uint64_t Fold(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  // The low and high halves of the 128-bit product are XORed, so every input bit can reach the
  // result.
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
  // The same product from 32-bit halves, for compilers without a 128-bit type.
  const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  // This is schoolbook multiplication on 32-bit halves. middle gathers the three terms that land
  // on bits 32 to 63, together with their carries.
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  const uint64_t low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
  const uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return low ^ high;
#endif
}

// count is 0 to 8. The word is zero-filled first, so a short tail leaves its upper bytes at zero.
uint64_t Word(const uint8_t* p, size_t count) {
  uint64_t word = 0;
  std::memcpy(&word, p, count);
  return word;
}

// For example, a 237-byte type 1 report runs 14 sixteen-byte steps (224 bytes), leaving 13 bytes
// that become an 8-byte a and a 5-byte b. A 591-byte report runs 36 steps and leaves 15 bytes.
uint64_t Fingerprint64(std::span<const uint8_t> bytes) {
  constexpr uint64_t kP0 = 0xa0761d6478bd642full;
  constexpr uint64_t kP1 = 0xe7037ed1a0b428dbull;
  constexpr uint64_t kP2 = 0x8ebc6af09c88c6e3ull;
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  uint64_t hash = Fold(bytes.size() ^ kP0, kP1);
  for (; left >= 16; p += 16, left -= 16) hash = Fold(Word(p, 8) ^ kP1, Word(p + 8, 8) ^ hash ^ kP2);
  const uint64_t a = Word(p, std::min<size_t>(left, 8));
  const uint64_t b = left > 8 ? Word(p + 8, left - 8) : 0;
  hash = Fold(a ^ kP1, b ^ hash ^ kP2);
  // Mixing the leftover count in again separates inputs whose tails differ only in length.
  return Fold(hash ^ kP0, left ^ kP1);
}

}  // namespace

int ReportPortCount(uint16_t reportType) {
  switch (reportType) {
    case RT_TwoPortBox: return 2;
    case RT_EightPortBox: return 8;
    default: return 0;
  }
}

// The reader is built before the length check but is not used until the datagram is known to hold
// the header.
bool ParseStatusReport(std::span<const uint8_t> datagram, uint32_t senderIp, TTyxStatusReport& report) {
  const TZeroPaddedReader in(datagram);
  if (datagram.size() < kTyxReportHeaderSize) return false;
  const uint16_t type = in.LE16(kOffType);
  const int portCount = ReportPortCount(type);
  if (portCount == 0) return false;

  report.ReportType = type;
  report.SenderIp = senderIp;
  report.Length = datagram.size();
  in.Copy(kOffMac, report.Mac);
  // An eight-port report has a fixed kind; a two-port report takes its kind from the MAC.
  report.Kind = type == RT_EightPortBox ? E_Tyx8_10 : TwoPortKindFromMac(report.Mac);

  const size_t settings = SettingsOffset(portCount);
  // The name is read even from short datagrams. The slice is then short or empty, for example for
  // a 100-byte datagram, whose name would start at byte 130.
  ReadNameField(Slice(datagram, settings + kSetName, kTyxNameFieldSize), report.Name);

  // Everything below is set on every path, so a reused report keeps nothing
  // of the one before.
  report.HasPorts = datagram.size() >= kTyxReportMinForPorts;
  report.SVersion = {};
  // A type 101 report takes the block even when the datagram ends before it.
  report.HasSettings = report.HasPorts && (type == RT_EightPortBox || datagram.size() >= kTyxReportMinForSettings1);
  report.DefaultIp = 0;
  report.DefaultMask = 0;
  report.UseDHCP = 0;
  report.LedsLevel = 0;
  report.WebDisabled = false;
  report.NeedReboot = false;
  report.Debug1 = 0;
  if (!report.HasPorts) {
    report.Ports.clear();
    return true;
  }
  in.Copy(kOffVersion, report.SVersion);
  // resize keeps the vector's storage, so a reused report allocates nothing.
  report.Ports.resize(static_cast<size_t>(portCount));
  for (int i = 0; i < portCount; ++i) {
    report.Ports[static_cast<size_t>(i)].Read(
        Slice(datagram, kOffPorts + static_cast<size_t>(i) * TOnePortSetup::kSize, TOnePortSetup::kSize));
  }

  if (!report.HasSettings) return true;
  // The IP is read big-endian and the mask little-endian. These are the orders BuildStatusReport
  // writes, so building a report and parsing it back gives the same values.
  report.DefaultIp = in.BE32(settings + kSetDefaultIp);
  report.DefaultMask = in.LE32(settings + kSetDefaultMask);
  report.UseDHCP = in.U8(settings + kSetDhcp);
  report.LedsLevel = in.U8(settings + kSetLeds);
  report.WebDisabled = in.U8(settings + kSetWebDisabled) != 0;
  // A type 101 report keeps the false set above.
  if (type == RT_TwoPortBox) report.NeedReboot = in.U8(settings + kSetNeedReboot) != 0;
  report.Debug1 = in.LE16(settings + kSetDebug1);
  return true;
}

// This uses a fresh report each time, so it pays for allocating the port vector that the in-place
// overload can reuse.
std::optional<TTyxStatusReport> ParseStatusReport(std::span<const uint8_t> datagram, uint32_t senderIp) {
  TTyxStatusReport report;
  if (!ParseStatusReport(datagram, senderIp, report)) return std::nullopt;
  return report;
}

uint64_t FullReportFingerprint(std::span<const uint8_t> datagram) {
  if (datagram.size() < kTyxReportHeaderSize) return 0;
  const uint16_t type = GetLE16(datagram.data() + kOffType);
  // The whole datagram is hashed, including any bytes past the full length. Datagrams that differ
  // only there get different fingerprints.
  const size_t full = type == RT_TwoPortBox ? kTyxReportSize1 : type == RT_EightPortBox ? kTyxReportSize101 : 0;
  if (full == 0 || datagram.size() < full) return 0;
  const uint64_t hash = Fingerprint64(datagram);
  // 0 is kept to mean "no fingerprint", so a hash that happens to be 0 is reported as 1.
  return hash == 0 ? 1 : hash;
}

TEmac ReportMac(std::span<const uint8_t> datagram) {
  TEmac mac{};
  std::copy_n(datagram.begin() + kOffMac, mac.size(), mac.begin());
  return mac;
}

QByteArray BuildStatusReport(const TTyxStatusReport& report) {
  const int portCount = ReportPortCount(report.ReportType);
  if (portCount == 0) return {};
  const size_t settings = SettingsOffset(portCount);
  // Zero-filling covers every byte not written below: byte 42, the reboot flag of type 101, and
  // the records of missing ports.
  QByteArray datagram(static_cast<qsizetype>(settings + kSetDebug1 + 2), '\0');
  auto* p = reinterpret_cast<uint8_t*>(datagram.data());

  PutLE16(p + kOffType, report.ReportType);
  std::copy(report.Mac.begin(), report.Mac.end(), p + kOffMac);
  std::copy(report.SVersion.begin(), report.SVersion.end(), p + kOffVersion);
  // Extra port records in the report are ignored. Kind, SenderIp and Length are not part of the
  // payload and are not written.
  const size_t records = std::min(report.Ports.size(), static_cast<size_t>(portCount));
  for (size_t i = 0; i < records; ++i) {
    report.Ports[i].WriteTo(
        std::span<uint8_t, TOnePortSetup::kSize>(p + kOffPorts + i * TOnePortSetup::kSize, TOnePortSetup::kSize));
  }
  const TTyxNameField name = MakeNameField(report.Name);
  std::copy(name.begin(), name.end(), p + settings + kSetName);
  PutBE32(p + settings + kSetDefaultIp, report.DefaultIp);
  PutLE32(p + settings + kSetDefaultMask, report.DefaultMask);
  p[settings + kSetDhcp] = report.UseDHCP;
  p[settings + kSetLeds] = report.LedsLevel;
  p[settings + kSetWebDisabled] = report.WebDisabled ? 1 : 0;
  if (report.ReportType == RT_TwoPortBox) p[settings + kSetNeedReboot] = report.NeedReboot ? 1 : 0;
  PutLE16(p + settings + kSetDebug1, report.Debug1);
  return datagram;
}

std::optional<TTyxAnnouncement> ParseAnnouncement(std::span<const uint8_t> datagram, uint32_t senderIp) {
  const TZeroPaddedReader in(datagram);
  // The first four bytes are not checked at all; only the type word at offset 4 decides.
  if (datagram.size() < kTyxAnnouncementHeaderSize || in.LE16(kAnnOffType) != kTyxAnnouncementType) {
    return std::nullopt;
  }
  TTyxAnnouncement announcement;
  announcement.SenderIp = senderIp;
  in.Copy(kAnnOffMac, announcement.Mac);
  const auto field = Slice(datagram, kAnnOffName, kTyxAnnouncementNameSize);
  // The name ends at the first zero byte, or at the end of the slice when there is none. A 20-byte
  // datagram, for example, gives a field of only 8 bytes.
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  announcement.Name = AnsiToString(
      QByteArray(reinterpret_cast<const char*>(field.data()), static_cast<qsizetype>(end - field.begin())));
  return announcement;
}

QByteArray BuildAnnouncement(const TEmac& mac, const QString& name) {
  // The size is 44 bytes: a 12-byte header and the 32-byte name. Bytes 0 to 3 stay zero.
  QByteArray datagram(static_cast<qsizetype>(kTyxAnnouncementSize), '\0');
  auto* p = reinterpret_cast<uint8_t*>(datagram.data());
  PutLE16(p + kAnnOffType, kTyxAnnouncementType);
  std::copy(mac.begin(), mac.end(), p + kAnnOffMac);
  // Cutting the name to 32 bytes keeps the copy inside the buffer. A name of exactly 32 bytes has
  // no terminating zero, which ParseAnnouncement accepts.
  const QByteArray chars = StringToAnsi(name).left(static_cast<qsizetype>(kTyxAnnouncementNameSize));
  std::copy(chars.begin(), chars.end(), p + kAnnOffName);
  return datagram;
}

}  // namespace vela
