/*
 * Converts MIDI time code between its fields and milliseconds, formats it as text, and splits it
 * into or rebuilds it from quarter-frame data bytes. Both conversions take the rate from MidiFps
 * and round with RoundedQuotient. QuarterFrames and ApplyQuarterFrame mirror each other over the
 * same eight pieces, and a receiver applying bytes one by one has a whole time only when piece 7
 * arrives.
 */
#include "midi/MidiTime.h"

namespace vela {

namespace {

constexpr uint32_t kMsPerSecond = 1000;
constexpr uint32_t kMsPerMinute = 60 * kMsPerSecond;
constexpr uint32_t kMsPerHour = 60 * kMsPerMinute;

// Numerator / Denominator to the nearest whole number, ties to even as the
// platform's rounding does.
uint32_t RoundedQuotient(uint64_t Numerator, uint64_t Denominator) {
  uint64_t quotient = Numerator / Denominator;
  const uint64_t twice = 2 * (Numerator % Denominator);
  // Doubling the remainder compares it with half the divisor without fractions. For 1500/1000 the
  // quotient is 1, twice equals 1000 and 1 is odd, so the result is 2; 2500/1000 stays 2.
  if (twice > Denominator || (twice == Denominator && (quotient & 1) != 0)) ++quotient;
  return static_cast<uint32_t>(quotient);
}

}  // namespace

int MidiFps(int FrameType) {
  switch (FrameType) {
    case MTC_24Fps: return 24;
    case MTC_25Fps: return 25;
    // Both 30 types, and any other value, give 30.
    default: return 30;
  }
}

uint32_t MidiTimeToMs(const tMidiTime& Time) {
  // Frame 1 at 30 fps adds 1000/30 = 33.33, rounded to 33 ms; frame 12 at 25 fps adds exactly 480.
  return static_cast<uint32_t>(Time.Hours()) * kMsPerHour + Time.Minutes * kMsPerMinute + Time.Seconds * kMsPerSecond +
         RoundedQuotient(uint64_t{Time.Frames} * kMsPerSecond, static_cast<uint64_t>(MidiFps(Time.FrameType())));
}

tMidiTime MsToMidiTime(uint32_t Ms, int FrameType) {
  const int fps = MidiFps(FrameType);
  uint32_t hours = Ms / kMsPerHour;
  uint32_t minutes = Ms % kMsPerHour / kMsPerMinute;
  uint32_t seconds = Ms % kMsPerMinute / kMsPerSecond;
  // Only the part below one second becomes frames: 1500 ms at 25 fps is 500 * 25 / 1000 = 12.5,
  // rounded to the even 12.
  uint32_t frames = RoundedQuotient(uint64_t{Ms % kMsPerSecond} * static_cast<uint64_t>(fps), kMsPerSecond);
  // 990 ms at 24 frames is 23.76 frames: frame 24 does not exist, it is the
  // next second's frame 0.
  if (frames >= static_cast<uint32_t>(fps)) {
    frames -= static_cast<uint32_t>(fps);
    // The carry can ripple up: 3599990 ms at 24 fps rounds to frame 24 of second 59 of minute 59
    // and becomes 01:00:00:00.
    if (++seconds == 60) {
      seconds = 0;
      if (++minutes == 60) {
        minutes = 0;
        ++hours;
      }
    }
  }
  tMidiTime time;
  time.Seconds = static_cast<uint8_t>(seconds);
  time.Minutes = static_cast<uint8_t>(minutes);
  time.Frames = static_cast<uint8_t>(frames);
  time.SetHours(static_cast<int>(hours));
  time.SetFrameType(FrameType);
  return time;
}

QString MidiTimeText(const tMidiTime& Time) {
  return QString::asprintf("%2.2d:%2.2d:%2.2d:%2.2d", Time.Hours(), int{Time.Minutes}, int{Time.Seconds},
                           int{Time.Frames});
}

std::array<TQuarterFrame, 8> QuarterFrames(const tMidiTime& Time, int Hours) {
  // Frames need five bits, seconds and minutes six, so their high pieces hold one and two bits;
  // only the low five bits of Hours are sent.
  const uint8_t values[8] = {
      static_cast<uint8_t>(Time.Frames & 0x0F),  static_cast<uint8_t>((Time.Frames >> 4) & 0x01),
      static_cast<uint8_t>(Time.Seconds & 0x0F), static_cast<uint8_t>((Time.Seconds >> 4) & 0x03),
      static_cast<uint8_t>(Time.Minutes & 0x0F), static_cast<uint8_t>((Time.Minutes >> 4) & 0x03),
      static_cast<uint8_t>(Hours & 0x0F),        static_cast<uint8_t>(((Hours >> 4) & 0x01) | (Time.FrameType() << 1)),
  };
  std::array<TQuarterFrame, 8> messages{};
  for (int piece = 0; piece < 8; ++piece)
    messages[static_cast<size_t>(piece)] = {kMidiQuarterFrame, static_cast<uint8_t>((piece << 4) | values[piece])};
  return messages;
}

bool ApplyQuarterFrame(tMidiTime& Time, uint8_t Data) {
  const int piece = Data >> 4;
  const uint8_t value = Data & 0x0F;
  auto low = [value](uint8_t& Field) { Field = static_cast<uint8_t>((Field & 0xF0) | value); };
  auto high = [value](uint8_t& Field) { Field = static_cast<uint8_t>((Field & 0x0F) | (value << 4)); };
  // Pieces 8 to 15 change nothing and return false.
  switch (piece) {
    case 0: low(Time.Frames); break;
    case 1: high(Time.Frames); break;
    case 2: low(Time.Seconds); break;
    case 3: high(Time.Seconds); break;
    case 4: low(Time.Minutes); break;
    case 5: high(Time.Minutes); break;
    case 6: Time.SetHours((Time.Hours() & 0x30) | value); break;
    case 7:
      // Time code hours have five bits: the sixth is no part of the sequence.
      Time.SetHours((Time.Hours() & 0x0F) | ((value & 0x01) << 4));
      Time.SetFrameType((value >> 1) & 0x03);
      return true;
    default: break;
  }
  return false;
}

}  // namespace vela
