// Status reports and announcements: field offsets, the length rules, and
// datagrams that are short, oversized or garbage.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/QtPrinters.h"
#include "tyx/TyxReports.h"

namespace vela {
namespace {

using Datagram = std::vector<uint8_t>;  // exactly the received bytes, so a read past the end is a real overrun

// byte 3 is 0x44, not 0x10; the type 101 tests show that a type 101 report is a TYX8 whatever this
// byte holds.
const TEmac kMac2 = {0x00, 0x50, 0xC2, 0x10, 0x2A, 0x3B};  // byte 3 is 0x10: a TYX2-10
const TEmac kMac8 = {0x00, 0x50, 0xC2, 0x44, 0x55, 0x66};
constexpr uint32_t kSender = 0x7F000105;  // 127.0.1.5

// Writes each value's low byte from offset `at` on. `at()` throws std::out_of_range past the end,
// so a helper that overruns the datagram fails the test instead of writing beyond it.
void Put(Datagram& d, size_t at, std::initializer_list<int> bytes) {
  for (int b : bytes) d.at(at++) = static_cast<uint8_t>(b);
}
// Copies the characters without a terminating zero; the zero that ends a shorter name comes from
// the datagram's zero fill.
void PutText(Datagram& d, size_t at, const char* text) {
  while (*text) d.at(at++) = static_cast<uint8_t>(*text++);
}

// A port record with protocol, mode, universe and a marker in its last byte.
void PutPort(Datagram& d, size_t at, int protocol, int mode, int universe, int marker) {
  // A 59-byte record: protocol at 0, mode at 1, the universe low byte first at 5 and 6, and 127,
  // 0, 0, 9 at 8 to 11, which the tests read as source address 0x7F000009. The tests also expect a
  // DMX size of 512 from these bytes.
  Put(d, at, {protocol, mode, 1, 0, 3, universe & 0xFF, universe >> 8, 0, 127, 0, 0, 9, 0, 0x00, 0x02, 7});
  // Offset 58 is the record's last byte. The tests read it as SourceName[42], so the source name
  // begins at record offset 16.
  d.at(at + 58) = static_cast<uint8_t>(marker);
}

// A complete type 1 report, written out by offset.
Datagram FullReport1() {
  // 237 bytes: 12 bytes of type word, MAC and version, two 59-byte port records ending at 129,
  // then the settings from 130 to 236.
  Datagram d(237, 0);
  // The type word is little-endian: 1 then 0 is type 1.
  Put(d, 0, {0x01, 0x00});
  Put(d, 2, {0x00, 0x50, 0xC2, 0x10, 0x2A, 0x3B});
  Put(d, 8, {0x00, 0x04, 0x05, 0x01});  // version 1.5.4.0
  PutPort(d, 12, 4, 1, 0x0105, 0xA0);
  PutPort(d, 71, 2, 2, 7, 0xA1);
  Put(d, 130, {5});
  PutText(d, 131, "Stage");
  Put(d, 162, {192, 0, 2, 10});           // default IP 192.0.2.10
  // Unlike the IP, the mask is read low byte first, so 00 FF FF FF gives 0xFFFFFF00.
  Put(d, 166, {0x00, 0xFF, 0xFF, 0xFF});  // mask 255.255.255.0
  Put(d, 170, {3, 200, 0x5A, 1, 1});      // DHCP, LEDs, unread byte, web disabled, need reboot
  Put(d, 175, {0xEE, 0xEE});              // bytes the tool does not read
  Put(d, 235, {0x34, 0x12});              // debug word
  return d;
}

// A complete type 101 report.
Datagram FullReport101() {
  // 591 bytes: 12 header bytes plus 8 × 59 port bytes end at 483, and the settings from 484 to 590
  // sit 354 bytes later than those of type 1.
  Datagram d(591, 0);
  Put(d, 0, {101, 0x00});
  Put(d, 2, {0x00, 0x50, 0xC2, 0x44, 0x55, 0x66});
  Put(d, 8, {0x01, 0x07, 0x05, 0x01});  // version 1.5.7.1
  // Record i starts at 12 + 59·i. Protocol 9 is read as ShowNet, and each record gets its own
  // universe and marker, so a misplaced record shows.
  for (int i = 0; i < 8; ++i) PutPort(d, 12 + 59 * i, 9, 1, 0x0200 + i, 0xB0 + i);
  Put(d, 484, {4});
  PutText(d, 485, "Rack");
  Put(d, 516, {192, 0, 2, 99});
  Put(d, 520, {0x00, 0x00, 0xFF, 0xFF});  // mask 255.255.0.0
  Put(d, 524, {0, 0, 0x5A, 0, 1});        // DHCP off, LEDs off, unread, web enabled; 528 is not need-reboot
  Put(d, 589, {0xCD, 0xAB});
  return d;
}

// Truncates, or pads with zero bytes when `length` exceeds the size. The same helper makes cut
// reports, oversized ones and zero-filled datagrams from a bare two-byte type word.
Datagram Cut(Datagram d, size_t length) {
  d.resize(length, 0);
  return d;
}

TEST(TyxStatusReport, FullType1ReportFields) {
  const auto report = ParseStatusReport(FullReport1(), kSender);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->ReportType, RT_TwoPortBox);
  // MAC byte 3 is 0x10 in a type 1 report, which selects the TYX2-10.
  EXPECT_EQ(report->Kind, E_Tyx2_10);
  EXPECT_EQ(report->Mac, kMac2);
  EXPECT_EQ(report->SenderIp, kSender);
  EXPECT_EQ(report->Length, 237u);
  ASSERT_TRUE(report->HasPorts);
  EXPECT_EQ(FirmVersionText(report->SVersion), QStringLiteral("1.5.4.0"));
  ASSERT_EQ(report->Ports.size(), 2u);
  EXPECT_EQ(report->Ports[0].EProtocol, tyxp_ArtNet);
  EXPECT_EQ(report->Ports[0].Direction, P_Dmx_Out);
  EXPECT_EQ(report->Ports[0].Universe, 0x0105);
  // Record bytes 8 to 11, 127, 0, 0, 9, read high byte first.
  EXPECT_EQ(report->Ports[0].SourceIP, 0x7F000009u);
  EXPECT_EQ(report->Ports[0].DSize, 512);
  EXPECT_EQ(report->Ports[0].SourceName[42], 0xA0);
  EXPECT_EQ(report->Ports[1].EProtocol, tyxp_VelaPool);
  EXPECT_EQ(report->Ports[1].Direction, P_Dmx_In);
  EXPECT_EQ(report->Ports[1].SourceName[42], 0xA1);
  ASSERT_TRUE(report->HasSettings);
  EXPECT_EQ(report->Name, QStringLiteral("Stage"));
  // 192, 0, 2, 10, read high byte first, give 0xC000020A.
  EXPECT_EQ(report->DefaultIp, 0xC000020Au);
  EXPECT_EQ(report->DefaultMask, 0xFFFFFF00u);
  EXPECT_EQ(report->UseDHCP, 3);
  EXPECT_EQ(report->LedsLevel, 200);
  EXPECT_TRUE(report->WebDisabled);
  EXPECT_TRUE(report->NeedReboot);
  EXPECT_EQ(report->Debug1, 0x1234);
}

TEST(TyxStatusReport, FullType101ReportFields) {
  const auto report = ParseStatusReport(FullReport101(), kSender);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->ReportType, RT_EightPortBox);
  // A type 101 report is a TYX8 whatever its MAC holds.
  EXPECT_EQ(report->Kind, E_Tyx8_10);
  EXPECT_EQ(report->Mac, kMac8);
  EXPECT_EQ(FirmVersionText(report->SVersion), QStringLiteral("1.5.7.1"));
  ASSERT_EQ(report->Ports.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(report->Ports[i].EProtocol, tyxp_ShowNet) << i;
    EXPECT_EQ(report->Ports[i].Universe, 0x0200 + i) << i;
    EXPECT_EQ(report->Ports[i].SourceName[42], 0xB0 + i) << i;
  }
  ASSERT_TRUE(report->HasSettings);
  EXPECT_EQ(report->Name, QStringLiteral("Rack"));
  EXPECT_EQ(report->DefaultIp, 0xC0000263u);
  EXPECT_EQ(report->DefaultMask, 0xFFFF0000u);
  EXPECT_EQ(report->UseDHCP, 0);
  EXPECT_EQ(report->LedsLevel, 0);
  EXPECT_FALSE(report->WebDisabled);
  // False even though byte 528 holds 1.
  EXPECT_FALSE(report->NeedReboot);
  EXPECT_EQ(report->Debug1, 0xABCD);
}

