// The reader of the routing file. The input is the file. It is read in full
// or refused with a reason, never anything else; a routing that was read
// writes out into a file that reads back, and from then on its bytes stay
// the same.
#include "FuzzSupport.h"
#include "devices/RoutingFile.h"

using namespace vela;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const QByteArray file(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  QString error;
  const std::optional<TRouting> routing = ReadRouting(file, &error);
  VELA_FUZZ_CHECK(routing.has_value() == error.isEmpty());
  if (!routing) return 0;
  const QByteArray written = WriteRouting(*routing);
  const std::optional<TRouting> again = ReadRouting(written);
  VELA_FUZZ_CHECK(again.has_value());
  VELA_FUZZ_CHECK(again->size() == routing->size());
  VELA_FUZZ_CHECK(WriteRouting(*again) == written);
  return 0;
}
