/*
 * Sets up a fuzz target's process once, aborts on a failed check, and reads input front to back.
 * SetUp runs its body a single time through a static set by a lambda, creating a GUI application
 * only when none exists, then registering types. Word and DWord are built from Byte, so reads past
 * the end yield zeros.
 */
#include "FuzzSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "devices/DeviceTypes.h"
#include "framework/sobjects.h"

namespace vela::fuzz {

void SetUp() {
  static const bool done = [] {
    if (!QCoreApplication::instance()) {
      // Cell texts and block images need fonts; nothing is ever shown.
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "vela-fuzz";
      static char* argv[] = {name, nullptr};
      new QGuiApplication(argc, argv);  // lives for the whole process
    }
    RegisterFrameworkTypes();
    RegisterDeviceTypes();
    return true;
  }();
  (void)done;
}

void CheckFailed(const char* Condition, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", File, Line, Condition);
  std::fflush(stderr);
  std::abort();
}

uint8_t TFuzzInput::Byte() { return Empty() ? 0 : fBytes[fPos++]; }

uint16_t TFuzzInput::Word() {
  const uint16_t low = Byte();
  // Low byte first: bytes 0x34 then 0x12 give 0x1234; with only one byte left, the high byte reads
  // as zero.
  return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t TFuzzInput::DWord() {
  const uint32_t low = Word();
  return low | (static_cast<uint32_t>(Word()) << 16);
}

std::span<const uint8_t> TFuzzInput::Bytes(size_t Count) {
  const size_t n = std::min(Count, Left());
  const auto piece = fBytes.subspan(fPos, n);
  fPos += n;
  return piece;
}

std::span<const uint8_t> TFuzzInput::Piece(size_t Max) { return Bytes(std::min<size_t>(Word(), Max)); }

}  // namespace vela::fuzz
