// Announcement parser: any datagram either names no box or gives an
// announcement that agrees with the datagram and survives being rebuilt.
#include <algorithm>

#include "FuzzSupport.h"
#include "tyx/TyxReports.h"

using namespace vela;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const std::optional<TTyxAnnouncement> announcement = ParseAnnouncement(std::span<const uint8_t>(Data, Size));
  // A datagram should parse exactly when it is at least a header long and bytes 4 and 5 are 1 and
  // 0; the check fails if the parser accepts or refuses otherwise.
  const bool isAnnouncement = Size >= kTyxAnnouncementHeaderSize && Data[4] == 1 && Data[5] == 0;
  VELA_FUZZ_CHECK(announcement.has_value() == isAnnouncement);
  if (!announcement) return 0;

  VELA_FUZZ_CHECK(announcement->Kind == E_Tyx2_100_Uninitialized);
  // The MAC must equal the datagram's bytes starting at offset 6.
  VELA_FUZZ_CHECK(std::equal(announcement->Mac.begin(), announcement->Mac.end(), Data + 6));
  VELA_FUZZ_CHECK(announcement->Name.size() <= static_cast<qsizetype>(kTyxAnnouncementNameSize));
  VELA_FUZZ_CHECK(!announcement->Name.contains(QChar(0)));

  // The parsed MAC and name, rebuilt, must give a full-size datagram that parses back to the same
  // fields.
  const QByteArray rebuilt = BuildAnnouncement(announcement->Mac, announcement->Name);
  VELA_FUZZ_CHECK(rebuilt.size() == static_cast<qsizetype>(kTyxAnnouncementSize));
  const std::optional<TTyxAnnouncement> again = ParseAnnouncement(rebuilt);
  VELA_FUZZ_CHECK(again && again->Mac == announcement->Mac && again->Name == announcement->Name);
  return 0;
}
