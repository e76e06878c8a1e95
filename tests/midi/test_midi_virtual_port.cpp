// The ports against the system's real driver: virtual ports of the ALSA
// sequencer stand in for devices. Skipped where the system offers none.
#include <RtMidi.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include "common/DeviceTestSupport.h"
#include "midi/MidiDevices.h"

namespace vela::testing {
namespace {

// Returns the first port whose name contains Part. A null Ports list, null entries and no match
// give nullptr.
template <class TPort, class TPorts>
TPort* PortNamed(TPorts* Ports, const QString& Part) {
  for (int i = 0; Ports && i < Ports->Subcount(); ++i)
    if (TPort* port = Ports->Port(i); port && port->Name().contains(Part)) return port;
  return nullptr;
}

// Pumps the Qt event loop in 10 ms slices for up to 3 s. Done is asked once more at the end, so a
// condition that became true just as the deadline passed still counts.
template <class F>
bool WaitFor(F Done) {
  QDeadlineTimer deadline(3000);
  while (!Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return Done();
}

TEST(MidiVirtualPortTest, TimeCodeInAndOutThroughTheSystemsDriver) {
#if defined(__linux__)
  if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
    GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this system, so no virtual MIDI ports to test against";
  const RtMidi::Api api = RtMidi::LINUX_ALSA;
#else
  const RtMidi::Api api = RtMidi::UNSPECIFIED;
#endif
  std::unique_ptr<RtMidiOut> source;
  std::unique_ptr<RtMidiIn> sink;
  // Virtual ports are named from the program's side: the test's output "Source" should show up
  // among the device inputs, and its input "Sink" among the outputs.
  try {
    source = std::make_unique<RtMidiOut>(api, "Vela Test");
    source->openVirtualPort("Vela Test Source");
    sink = std::make_unique<RtMidiIn>(api, "Vela Test");
    // In RtMidi the flags are sysex, timing and active sensing. Timing must not be ignored here,
    // or the 0xF1 quarter-frame messages would never reach the sink.
    sink->ignoreTypes(false, false, true);
    sink->openVirtualPort("Vela Test Sink");
  } catch (const RtMidiError& e) {
    // GTEST_SKIP returns from the test at once, so the ports are never dereferenced after a
    // failure.
    GTEST_SKIP() << "the MIDI system offers no virtual ports: " << e.getMessage();
  }
  SetMidiSystem(CreateRtMidiSystem());
  TFreeAtEnd<TMidiDevices> devices(TMidiDevices::Create());
  devices->Refresh();
  // The device list is only looked up after Refresh, so it includes the virtual ports opened
  // above.
  auto* in = PortNamed<tMidiInPort>(devices->InPorts(), QStringLiteral("Vela Test Source"));
  auto* out = PortNamed<tMidiOutPort>(devices->OutPorts(), QStringLiteral("Vela Test Sink"));
  ASSERT_NE(in, nullptr) << "the virtual source is listed as an input";
  ASSERT_NE(out, nullptr) << "the virtual sink is listed as an output";

  // In: 01:02:03:12 at 25 frames a second from the virtual source.
  in->SetOpen(true);
  // These are the eight quarter-frame pieces of 01:02:03:12 at 25 fps, piece 0 first.
  for (uint8_t data : {0x0C, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72}) {
    const unsigned char message[2] = {0xF1, data};
    source->sendMessage(message, 2);
  }
  // The expected value is 1·3600000 + 2·60000 + 3·1000 + 12 frames × 40 ms = 3723480 ms.
  EXPECT_TRUE(WaitFor([&] { return in->TimeNow() == 3723480u; })) << in->GetTimeStr().toStdString();
  EXPECT_EQ(in->FrameType(), MTC_25Fps);

  // Out: the same time from the output port into the virtual sink.
  out->SetFrameType(MTC_25Fps);
  out->SetOpen(true);
  // Setting the time is expected to send all eight pieces. Only the first and last are compared
  // byte for byte below.
  out->SetTimeNow(3723480);
  std::vector<std::vector<unsigned char>> received;
  EXPECT_TRUE(WaitFor([&] {
    std::vector<unsigned char> message;
    while (sink->getMessage(&message), !message.empty()) received.push_back(message);
    return received.size() >= 8;
  }));
  // This must be an ASSERT, so that indexing element 7 below only happens with all eight messages
  // present.
  ASSERT_EQ(received.size(), 8u);
  EXPECT_EQ(received[0], (std::vector<unsigned char>{0xF1, 0x0C}));
  EXPECT_EQ(received[7], (std::vector<unsigned char>{0xF1, 0x72}));

  in->SetOpen(false);
  out->SetOpen(false);
  SetMidiSystem(nullptr);
}

}  // namespace
}  // namespace vela::testing
