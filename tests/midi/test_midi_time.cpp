// MIDI time code: milliseconds to and from hours, minutes, seconds and frames,
// the time text, and the quarter-frame messages in both directions.
#include <gtest/gtest.h>

#include "common/QtPrinters.h"
#include "midi/MidiTime.h"

namespace vela::testing {
namespace {

tMidiTime Time(int Hours, int Minutes, int Seconds, int Frames, int FrameType) {
  tMidiTime time;
  time.SetHours(Hours);
  time.Minutes = static_cast<uint8_t>(Minutes);
  time.Seconds = static_cast<uint8_t>(Seconds);
  time.Frames = static_cast<uint8_t>(Frames);
  time.SetFrameType(FrameType);
  return time;
}

TEST(MidiTimeTest, FourBytesHoldSecondsHoursWithTypeMinutesFrames) {
  const tMidiTime time = Time(33, 2, 3, 12, MTC_30Drop);
  const std::array<uint8_t, 4> expected = {
      3,              // seconds
      (33 << 2) | 2,  // hours in bits 2-7, frame type in bits 0-1
      2,              // minutes
      12,             // frames
  };
  EXPECT_EQ(time.Bytes(), expected);
  EXPECT_EQ(tMidiTime::FromBytes(expected.data()), time);
}

TEST(MidiTimeTest, TimeToMilliseconds) {
  struct Case {
    tMidiTime time;
    uint32_t ms;
  };
  const Case cases[] = {
      {Time(1, 2, 3, 12, MTC_25Fps), 3723480},  // 12 frames at 25 fps are 480 ms
      {Time(0, 0, 0, 1, MTC_24Fps), 42},        // 41.67 ms
      {Time(0, 0, 0, 2, MTC_30Fps), 67},        // 66.67 ms
      {Time(0, 0, 0, 2, MTC_30Drop), 67},       // drop-frame counts 30 frames a second too
      {Time(23, 59, 59, 29, MTC_30Fps), 86399967},
  };
  for (const Case& c : cases) EXPECT_EQ(MidiTimeToMs(c.time), c.ms) << MidiTimeText(c.time).toStdString();
}

TEST(MidiTimeTest, MillisecondsToTime) {
  struct Case {
    uint32_t ms;
    int frameType;
    tMidiTime time;
  };
  const Case cases[] = {
      {3723480, MTC_25Fps, Time(1, 2, 3, 12, MTC_25Fps)},
      {3723480, MTC_30Fps, Time(1, 2, 3, 14, MTC_30Fps)},  // 480 ms are 14.4 frames
      {3723480, MTC_24Fps, Time(1, 2, 3, 12, MTC_24Fps)},  // 11.52 frames
      {20, MTC_25Fps, Time(0, 0, 0, 0, MTC_25Fps)},        // half a frame: ties go to the even frame
      {60, MTC_25Fps, Time(0, 0, 0, 2, MTC_25Fps)},        // 1.5 frames
      {999, MTC_30Fps, Time(0, 0, 1, 0, MTC_30Fps)},       // 29.97 frames are the next second
      {3599990, MTC_24Fps, Time(1, 0, 0, 0, MTC_24Fps)},   // ... and carry through minutes and hours
  };
  for (const Case& c : cases) {
    const tMidiTime time = MsToMidiTime(c.ms, c.frameType);
    EXPECT_EQ(MidiTimeText(time), MidiTimeText(c.time)) << c.ms << " ms";
    EXPECT_EQ(time, c.time) << c.ms << " ms";
  }
}

TEST(MidiTimeTest, TextHasTwoDigitsPerPart) {
  EXPECT_EQ(MidiTimeText(Time(1, 2, 3, 12, MTC_25Fps)), QStringLiteral("01:02:03:12"));
  EXPECT_EQ(MidiTimeText(Time(23, 59, 59, 29, MTC_30Fps)), QStringLiteral("23:59:59:29"));
}

struct QuarterFrameCase {
  tMidiTime time;
  int hours;
  std::array<uint8_t, 8> data;  // the data byte of each 0xF1 message, piece 0 first
};

const QuarterFrameCase kQuarterFrameCases[] = {
    {Time(1, 2, 3, 12, MTC_25Fps),
     1,
     {
         0x0C,  // piece 0: frames 12, low nibble
         0x10,  // piece 1: frames high bit 0
         0x23,  // piece 2: seconds 3, low nibble
         0x30,  // piece 3: seconds high bits 0
         0x42,  // piece 4: minutes 2, low nibble
         0x50,  // piece 5: minutes high bits 0
         0x61,  // piece 6: hours 1, low nibble
         0x72,  // piece 7: hours bit 4 clear, frame type 1 in bits 1-2
     }},
    {Time(23, 59, 59, 29, MTC_30Fps),
     23,
     {
         0x0D,  // frames 29 = 0x1D: low nibble D
         0x11,  // frames high bit 1
         0x2B,  // seconds 59 = 0x3B: low nibble B
         0x33,  // seconds high bits 3
         0x4B,  // minutes 59: low nibble B
         0x53,  // minutes high bits 3
         0x67,  // hours 23 = 0x17: low nibble 7
         0x77,  // hours bit 4 set, frame type 3
     }},
};

TEST(MidiTimeTest, QuarterFramesCarryTheTimeInEightPieces) {
  for (const QuarterFrameCase& c : kQuarterFrameCases) {
    const auto messages = QuarterFrames(c.time, c.hours);
    for (size_t piece = 0; piece < 8; ++piece) {
      EXPECT_EQ(messages[piece][0], 0xF1) << MidiTimeText(c.time).toStdString() << " piece " << piece;
      EXPECT_EQ(messages[piece][1], c.data[piece]) << MidiTimeText(c.time).toStdString() << " piece " << piece;
    }
  }
}

TEST(MidiTimeTest, HoursOtherThanTheTimesGoIntoPiecesSixAndSeven) {
  const auto messages = QuarterFrames(Time(1, 2, 3, 12, MTC_24Fps), 17);
  EXPECT_EQ(messages[6][1], 0x61);  // 17 = 0x11: low nibble 1
  EXPECT_EQ(messages[7][1], 0x71);  // bit 4 set, frame type 0
}

TEST(MidiTimeTest, DecodingAFullSequenceGivesTheTimeBack) {
  for (const QuarterFrameCase& c : kQuarterFrameCases) {
    tMidiTime decoded = Time(7, 7, 7, 7, MTC_24Fps);  // whatever came before
    for (size_t piece = 0; piece < 8; ++piece)
      EXPECT_EQ(ApplyQuarterFrame(decoded, c.data[piece]), piece == 7) << "piece " << piece;
    EXPECT_EQ(decoded, c.time) << MidiTimeText(c.time).toStdString();
  }
}

TEST(MidiTimeTest, LastPieceLeavesNoSixthHourBitBehind) {
  tMidiTime time = Time(40, 0, 0, 0, MTC_24Fps);  // bit 5 of the hours set
  ApplyQuarterFrame(time, 0x61);
  ApplyQuarterFrame(time, 0x70);
  EXPECT_EQ(time.Hours(), 1);
}

}  // namespace
}  // namespace vela::testing