TEST(TyxStatusReport, KindFollowsTypeAndMacByte3) {
  struct Case {
    int type;
    int macByte3;
    TTyxKind kind;
  };
  // Type 1 gives TYX2-10 only when MAC byte 3 is 0x10, and TYX2-100 for every other value; type
  // 101 gives TYX8 whatever the byte.
  const Case cases[] = {{1, 0x10, E_Tyx2_10},  {1, 0x11, E_Tyx2_100},  {1, 0x00, E_Tyx2_100},
                        {1, 0x01, E_Tyx2_100}, {101, 0x10, E_Tyx8_10}, {101, 0x20, E_Tyx8_10}};
  for (const Case& c : cases) {
    Datagram d = FullReport1();
    d[0] = static_cast<uint8_t>(c.type);
    // MAC bytes start at offset 2, so d[5] is MAC byte 3.
    d[5] = static_cast<uint8_t>(c.macByte3);
    // The 237-byte body stays, so for type 101 this is a short report that must still parse.
    const auto report = ParseStatusReport(d);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->Kind, c.kind) << c.type << "/" << c.macByte3;
  }
}

TEST(TyxStatusReport, Type1LengthRules) {
  struct Case {
    size_t length;
    bool ports;
    bool settings;
  };
  // 8 bytes (type word and MAC) make a report. Ports need 130, the end of the second record.
  // Settings need 163, one byte into the default IP at 162.
  const Case cases[] = {
      {8, false, false},  {129, false, false}, {130, true, false}, {140, true, false},
      {162, true, false}, {163, true, true},   {237, true, true},  {2048, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const auto report = ParseStatusReport(Cut(FullReport1(), c.length));
    ASSERT_TRUE(report.has_value());  // every one of them marks the box alive
    EXPECT_EQ(report->Mac, kMac2);
    EXPECT_EQ(report->Length, c.length);
    EXPECT_EQ(report->HasPorts, c.ports);
    EXPECT_EQ(report->Ports.size(), c.ports ? 2u : 0u);
    EXPECT_EQ(report->HasSettings, c.settings);
    // Whatever did not arrive reads as zero or false.
    if (!c.settings) {
      EXPECT_EQ(report->DefaultIp, 0u);
      EXPECT_EQ(report->LedsLevel, 0);
      EXPECT_FALSE(report->WebDisabled);
      EXPECT_FALSE(report->NeedReboot);
    }
  }
}

TEST(TyxStatusReport, Type1Of140BytesHasPortsAndVersionOnly) {
  // 140 bytes hold both records (12 to 129) and the start of the settings, but not enough for
  // HasSettings.
  const auto report = ParseStatusReport(Cut(FullReport1(), 140));
  ASSERT_TRUE(report.has_value() && report->HasPorts);
  EXPECT_FALSE(report->HasSettings);
  // Compared as a number, not through the text form.
  EXPECT_EQ(FirmVersion(report->SVersion), MakeFirmVersion(1, 5, 4, 0));
  const auto full = ParseStatusReport(FullReport1());
  // The cut changes nothing in the two records.
  EXPECT_EQ(report->Ports, full->Ports);
}

TEST(TyxStatusReport, Type1Of163BytesReadsTheMissingSettingsAsZero) {
  // The name ends at 135 and arrives whole; of the IP and the later settings only byte 162
  // arrived.
  const auto report = ParseStatusReport(Cut(FullReport1(), 163));
  ASSERT_TRUE(report.has_value() && report->HasSettings);
  EXPECT_EQ(report->Name, QStringLiteral("Stage"));
  EXPECT_EQ(report->DefaultIp, 0xC0000000u);  // only the first octet arrived
  EXPECT_EQ(report->DefaultMask, 0u);
  // Bytes 170 on are missing, so DHCP reads 0 and NeedReboot false instead of 3 and true.
  EXPECT_EQ(report->UseDHCP, 0);
  EXPECT_FALSE(report->NeedReboot);
  // The debug word at 235 is missing and reads as zero.
  EXPECT_EQ(report->Debug1, 0);
}

TEST(TyxStatusReport, Type101Of140BytesTakesZeroSettings) {
  const auto report = ParseStatusReport(Cut(FullReport101(), 140));
  ASSERT_TRUE(report.has_value() && report->HasPorts);
  ASSERT_EQ(report->Ports.size(), 8u);
  EXPECT_EQ(report->Ports[0].Universe, 0x0200);
  EXPECT_EQ(report->Ports[1].SourceName[42], 0xB1);     // the second record ends at byte 129
  EXPECT_EQ(report->Ports[2].EProtocol, tyxp_ShowNet);  // starts at 130, cut after 10 bytes
  EXPECT_EQ(report->Ports[2].SourceIP, 0x7F000000u);    // two octets arrived at 138 and 139
  EXPECT_EQ(report->Ports[2].DSize, 0);
  // Records 3 to 7 start at 189 or later, past the end, so each equals a default-constructed
  // record.
  for (int i = 3; i < 8; ++i) EXPECT_EQ(report->Ports[i], TOnePortSetup{}) << i;
  // For type 101, 140 bytes already set HasSettings, although every settings byte, from 484 on, is
  // missing and reads as zero; type 1 needs 163.
  EXPECT_TRUE(report->HasSettings);
  EXPECT_EQ(report->Name, QString());
  EXPECT_EQ(report->DefaultIp, 0u);
  EXPECT_EQ(report->DefaultMask, 0u);
  EXPECT_EQ(report->UseDHCP, 0);
  EXPECT_EQ(report->LedsLevel, 0);
  EXPECT_FALSE(report->WebDisabled);
  EXPECT_EQ(report->Debug1, 0);
}

TEST(TyxStatusReport, Type101Of129BytesHasNoPorts) {
  // 129 bytes stop one short of the second record's last byte, so neither ports nor settings are
  // taken, yet the report is accepted.
  const auto report = ParseStatusReport(Cut(FullReport101(), 129));
  ASSERT_TRUE(report.has_value());
  EXPECT_FALSE(report->HasPorts);
  EXPECT_FALSE(report->HasSettings);
  EXPECT_TRUE(report->Ports.empty());
}

TEST(TyxStatusReport, NameLengthAbove31ReadsAs31) {
  for (int lengthByte : {32, 40, 255}) {
    Datagram d = FullReport1();
    // A name length above the 31-byte field.
    d[130] = static_cast<uint8_t>(lengthByte);
    // Fills the whole name field, so a cap below 31 would show as fewer letters.
    for (size_t i = 131; i < 162; ++i) d[i] = 'N';
    const auto report = ParseStatusReport(d);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->Name, QString(31, QLatin1Char('N'))) << lengthByte;  // not the default IP's 192 after it
    EXPECT_EQ(report->DefaultIp, 0xC000020Au);
  }
}

