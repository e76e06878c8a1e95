#pragma once
// MIDI time code: a time of hours, minutes, seconds and frames with its frame
// type, its value in milliseconds, its text, and the eight quarter-frame
// messages (status 0xF1) that carry it, in both directions.
#include <QString>
#include <array>
#include <cstdint>

namespace vela {

// Frame types: 24, 25, 30 drop-frame and 30 frames per second.
enum : uint8_t { MTC_24Fps = 0, MTC_25Fps = 1, MTC_30Drop = 2, MTC_30Fps = 3 };

// The quarter-frame status byte.
constexpr uint8_t kMidiQuarterFrame = 0xF1;

// Four bytes: seconds; hours (bits 2-7) with the frame type (bits 0-1);
// minutes; frames.
struct tMidiTime {
  uint8_t Seconds = 0;
  uint8_t HoursAndType = 0;
  uint8_t Minutes = 0;
  uint8_t Frames = 0;

  int Hours() const { return HoursAndType >> 2; }
  void SetHours(int Value) { HoursAndType = static_cast<uint8_t>((HoursAndType & 0x03) | ((Value & 0x3F) << 2)); }
  int FrameType() const { return HoursAndType & 0x03; }
  void SetFrameType(int Value) { HoursAndType = static_cast<uint8_t>((HoursAndType & 0xFC) | (Value & 0x03)); }

  std::array<uint8_t, 4> Bytes() const { return {Seconds, HoursAndType, Minutes, Frames}; }
  static tMidiTime FromBytes(const uint8_t* Bytes) { return {Bytes[0], Bytes[1], Bytes[2], Bytes[3]}; }
  bool operator==(const tMidiTime&) const = default;
};

// 24, 25 or 30 (both 30 types).
int MidiFps(int FrameType);

// Hours, minutes and seconds in milliseconds plus the frames at the time's
// rate, to the nearest millisecond.
uint32_t MidiTimeToMs(const tMidiTime& Time);
// The reverse at FrameType's rate: frames to the nearest whole frame (a
// remainder that rounds up to a whole second carries into the seconds).
tMidiTime MsToMidiTime(uint32_t Ms, int FrameType);
// "hh:mm:ss:ff".
QString MidiTimeText(const tMidiTime& Time);

// One quarter-frame message: 0xF1 and its data byte (piece in the high
// nibble, value in the low).
using TQuarterFrame = std::array<uint8_t, 2>;
// The eight pieces 0-7 that send Time with Hours in place of its own hours:
// frames low nibble, frames high bit, seconds low nibble, seconds high bits,
// minutes low nibble, minutes high bits, hours low nibble, hours bit 4 with
// the frame type.
std::array<TQuarterFrame, 8> QuarterFrames(const tMidiTime& Time, int Hours);
// Takes one quarter-frame data byte into Time. True for piece 7, which
// completes the time (it also carries the frame type).
bool ApplyQuarterFrame(tMidiTime& Time, uint8_t Data);

}  // namespace vela
