// Status report parser: any datagram either names no box or gives a report
// whose fields agree with the datagram, and a report rebuilt from what was
// read parses back to the same fields; only full-length reports have a
// fingerprint.
#include <algorithm>

#include "FuzzSupport.h"
#include "tyx/TyxReports.h"

using namespace vela;

namespace {

constexpr uint32_t kSender = 0x7F00000A;  // 127.0.0.10

void CheckSameFields(const TTyxStatusReport& a, const TTyxStatusReport& b) {
  VELA_FUZZ_CHECK(a.ReportType == b.ReportType);
  VELA_FUZZ_CHECK(a.Kind == b.Kind);
  VELA_FUZZ_CHECK(a.Mac == b.Mac);
  VELA_FUZZ_CHECK(a.SVersion == b.SVersion);
  VELA_FUZZ_CHECK(a.Ports == b.Ports);
  VELA_FUZZ_CHECK(a.DefaultIp == b.DefaultIp);
  VELA_FUZZ_CHECK(a.DefaultMask == b.DefaultMask);
  VELA_FUZZ_CHECK(a.UseDHCP == b.UseDHCP);
  VELA_FUZZ_CHECK(a.LedsLevel == b.LedsLevel);
  VELA_FUZZ_CHECK(a.WebDisabled == b.WebDisabled);
  VELA_FUZZ_CHECK(a.NeedReboot == b.NeedReboot);
  VELA_FUZZ_CHECK(a.Debug1 == b.Debug1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const std::span<const uint8_t> datagram(Data, Size);
  const std::optional<TTyxStatusReport> report = ParseStatusReport(datagram, kSender);
  const uint16_t type = Size >= 2 ? static_cast<uint16_t>(Data[0] | (Data[1] << 8)) : 0;
  const bool isReport = Size >= kTyxReportHeaderSize && ReportPortCount(type) > 0;
  VELA_FUZZ_CHECK(report.has_value() == isReport);
  // Only a report of at least its type's full length has a fingerprint.
  const size_t full = type == RT_TwoPortBox ? kTyxReportSize1 : kTyxReportSize101;
  VELA_FUZZ_CHECK((FullReportFingerprint(datagram) != 0) == (isReport && Size >= full));
  if (!report) return 0;

  VELA_FUZZ_CHECK(report->SenderIp == kSender && report->Length == Size);
  VELA_FUZZ_CHECK(std::equal(report->Mac.begin(), report->Mac.end(), Data + 2));
  VELA_FUZZ_CHECK(report->Name.size() <= kTyxMaxNameLength);
  VELA_FUZZ_CHECK(report->HasPorts == (Size >= kTyxReportMinForPorts));
  VELA_FUZZ_CHECK(report->Ports.size() == (report->HasPorts ? static_cast<size_t>(ReportPortCount(type)) : 0));
  for (size_t i = 0; i < report->Ports.size(); ++i) {
    // Each record reads the bytes it covers; those past the datagram's end as zero.
    const size_t offset = 12 + i * TOnePortSetup::kSize;
    std::array<uint8_t, TOnePortSetup::kSize> expected{};
    if (offset < Size)
      std::copy_n(Data + offset, std::min<size_t>(TOnePortSetup::kSize, Size - offset), expected.begin());
    VELA_FUZZ_CHECK(report->Ports[i].ToBytes() == expected);
  }
  if (!report->HasSettings) return 0;

  // Rebuilt and read again: the same report (the name as the builder writes it).
  const QByteArray rebuilt = BuildStatusReport(*report);
  const std::optional<TTyxStatusReport> again = ParseStatusReport(rebuilt, kSender);
  VELA_FUZZ_CHECK(again && again->HasPorts && again->HasSettings);
  CheckSameFields(*report, *again);
  VELA_FUZZ_CHECK(BuildStatusReport(*again) == rebuilt);
  return 0;
}