TEST(TyxStatusReport, NameCutWhereTheDatagramEnds) {
  const auto report = ParseStatusReport(Cut(FullReport1(), 134));  // length byte 5, three letters
  ASSERT_TRUE(report.has_value());
  // Only bytes 131 to 133 arrived; the length byte's 5 is not followed past the end.
  EXPECT_EQ(report->Name, QStringLiteral("Sta"));
  EXPECT_FALSE(report->HasSettings);
}

TEST(TyxStatusReport, RejectsShortAndForeignDatagrams) {
  struct Case {
    const char* what;
    Datagram datagram;
  };
  // Under 8 bytes the MAC is incomplete. Beyond that, only a little-endian type word of exactly 1
  // or 101 is accepted, so 257 (bytes 1, 1) and 101 written high byte first fail.
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x01}},
      {"type only", {0x01, 0x00}},
      {"MAC cut short", Cut(FullReport1(), 7)},
      {"type 0", Cut({0x00, 0x00}, 237)},
      {"type 2", Cut({0x02, 0x00}, 237)},
      {"type 100", Cut({100, 0x00}, 591)},
      {"type 102", Cut({102, 0x00}, 591)},
      {"type 257", Cut({0x01, 0x01}, 237)},
      {"type 101 big-endian", Cut({0x00, 101}, 591)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseStatusReport(c.datagram).has_value()) << c.what;
}

