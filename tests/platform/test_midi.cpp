// The MIDI inbox that hands driver messages to the GUI thread, and the
// system's MIDI through RtMidi as far as a computer without devices allows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <thread>

#include "common/QtPrinters.h"
#include "platform/Midi.h"
#include "platform/MidiInbox.h"

namespace vela {
namespace {

using TBytes = std::vector<uint8_t>;

// Holds the messages in the order the handler got them. OffOwnerThread latches true if any call
// ran outside the application's main thread.
struct TRecorded {
  std::vector<TBytes> Messages;
  bool OffOwnerThread = false;
};

// The handler keeps a reference to Into, so the TRecorded must outlive every delivery.
TMidiInbox::THandler Recorder(TRecorded& Into) {
  return [&Into](std::span<const uint8_t> m) {
    Into.Messages.emplace_back(m.begin(), m.end());
    Into.OffOwnerThread = Into.OffOwnerThread || QThread::currentThread() != QCoreApplication::instance()->thread();
  };
}

// Runs the event loop for the whole Ms and does not stop early. Every posted delivery gets its
// turn.
void ProcessEventsFor(int Ms) {
  QDeadlineTimer deadline(Ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MidiInboxTest, MessagesFromAnotherThreadAreAppliedByTheOwnersEventLoopInOrder) {
  TRecorded recorded;
  TMidiInbox inbox(Recorder(recorded));
  inbox.Open();
  TMidiReceiver receiver = inbox.Receiver();
  // The driver thread captures receiver by reference. It is joined before receiver leaves scope.
  std::thread driver([&receiver] {
    for (uint8_t i = 0; i < 100; ++i) receiver(TBytes{0x90, i, 0x40});
  });
  driver.join();
  // Receiving only queues the messages. Nothing is applied until the owner's event loop runs.
  EXPECT_TRUE(recorded.Messages.empty());
  EXPECT_EQ(inbox.Waiting(), 100u);
  ProcessEventsFor(50);
  ASSERT_EQ(recorded.Messages.size(), 100u);
  for (uint8_t i = 0; i < 100; ++i) EXPECT_EQ(recorded.Messages[i], (TBytes{0x90, i, 0x40}));
  EXPECT_FALSE(recorded.OffOwnerThread);
}

// A push before Open is dropped, and so is the message waiting when Close runs. Only the 0x80
// pushed after reopening arrives.
TEST(MidiInboxTest, ClosedInboxTakesNothingAndClosingDropsWhatWaits) {
  TRecorded recorded;
  TMidiInbox inbox(Recorder(recorded));
  inbox.Push(TBytes{0x90, 1, 2});
  EXPECT_EQ(inbox.Waiting(), 0u) << "an inbox starts closed";
  inbox.Open();
  inbox.Push(TBytes{0x90, 1, 2});
  inbox.Close();
  inbox.Open();
  inbox.Push(TBytes{0x80, 1, 0});
  ProcessEventsFor(20);
  ASSERT_EQ(recorded.Messages.size(), 1u);
  EXPECT_EQ(recorded.Messages[0], (TBytes{0x80, 1, 0}));
}

TEST(MidiInboxTest, AFullInboxDropsTheNewestAndCountsThem) {
  TRecorded recorded;
  TMidiInbox inbox(Recorder(recorded));
  inbox.Open();
  // That is three pushes more than kMaxWaiting. The newest three are refused and counted by
  // Dropped, not the oldest.
  for (size_t i = 0; i < TMidiInbox::kMaxWaiting + 3; ++i) inbox.Push(TBytes{0xF8});
  EXPECT_EQ(inbox.Waiting(), TMidiInbox::kMaxWaiting);
  EXPECT_EQ(inbox.Dropped(), 3u);
  // Drain applies the waiting messages at once, without the event loop.
  inbox.Drain();
  EXPECT_EQ(recorded.Messages.size(), TMidiInbox::kMaxWaiting);
  inbox.Push(TBytes{0xF8});
  EXPECT_EQ(inbox.Waiting(), 1u) << "room again after draining";
}

TEST(MidiInboxTest, HandlerMayCloseOrDestroyTheInboxInTheMiddleOfABatch) {
  int applied = 0;
  TMidiInbox* inbox = nullptr;
  // The handler deletes the inbox on its first message. The second queued message must then never
  // be applied, so applied stays 1.
  inbox = new TMidiInbox([&](std::span<const uint8_t>) {
    ++applied;
    delete inbox;
  });
  inbox->Open();
  inbox->Push(TBytes{0x90, 1, 2});
  inbox->Push(TBytes{0x90, 3, 4});
  ProcessEventsFor(20);
  EXPECT_EQ(applied, 1);

  applied = 0;
  TMidiInbox* closing = nullptr;
  closing = new TMidiInbox([&](std::span<const uint8_t>) {
    ++applied;
    closing->Close();
  });
  closing->Open();
  closing->Push(TBytes{0x90, 1, 2});
  closing->Push(TBytes{0x90, 3, 4});
  // Calling Close from the handler stops the rest of this Drain batch after the first message.
  closing->Drain();
  EXPECT_EQ(applied, 1);
  delete closing;
}

TEST(RtMidiSystemTest, UnknownDeviceDoesNotOpen) {
  std::shared_ptr<IMidiSystem> system = CreateRtMidiSystem();
  // Device 999 is expected to be absent. Both opens must return null and set result to something
  // other than MIDIERR_None.
  const TMidiDeviceInfo nothing{999, QStringLiteral("No such MIDI device")};
  int32_t result = MIDIERR_None;
  EXPECT_EQ(system->OpenOutput(nothing, result), nullptr);
  EXPECT_NE(result, MIDIERR_None);
  result = MIDIERR_None;
  EXPECT_EQ(system->OpenInput(
                nothing, [](std::span<const uint8_t>) {}, result),
            nullptr);
  EXPECT_NE(result, MIDIERR_None);
}

#if defined(__linux__)
TEST(RtMidiSystemTest, WithoutTheSequencerThereAreNoDevicesAndNoError) {
  // This runs only on Linux without /dev/snd/seq. An empty device list is then normal and reported
  // through Unavailable, while opening fails with MIDIERR_NotAble.
  if (QFileInfo::exists(QStringLiteral("/dev/snd/seq"))) GTEST_SKIP() << "this system has an ALSA sequencer";
  std::shared_ptr<IMidiSystem> system = CreateRtMidiSystem();
  EXPECT_TRUE(system->Inputs().empty());
  EXPECT_TRUE(system->Outputs().empty());
  EXPECT_EQ(system->Unavailable(), QStringLiteral("no ALSA sequencer (/dev/snd/seq) on this computer"));
  int32_t result = MIDIERR_None;
  EXPECT_EQ(system->OpenOutput({0, QString()}, result), nullptr);
  EXPECT_EQ(result, MIDIERR_NotAble);
}
#endif

}  // namespace
}  // namespace vela
