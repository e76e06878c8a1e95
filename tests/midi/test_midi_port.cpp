// The MIDI ports over a fake MIDI system: open counting, error texts, state,
// channel, system-exclusive and time-code messages out, decoding in (also of
// raw bytes), the hand-over of driver messages to the GUI thread, the status
// broadcast, registry values, fields and stream types.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "common/DeviceTestSupport.h"
#include "common/FakeMidi.h"
#include "midi/MM_Midi.h"
#include "platform/Assertion.h"
#include "platform/MidiInbox.h"
#include "platform/Storage.h"

namespace vela::testing {
namespace {

// One fake device per direction; both have number 0, and SetUp assigns them to the fixture's
// ports.
const TMidiDeviceInfo kSynth{0, QStringLiteral("Synth")};
const TMidiDeviceInfo kKeys{0, QStringLiteral("Keys")};

// 01:02:03:12 at 25 frames a second in quarter frames, piece 0 first.
const uint8_t kTimeCode25[8] = {0x0C, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72};
// 1 h, 2 min and 3 s are 3723000 ms, and 12 frames of 40 ms at 25 fps add 480.
constexpr uint32_t kTimeCode25Ms = 3723480;
// 23:59:59:29 at 30 frames a second.
const uint8_t kTimeCode30[8] = {0x0D, 0x11, 0x2B, 0x33, 0x4B, 0x53, 0x67, 0x77};
// 23:59:59 is 86399000 ms, and the 29 frames of a thirtieth of a second add the remaining 967.
constexpr uint32_t kTimeCode30Ms = 86399967;

// A quarter-frame message: status 0xF1 and one data byte whose high nibble is the piece number and
// whose low nibble is its value.
TBytes QuarterFrame(uint8_t Data) { return {0xF1, Data}; }

class MidiPortTest : public ::testing::Test {
 protected:
  // Each port stands for the one device in its fake list and is marked detected, so its node text
  // is the plain device name until a test changes that.
  void SetUp() override {
    midi->OutputList = {kSynth};
    midi->InputList = {kKeys};
    out->AssignDevice(kSynth);
    out->SetIsDetected(true);
    in->AssignDevice(kKeys);
    in->SetIsDetected(true);
  }
  // The event loop runs until Done holds (or a second passed).
  template <class F>
  static void ProcessEventsUntil(F Done) {
    // Waits at most one second and hands the event loop up to 10 ms at a time, so a delivery that
    // never arrives fails the test instead of hanging it.
    QDeadlineTimer deadline(1000);
    while (!Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // The fake system is declared first, so it exists before the ports are created and is torn down
  // after they are freed.
  TFakeMidiScope midi;
  TFakeClock clock;
  TFreeAtEnd<tMidiOutPort> out{SNew<tMidiOutPort>()};
  TFreeAtEnd<tMidiInPort> in{SNew<tMidiInPort>()};
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(MidiPortTest, OpeningTwiceAndClosingOnceClosesThePort) {
  // Both directions share the open counting: a second SetOpen(true) does not open again, so one
  // SetOpen(false) closes, and the fake saw one open per direction with none left open.
  for (tCustomMidiPort* port : {static_cast<tCustomMidiPort*>(out.Ptr), static_cast<tCustomMidiPort*>(in.Ptr)}) {
    const QString name = port->Name();
    port->SetOpen(true);
    port->SetOpen(true);
    EXPECT_EQ(port->OpenCount(), 1) << name.toStdString();
    EXPECT_TRUE(port->Open()) << name.toStdString();
    EXPECT_EQ(port->NodeText(), name + " Port Open 1");
    port->SetOpen(false);
    EXPECT_EQ(port->OpenCount(), 0) << name.toStdString();
    EXPECT_FALSE(port->Open()) << name.toStdString();
    EXPECT_EQ(port->NodeText(), name);
  }
  EXPECT_EQ(midi->OutputOpens, 1);
  EXPECT_EQ(midi->InputOpens, 1);
  EXPECT_EQ(midi->OpenOutputs(), 0);
  EXPECT_EQ(midi->OpenInputs(), 0);
}

TEST_F(MidiPortTest, FailedOpenKeepsTheCodeForTheNodeTextAndRaises) {
  struct Case {
    int32_t code;
    const char* text;
  };
  // Each known error code has its own text in the node text; any other code, such as 99, is shown
  // as its number.
  const Case cases[] = {
      {MIDIERR_BadDeviceId, " Err: Bad Device ID"},
      {MIDIERR_Allocated, " Err: Port already allocated"},
      {MIDIERR_NoMem, " Err: Unable to allocate or lock memory"},
      {MIDIERR_InvalidParam, " Err: Invalid Parameter"},
      {MIDIERR_NotAble, " Err: Not able to open port"},
      {99, " Err: 99"},
  };
  for (tCustomMidiPort* port : {static_cast<tCustomMidiPort*>(out.Ptr), static_cast<tCustomMidiPort*>(in.Ptr)}) {
    const QString name = port->Name();
    for (const Case& c : cases) {
      // The fake fails the open of the device with this name; SetOpen must then raise an assertion
      // naming the port and the code, and keep the code in OpenResult.
      midi->FailWith[name] = c.code;
      try {
        port->SetOpen(true);
        ADD_FAILURE() << name.toStdString() << " opened against code " << c.code;
      } catch (const EVelaAssertion& e) {
        EXPECT_EQ(e.Text(), "Error opening midiport " + name + " Code" + QString::number(c.code));
      }
      EXPECT_FALSE(port->Open()) << name.toStdString() << " " << c.code;
      EXPECT_EQ(port->OpenCount(), 0);
      EXPECT_EQ(port->OpenResult, c.code);
      EXPECT_EQ(port->NodeText(), name + c.text);
    }
    // Closing a port that failed clears its error.
    port->SetOpen(false);
    EXPECT_EQ(port->NodeText(), name);
    midi->FailWith.clear();
    // With the failure removed, a plain open succeeds and the node text shows only the open count.
    port->SetOpen(true);
    EXPECT_EQ(port->NodeText(), name + " Port Open 1");
  }
}

TEST_F(MidiPortTest, OutputGetsASecondTryWhenTheDriverThrows) {
  // One throw from the driver is absorbed by a second attempt; two throws use up both attempts,
  // leaving the port closed with MIDIERR_NotAble and nothing open in the fake.
  midi->ThrowsBeforeOpen = 1;
  out->SetOpen(true);
  EXPECT_TRUE(out->Open());
  out->SetOpen(false);

  midi->ThrowsBeforeOpen = 2;
  EXPECT_THROW(out->SetOpen(true), EVelaAssertion);
  EXPECT_EQ(out->OpenResult, MIDIERR_NotAble);
  EXPECT_EQ(midi->OpenOutputs(), 0);
}

TEST_F(MidiPortTest, PortAsksForTheDeviceItStandsFor) {
  // Assigning a device renames the port and sets the device number that the open asks for.
  out->AssignDevice({3, QStringLiteral("Lights")});
  EXPECT_EQ(out->Name(), QStringLiteral("Lights"));
  out->SetOpen(true);
  EXPECT_EQ(midi->LastOutputDevice, (TMidiDeviceInfo{3, QStringLiteral("Lights")}));
}

TEST_F(MidiPortTest, NodeTextAndStateOfAPortWhoseDeviceIsGone) {
  // The state index goes 1 when detected and closed, 2 when open, 3 when active after a send, and
  // 4 once the device is no longer detected.
  EXPECT_EQ(out->GetStateindex(), 1);
  out->SetOpen(true);
  EXPECT_EQ(out->GetStateindex(), 2);
  out->SendShort(0, 1, 64, 60);
  EXPECT_EQ(out->GetStateindex(), 3);
  out->SetOpen(false);
  out->SetIsDetected(false);
  EXPECT_EQ(out->GetStateindex(), 4);
  // An undetected port says so in its node text, and a failed open puts the error text before that
  // suffix.
  EXPECT_EQ(out->NodeText(), QStringLiteral("Synth, not detected, Demo only"));
  midi->FailWith[QStringLiteral("Synth")] = MIDIERR_BadDeviceId;
  EXPECT_THROW(out->SetOpen(true), EVelaAssertion);
  EXPECT_EQ(out->NodeText(), QStringLiteral("Synth Err: Bad Device ID, not detected, Demo only"));
}

TEST_F(MidiPortTest, AliveCheckLetsAnIdlePortBecomeInactiveButStayOpen) {
  out->SetOpen(true);
  out->SendShort(0, 1, 64, 60);
  // Three seconds after the last send, the alive check clears the active flag but leaves the port
  // open.
  clock.AdvanceSeconds(3);
  TMessage check{VM_AliveCheck, 0, 0, 0};
  out->Dispatch(check);
  EXPECT_FALSE(out->Active());
  EXPECT_TRUE(out->Open());
}

// ---------------------------------------------------------------------------
// Output

TEST_F(MidiPortTest, ChannelMessagesOnTheWire) {
  // Fields in the order SendShort takes them: channel, command, second data byte, first data byte.
  struct Case {
    int channel, command, data2, data1;
    TBytes bytes;
  };
  // The status byte's high nibble is the command plus 8 and its low nibble is the channel; program
  // change and channel pressure send one data byte. In the last case channel 17 becomes 1, command
  // 9 becomes 1, 0x80 becomes 0 and 0xFF becomes 0x7F.
  const Case cases[] = {
      {2, 1, 0x64, 0x3C, {0x92, 0x3C, 0x64}},   // note on: command 1 or 8 = 9
      {0, 0, 0x00, 0x3C, {0x80, 0x3C, 0x00}},   // note off
      {15, 3, 0x7F, 0x07, {0xBF, 0x07, 0x7F}},  // control change
      {1, 4, 0x63, 0x05, {0xC1, 0x05}},         // program change: one data byte
      {1, 5, 0x00, 0x40, {0xD1, 0x40}},         // channel pressure: one data byte
      {0, 6, 0x40, 0x00, {0xE0, 0x00, 0x40}},   // pitch bend
      {17, 9, 0xFF, 0x80, {0x91, 0x00, 0x7F}},  // bits beyond each part's width are cut
  };
  std::vector<TBytes> sniffed;
  // The sniffer sees every message sent, so its count must equal the number of cases, and sending
  // marks the port active.
  out->Sniffer = [&sniffed](std::span<const uint8_t> m) { sniffed.emplace_back(m.begin(), m.end()); };
  out->SetOpen(true);
  for (const Case& c : cases) {
    midi->ClearSent();
    out->SendShort(c.channel, c.command, c.data2, c.data1);
    ASSERT_EQ(midi->Sent().size(), 1u);
    EXPECT_EQ(midi->Sent()[0], c.bytes) << c.channel << "/" << c.command;
  }
  EXPECT_EQ(sniffed.size(), std::size(cases));
  EXPECT_TRUE(out->Active());
}

TEST_F(MidiPortTest, ClosedOutputSendsNothingAndStaysClosed) {
  // A closed output drops short, system-exclusive and time-code messages alike, and sending does
  // not open it; SetTimeNow still stores the time.
  out->SendShort(0, 1, 64, 60);
  const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  out->SendSysEx(sysex);
  out->SetTimeNow(kTimeCode25Ms);
  EXPECT_TRUE(midi->Sent().empty());
  EXPECT_FALSE(out->Open());
  EXPECT_FALSE(out->Active());
  EXPECT_EQ(out->TimeNow(), kTimeCode25Ms) << "the time is kept all the same";
}

TEST_F(MidiPortTest, SystemExclusiveGoesOutWhole) {
  out->SetOpen(true);
  // The whole system-exclusive message, from 0xF0 to 0xF7, leaves as a single message.
  const TBytes sysex = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  out->SendSysEx(sysex);
  ASSERT_EQ(midi->Sent().size(), 1u);
  EXPECT_EQ(midi->Sent()[0], sysex);
  EXPECT_TRUE(out->Active());
}

TEST_F(MidiPortTest, NewTimeGoesOutAsEightQuarterFrames) {
  out->SetFrameType(MTC_25Fps);
  out->SetOpen(true);
  // A new time leaves as eight quarter frames, piece 0 first, and sending them clears TimeDirty.
  out->SetTimeNow(kTimeCode25Ms);
  std::vector<TBytes> expected;
  for (uint8_t data : kTimeCode25) expected.push_back(QuarterFrame(data));
  EXPECT_EQ(midi->Sent(), expected);
  EXPECT_EQ(out->GetTimeStr(), QStringLiteral("01:02:03:12"));
  EXPECT_FALSE(out->TimeDirty());

  midi->ClearSent();
  out->SetTimeNow(kTimeCode25Ms);
  EXPECT_TRUE(midi->Sent().empty()) << "an unchanged time is not sent again";

  // The track as hour, with a time-code source.
  out->SetTCSource(in.Ptr);
  // With a time-code source and SendTrackAsHour, the hour pieces carry the track: piece 6 has the
  // value 5, and piece 7 keeps the value 2 it has in the plain time.
  out->SetMidiTrack(5);
  out->SetSendTrackAsHour(true);
  out->SetTimeNow(kTimeCode25Ms + 40);
  ASSERT_EQ(midi->Sent().size(), 8u);
  EXPECT_EQ(midi->Sent()[6], QuarterFrame(0x65));
  EXPECT_EQ(midi->Sent()[7], QuarterFrame(0x72));
}

TEST_F(MidiPortTest, OutputFollowsItsTimeCodeSourceOnEveryPeriodicStep) {
  out->SetOpen(true);
  out->SetTCSource(in.Ptr);
  // Setting the source's time sends nothing; the output copies it and sends eight quarter frames
  // only on the periodic step.
  in->SetTimeNow(kTimeCode25Ms);
  EXPECT_TRUE(midi->Sent().empty());
  TMessage step{VM_Periodic, 0, 0, 0};
  out->Dispatch(step);
  EXPECT_EQ(out->TimeNow(), kTimeCode25Ms);
  EXPECT_EQ(midi->Sent().size(), 8u);
}

// ---------------------------------------------------------------------------
// Input

TEST_F(MidiPortTest, QuarterFramesSetTimeAndFrameTypeWithTheLastPiece) {
  std::vector<TBytes> decoded;
  in->OnMidiDecode = [&decoded](std::span<const uint8_t> m) { decoded.emplace_back(m.begin(), m.end()); };
  // Starting at 24 fps shows that the frame type comes from the received sequence.
  in->SetFrameType(MTC_24Fps);
  // The first seven pieces only gather: time, frame type and the status-dirty count change only
  // when piece 7 completes the sequence, while every message is still passed to OnMidiDecode.
  for (int piece = 0; piece < 7; ++piece) in->IncomingMessage(QuarterFrame(kTimeCode25[piece]));
  EXPECT_EQ(in->TimeNow(), 0u) << "nothing before the last piece";
  EXPECT_EQ(in->BrStatusDirty(), 0);
  in->IncomingMessage(QuarterFrame(kTimeCode25[7]));
  EXPECT_EQ(in->TimeNow(), kTimeCode25Ms);
  EXPECT_EQ(in->FrameType(), MTC_25Fps);
  EXPECT_EQ(in->GetTimeStr(), QStringLiteral("01:02:03:12"));
  EXPECT_EQ(in->BrStatusDirty(), 1);
  EXPECT_EQ(decoded.size(), 8u);
  EXPECT_TRUE(in->Active());

  // The next sequence changes the frame type; a packed four-byte short
  // message counts like two bytes.
  for (uint8_t data : kTimeCode30) in->IncomingMessage(TBytes{0xF1, data, 0, 0});
  EXPECT_EQ(in->FrameType(), MTC_30Fps);
  EXPECT_EQ(in->TimeNow(), kTimeCode30Ms);
  // The last message text lists every byte received, including the padding.
  EXPECT_EQ(in->LastMessageText(), QStringLiteral("F1 77 00 00"));
}

TEST_F(MidiPortTest, OtherMessagesLeaveTheTimeAlone) {
  in->SetTimeNow(1000);
  std::vector<TBytes> decoded;
  in->OnMidiDecode = [&decoded](std::span<const uint8_t> m) { decoded.emplace_back(m.begin(), m.end()); };
  in->IncomingMessage(TBytes{0x92, 0x3C, 0x64});
  // Anything other than a two-byte quarter frame, whether too long or too short, is still decoded
  // but leaves the time at 1000.
  in->IncomingMessage(TBytes{0xF1, 0x72, 0, 0, 0});  // too long for a quarter frame
  in->IncomingMessage(TBytes{0xF1});                 // too short
  EXPECT_EQ(in->TimeNow(), 1000u);
  EXPECT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0], (TBytes{0x92, 0x3C, 0x64}));
}

TEST_F(MidiPortTest, RawBytesAreGatheredIntoMessages) {
  std::vector<TBytes> decoded;
  in->OnMidiDecode = [&decoded](std::span<const uint8_t> m) { decoded.emplace_back(m.begin(), m.end()); };
  const TBytes first = {0x90, 0x3C, 0x64, 0xF1, 0x0C, 0xB0, 0x07, 0x7F};
  // ReadRaw splits a byte stream at status bytes; on a closed port it does nothing.
  in->ReadRaw(first);
  EXPECT_TRUE(decoded.empty()) << "a closed port reads nothing";

  in->SetOpen(true);
  in->ReadRaw(first);
  const std::vector<TBytes> expected = {
      {0x90, 0x3C, 0x64},  // ended by the next status byte
      {0xF1, 0x0C},
      {0xB0, 0x07, 0x7F},  // a complete control change goes on at once
  };
  EXPECT_EQ(decoded, expected);
  // The control change is not handed on a second time by the next status byte.
  in->ReadRaw(TBytes{0xF1, 0x10});
  EXPECT_EQ(decoded.size(), 3u);
  // Only the next status byte ends the open-ended quarter frame. 0x80 then becomes the current
  // status, and RawPackets counts the three reads made while the port was open.
  in->ReadRaw(TBytes{0x80});
  ASSERT_EQ(decoded.size(), 4u);
  EXPECT_EQ(decoded[3], (TBytes{0xF1, 0x10}));
  EXPECT_EQ(in->CurrentC, 0x80);
  EXPECT_EQ(in->RawPackets, 3u);
}

TEST_F(MidiPortTest, ARawBurstOfMoreThan1024BytesIsCutAtTheBuffer) {
  std::vector<TBytes> decoded;
  in->OnMidiDecode = [&decoded](std::span<const uint8_t> m) { decoded.emplace_back(m.begin(), m.end()); };
  in->SetOpen(true);
  // The burst is 0xF0, 1500 data bytes and 0xF7. The gathered message stops at 1024 bytes, which
  // are 0xF0 and data bytes 0 to 1022, the last being 1022 & 0x7F = 126. The remaining data is
  // dropped, and 0xF7 starts a new gathering.
  TBytes burst{0xF0};
  for (int i = 0; i < 1500; ++i) burst.push_back(static_cast<uint8_t>(i & 0x7F));
  burst.push_back(0xF7);
  in->ReadRaw(burst);
  ASSERT_EQ(decoded.size(), 1u);
  ASSERT_EQ(decoded[0].size(), 1024u) << "the first 1024 bytes of the message";
  EXPECT_EQ(decoded[0].front(), 0xF0);
  EXPECT_EQ(decoded[0].back(), 1022 & 0x7F);
  EXPECT_EQ(in->BPos, 1);  // the end of the message, gathered
  EXPECT_EQ(in->CurrentC, 0xF7);
}

TEST_F(MidiPortTest, DriverThreadOnlyQueuesAndTheGuiThreadApplies) {
  in->SetOpen(true);
  int decoded = 0;
  bool offGuiThread = false;
  in->OnMidiDecode = [&](std::span<const uint8_t>) {
    ++decoded;
    offGuiThread = offGuiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
  };
  // Deliver on the driver's thread only queues. Eight quarter frames and one system-exclusive
  // message wait in the inbox as 9 entries, and nothing is decoded until the GUI thread's event
  // loop runs.
  std::thread driver([this] {
    for (uint8_t data : kTimeCode25) midi->Deliver(QuarterFrame(data));
    midi->Deliver(TBytes{0xF0, 0x43, 0x10, 0xF7});
  });
  driver.join();
  EXPECT_EQ(decoded, 0) << "nothing is applied on the driver's thread";
  EXPECT_EQ(in->TimeNow(), 0u);
  EXPECT_EQ(in->Inbox().Waiting(), 9u);

  // Processed on the GUI thread, the full sequence sets the time, and the system-exclusive message
  // lands in SysexBuffer together with its length.
  ProcessEventsUntil([&] { return decoded == 9; });
  EXPECT_EQ(decoded, 9);
  EXPECT_FALSE(offGuiThread);
  EXPECT_EQ(in->TimeNow(), kTimeCode25Ms);
  EXPECT_EQ(in->SysexLength, 4);
  EXPECT_EQ(in->SysexBuffer[1], 0x43);
}

TEST_F(MidiPortTest, MessagesWaitingWhenThePortClosesAreDropped) {
  in->SetOpen(true);
  int decoded = 0;
  in->OnMidiDecode = [&](std::span<const uint8_t>) { ++decoded; };
  std::thread driver([this] { midi->Deliver(TBytes{0x90, 0x3C, 0x64}); });
  driver.join();
  // Closing discards the queued note, and the driver stops delivering to the closed port, so
  // Deliver returns false.
  in->SetOpen(false);
  EXPECT_FALSE(midi->Deliver(TBytes{0x90, 0x3C, 0x64})) << "the driver stopped calling";
  QCoreApplication::processEvents();
  EXPECT_EQ(decoded, 0);
  EXPECT_FALSE(in->Open()) << "a late message must not bring the port back to life";
}

// ---------------------------------------------------------------------------
// Status broadcast, registry values, fields, streams

TEST_F(MidiPortTest, StatusBroadcastCarriesNetIdAndTimeWhileDirty) {
  // While the time is dirty, the port writes 8 bytes from the offset, net id then time, moving the
  // offset from 2 to 10.
  out->SetNetId(0x01020304);
  out->SetFrameType(MTC_25Fps);
  out->SetTimeNow(kTimeCode25Ms);
  std::array<uint8_t, 12> buffer{};
  int offset = 2;
  ASSERT_TRUE(out->AddToStatusBroadcast(buffer, offset));
  EXPECT_EQ(offset, 10);
  const std::array<uint8_t, 12> expected = {
      0,
      0,  // before the offset
      0x04,
      0x03,
      0x02,
      0x01,                  // net id, little-endian
      3,                     // seconds
      (1 << 2) | MTC_25Fps,  // hours with the frame type
      2,                     // minutes
      12,                    // frames
      0,
      0,
  };
  EXPECT_EQ(buffer, expected);
  EXPECT_FALSE(out->AddToStatusBroadcast(buffer, offset)) << "written once per change";

  // A new time makes the port dirty again, but at offset 4 the write is refused and the offset
  // does not move.
  out->SetTimeNow(kTimeCode25Ms + 1000);
  offset = 4;  // 4 + 8 leaves no room to spare in 12 bytes
  EXPECT_FALSE(out->AddToStatusBroadcast(buffer, offset));
  EXPECT_EQ(offset, 4);

  offset = 6;
  // Reading starts at the time part, offset 6, consumes its 4 bytes and sets the input's time; at
  // offset 10 only 2 bytes remain, so nothing is read.
  EXPECT_EQ(in->ReadFromStatusBroadcast(expected, offset), 4);
  EXPECT_EQ(offset, 10);
  EXPECT_EQ(in->TimeNow(), kTimeCode25Ms);
  offset = 10;
  EXPECT_EQ(in->ReadFromStatusBroadcast(expected, offset), 0) << "too short";
  EXPECT_EQ(offset, 10);
}

TEST_F(MidiPortTest, PortOpenIsARegistryValue) {
  // Port Open round-trips through an INI file in a temporary directory: an open port writes 1,
  // loading it opens another port for the same device, and 0 loads as closed.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto key = TSettingsStorage::OpenIni(dir.filePath(QStringLiteral("midi.ini")));
  out->SetOpen(true);
  out->StoreToRegistry(*key);
  EXPECT_EQ(key->ReadInteger(QStringLiteral("Port Open"), -1), 1);

  TFreeAtEnd<tMidiOutPort> again(SNew<tMidiOutPort>());
  again->AssignDevice(kSynth);
  out->SetOpen(false);
  again->LoadFromRegistry(*key);
  EXPECT_TRUE(again->Open());

  key->WriteInteger(QStringLiteral("Port Open"), 0);
  again->LoadFromRegistry(*key);
  EXPECT_FALSE(again->Open());
}

TEST_F(MidiPortTest, FieldsOpenThePortAndShowTheTime) {
  const bool on = true;
  // Setting the PortOpen field opens the port and reads back as 1; the time field shows the time
  // as text.
  EXPECT_TRUE(out->DoSetField(true, FK_Bool, MPF_PortOpen, &on));
  EXPECT_TRUE(out->Open());
  EXPECT_EQ(out->FN(FK_Bool, MPF_PortOpen), 1);
  out->SetTimeNow(kTimeCode25Ms);
  EXPECT_EQ(out->FF(FK_Special, MPF_Time), QStringLiteral("01:02:03:12"));

  TParamsOpt opt;
  // The frame-type list has four entries, the third being 30 Drop; choosing it through the field
  // also sets the frame type of the port's MIDI time.
  const TSelectionList types = out->GetSelectionList(FK_ByteKind, MPF_FrameType, opt);
  ASSERT_EQ(types.size(), 4u);
  EXPECT_EQ(types[2].Text, QStringLiteral("30 Drop"));
  const uint8_t drop = MTC_30Drop;
  EXPECT_TRUE(out->DoSetField(true, FK_ByteKind, MPF_FrameType, &drop));
  EXPECT_EQ(out->FF(FK_ByteKind, MPF_FrameType), QStringLiteral("30 Drop"));
  EXPECT_EQ(out->MidiTime().FrameType(), MTC_30Drop);
  // The connection's own frame type field changes the time's too.
  const uint8_t fps24 = MTC_24Fps;
  out->SetFieldValue(FK_Byte, CF_FrameType, &fps24, false);
  EXPECT_EQ(out->FrameType(), MTC_24Fps);
  EXPECT_EQ(out->MidiTime().FrameType(), MTC_24Fps);

  TLParamDef columns;
  // An input port's default columns, in order.
  in->DefaultPDef(columns, opt);
  QStringList heads;
  for (const TLParam& p : columns) heads << p.Head;
  EXPECT_EQ(heads, QStringList({"Port", "Port Open", "Time Code", "Frames", "Last Message"}));
}

TEST_F(MidiPortTest, PortsAndCollectionsTravelInStreamsUnderTheirTypes) {
  // Each collection is streamed and read back; the copy must have the same class and hold one port
  // of the same class and name.
  TFreeAtEnd<TMidiOutPorts> outs(SNew<TMidiOutPorts>());
  auto* port = SNew<tMidiOutPort>();
  port->AssignDevice(kSynth);
  outs->AddPort(port);
  TFreeAtEnd<TMidiInPorts> ins(SNew<TMidiInPorts>());
  auto* inPort = SNew<tMidiInPort>();
  inPort->AssignDevice(kKeys);
  ins->AddPort(inPort);
  EXPECT_EQ(outs->Objtype(), kMidiOutPortsType);
  EXPECT_EQ(port->Objtype(), kMidiOutPortType);
  EXPECT_EQ(ins->Objtype(), kMidiInPortsType);
  EXPECT_EQ(inPort->Objtype(), kMidiInPortType);

  for (TVelaObject* collection : {static_cast<TVelaObject*>(outs.Ptr), static_cast<TVelaObject*>(ins.Ptr)}) {
    TFreeAtEnd<TSobject> read(ReadObject(StreamBytes(collection)));
    ASSERT_NE(read.Ptr, nullptr);
    ASSERT_EQ(read->ClassType(), collection->ClassType());
    auto* copy = static_cast<TVelaObject*>(read.Ptr);
    ASSERT_EQ(copy->Subcount(), 1);
    EXPECT_EQ(copy->Sub(0)->ClassType(), collection->Sub(0)->ClassType());
    EXPECT_EQ(copy->Sub(0)->Name(), collection->Sub(0)->Name());
  }
}

}  // namespace
}  // namespace vela::testing