TEST(TyxStatusReport, GarbageOfAnyLengthIsParsedWithinItsBounds) {
  // A fixed seed keeps the garbage the same from run to run.
  std::mt19937 random(20240611);
  // Lengths up to 700 pass both full sizes, 237 and 591.
  for (size_t length = 0; length <= 700; ++length) {
    // -1 leaves the type word random, so almost all of those datagrams are rejected.
    for (int type : {1, 101, -1}) {
      Datagram d(length);
      for (auto& b : d) b = static_cast<uint8_t>(random());
      // A type word can be written only when two bytes exist; Put would throw otherwise.
      if (type >= 0 && length >= 2) Put(d, 0, {type, 0});
      const auto report = ParseStatusReport(d);
      if (!report) continue;
      // Whatever is accepted is at least a header long.
      EXPECT_GE(length, kTyxReportHeaderSize);
      // Ports follow the length alone, from 130 on for both types.
      EXPECT_EQ(report->HasPorts, length >= 130);
      EXPECT_EQ(report->Ports.size(), report->HasPorts ? static_cast<size_t>(ReportPortCount(report->ReportType)) : 0u);
      // The 31-byte cap holds whatever the random length byte says.
      EXPECT_LE(report->Name.size(), 31);
    }
  }
}

TEST(TyxStatusReport, BuiltReportsParseBack) {
  for (uint16_t type : {uint16_t(RT_TwoPortBox), uint16_t(RT_EightPortBox)}) {
    const Datagram original = type == RT_TwoPortBox ? FullReport1() : FullReport101();
    auto parsed = ParseStatusReport(original, kSender);
    ASSERT_TRUE(parsed.has_value());
    const QByteArray built = BuildStatusReport(*parsed);
    // The builder leaves the bytes the tool does not read at zero; all else matches.
    Datagram expected = original;
    if (type == RT_TwoPortBox) {
      // These are the bytes FullReport1 fills with 0x5A and 0xEE.
      expected[172] = expected[175] = expected[176] = 0;
    } else {
      // In FullReport101, 526 holds 0x5A and 528 holds 1.
      expected[526] = expected[528] = 0;
    }
    EXPECT_EQ(Datagram(built.begin(), built.end()), expected) << type;
  }
  // Type 7 is neither 1 nor 101, so nothing is built.
  TTyxStatusReport foreign;
  foreign.ReportType = 7;
  EXPECT_TRUE(BuildStatusReport(foreign).isEmpty());
}

