#pragma once
// Shared pieces of the fuzz targets (fuzz_<name>.cpp). Every target defines
// LLVMFuzzerTestOneInput and calls SetUp() first; the same function runs
// under libFuzzer and in the corpus replay test of the normal build.
//
// A target reports a broken invariant with VELA_FUZZ_CHECK, which prints the
// condition and aborts: libFuzzer keeps the input as a finding, the replay
// test fails.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vela::fuzz {

// Once per process: a GUI application on the offscreen platform (unless the
// process already has an application) and the framework's and the device
// library's registered types.
void SetUp();

[[noreturn]] void CheckFailed(const char* Condition, const char* File, int Line);

// Reads an input front to back; past its end every read gives zero or an
// empty range, so a target never has to test the length first.
class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* Data, size_t Size) : fBytes(Data, Size) {}

  size_t Left() const { return fBytes.size() - fPos; }
  bool Empty() const { return Left() == 0; }
  uint8_t Byte();
  uint16_t Word();   // little-endian
  uint32_t DWord();  // little-endian
  bool Bool() { return (Byte() & 1) != 0; }
  // Up to Count bytes (fewer at the end).
  std::span<const uint8_t> Bytes(size_t Count);
  // A piece whose length comes from the input (a 16-bit word), cut to Max.
  std::span<const uint8_t> Piece(size_t Max);
  std::span<const uint8_t> Rest() { return Bytes(Left()); }

 private:
  std::span<const uint8_t> fBytes;
  size_t fPos = 0;
};

}  // namespace vela::fuzz

#define VELA_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::vela::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