// ---- Announcements ------------------------------------------------------------

Datagram Announcement(const char* name) {
  // 44 bytes: four unread bytes, the type word 1 at 4 and 5, the MAC at 6 to 11 and a 32-byte name
  // field from 12.
  Datagram d(44, 0);
  Put(d, 0, {0xAA, 0xBB, 0xCC, 0xDD});  // not read
  Put(d, 4, {0x01, 0x00});
  Put(d, 6, {0x00, 0x50, 0xC2, 0x77, 0x88, 0x99});
  // A shorter name is zero-padded by the datagram's fill.
  PutText(d, 12, name);
  return d;
}

TEST(TyxStatusReport, AReusedReportKeepsNothingOfTheOneBefore) {
  // Each shorter datagram after a full one of the other type: what it lacks
  // must read as it does in a fresh report, not as the previous one had it.
  const Datagram cases[] = {Cut(FullReport1(), 8),   Cut(FullReport1(), 129),   Cut(FullReport1(), 140),
                            Cut(FullReport1(), 163), Cut(FullReport101(), 140), FullReport1()};
  for (const Datagram& d : cases) {
    SCOPED_TRACE(d.size());
    // Declared inside the loop, so each case starts from a fresh object before the full type 101
    // report fills it.
    TTyxStatusReport reused;
    // Fills all eight port records and the settings, the most that a shorter datagram could leave
    // behind.
    ASSERT_TRUE(ParseStatusReport(FullReport101(), 1, reused));
    ASSERT_TRUE(ParseStatusReport(d, 2, reused));
    const std::optional<TTyxStatusReport> fresh = ParseStatusReport(d, 2);
    ASSERT_TRUE(fresh.has_value());
    // Comparing the built bytes covers every field the builder writes, the settings included.
    EXPECT_EQ(BuildStatusReport(reused), BuildStatusReport(*fresh));
    EXPECT_EQ(reused.Ports, fresh->Ports);
    EXPECT_EQ(reused.HasPorts, fresh->HasPorts);
    EXPECT_EQ(reused.HasSettings, fresh->HasSettings);
    EXPECT_EQ(reused.Name, fresh->Name);
    // The length of the new datagram, not the 591 of the one before.
    EXPECT_EQ(reused.Length, d.size());
  }
}

TEST(TyxStatusReport, FingerprintTellsEveryChangedByteOfAFullReportAndOnlyFullReportsHaveOne) {
  for (const Datagram& full : {FullReport1(), FullReport101()}) {
    SCOPED_TRACE(full.size());
    // Nonzero only for the datagram of a full report.
    const uint64_t fingerprint = FullReportFingerprint(full);
    EXPECT_NE(fingerprint, 0u);
    // A copy gives the same value, so the fingerprint depends on the bytes alone.
    EXPECT_EQ(FullReportFingerprint(Datagram(full)), fingerprint);
    EXPECT_EQ(ReportMac(full), full.size() == 237 ? kMac2 : kMac8);
    // Any single byte changed, anywhere, and any bit of it.
    for (size_t at = 0; at < full.size(); ++at) {
      // Flips the lowest bit, the highest bit and all eight.
      for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
        Datagram changed = full;
        changed[at] ^= flip;
        const uint64_t other = FullReportFingerprint(changed);
        // A changed type word makes it no report, or one of the other type, too short.
        if (at < 2) {
          EXPECT_EQ(other, 0u);
          continue;
        }
        EXPECT_NE(other, fingerprint) << "byte " << at << " ^ " << int(flip);
      }
    }
    // One byte short is no full report; a longer datagram is one of its own.
    EXPECT_EQ(FullReportFingerprint(Cut(full, full.size() - 1)), 0u);
    // The extra zero byte counts: 238 or 592 bytes give a fingerprint of their own, different from
    // the one for 237 or 591.
    const uint64_t longer = FullReportFingerprint(Cut(full, full.size() + 1));
    EXPECT_NE(longer, 0u);
    EXPECT_NE(longer, fingerprint);
  }
  // A type 101 report cut to the length of a type 1 is still short.
  EXPECT_EQ(FullReportFingerprint(Cut(FullReport101(), 237)), 0u);
  EXPECT_EQ(FullReportFingerprint(Datagram{}), 0u);
  // 8 bytes make a valid report but not a full one.
  EXPECT_EQ(FullReportFingerprint(Cut(FullReport1(), 8)), 0u);
}

TEST(TyxAnnouncement, Fields) {
  const auto a = ParseAnnouncement(Announcement("Fresh box"), kSender);
  ASSERT_TRUE(a.has_value());
  // An announcement is read as an uninitialised TYX2-100 box.
  EXPECT_EQ(a->Kind, E_Tyx2_100_Uninitialized);
  // Taken from bytes 6 to 11.
  EXPECT_EQ(a->Mac, (TEmac{0x00, 0x50, 0xC2, 0x77, 0x88, 0x99}));
  EXPECT_EQ(a->SenderIp, kSender);
  EXPECT_EQ(a->Name, QStringLiteral("Fresh box"));
}

TEST(TyxAnnouncement, NameEndsAtZeroByteField32OrDatagramEnd) {
  struct Case {
    const char* what;
    Datagram datagram;
    QString name;
  };
  Datagram zeroInside = Announcement("abc");
  Put(zeroInside, 16, {'x', 'y'});  // after the zero byte at 15
  Datagram extraAfterField = Announcement("0123456789abcdef0123456789ABCDEF");
  extraAfterField.push_back('!');
  // A zero at 15 ends "abc" before "xy". A 32-byte name fills the field, and a 45th byte is never
  // read. 17 bytes leave 12 to 16, "01234". 12 bytes leave no name byte and give a null QString.
  const Case cases[] = {
      {"ends at zero", zeroInside, QStringLiteral("abc")},
      {"fills the field", Announcement("0123456789abcdef0123456789ABCDEF"),
       QStringLiteral("0123456789abcdef0123456789ABCDEF")},
      {"never past the field", extraAfterField, QStringLiteral("0123456789abcdef0123456789ABCDEF")},
      {"cut datagram", Cut(Announcement("0123456789"), 17), QStringLiteral("01234")},
      {"no name", Cut(Announcement(""), 12), QString()},
  };
  for (const Case& c : cases) {
    const auto a = ParseAnnouncement(c.datagram);
    ASSERT_TRUE(a.has_value()) << c.what;
    EXPECT_EQ(a->Name, c.name) << c.what;
  }
}

TEST(TyxAnnouncement, RejectsOtherTypesAndShortDatagrams) {
  Datagram type2 = Announcement("x");
  type2[4] = 2;
  Datagram type257 = Announcement("x");
  type257[5] = 1;
  // Bytes 4 and 5 must hold 1 then 0, and bytes 6 to 11 the MAC, so 5 and 11 bytes fail.
  // FullReport1 cut to 44 has MAC bytes, 0xC2 and 0x10, where the type word would be.
  const Datagram cases[] = {{},    {0x01, 0x00}, Cut(Announcement("x"), 5), Cut(Announcement("x"), 11),
                            type2, type257,      Cut(FullReport1(), 44)};
  for (const Datagram& d : cases) EXPECT_FALSE(ParseAnnouncement(d).has_value()) << d.size();
}

TEST(TyxAnnouncement, BuiltAnnouncementParsesBack) {
  const TEmac mac = {1, 2, 3, 4, 5, 6};
  const QByteArray built = BuildAnnouncement(mac, QStringLiteral("Caf\u00e9"));
  // The size stays 44 whatever the name's length.
  ASSERT_EQ(built.size(), 44);
  // Type word 1, 0, then the six MAC bytes.
  EXPECT_EQ(built.mid(4, 8), QByteArray::fromHex("0100010203040506"));
  // One byte per character, é as the single Latin-1 byte E9, then a zero byte that ends the name.
  EXPECT_EQ(built.mid(12, 5), QByteArray::fromHex("436166e900"));
  const auto a = ParseAnnouncement(built);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->Mac, mac);
  EXPECT_EQ(a->Name, QStringLiteral("Caf\u00e9"));
}

}  // namespace
}  // namespace vela
