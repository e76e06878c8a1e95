// The "MIDI" object: its two collections filled from the system's devices at
// every refresh, ports kept across refreshes by device name, the "Refresh"
// menu entry and the timer's step.
#include "common/DeviceTestSupport.h"
#include "common/FakeMidi.h"
#include "framework/ObjectMenus.h"
#include "framework/SConstants.h"
#include "midi/MidiDevices.h"

namespace vela::testing {
namespace {

// Each test gets a fresh MIDI object over a fake MIDI system and a fake clock, and the object is
// freed when the test ends.
class MidiDevicesTest : public ::testing::Test {
 protected:
  // Collects the node texts of a collection's ports in order; node texts carry suffixes such as "
  // Port Open 1", so the expected lists below check each port's state as well as its name.
  QStringList Names(TVelaObject* Ports) {
    QStringList names;
    for (int i = 0; i < Ports->Subcount(); ++i) names << Ports->Sub(i)->NodeText();
    return names;
  }
  // Declared before devices, so the fake system exists when the MIDI object is created and, by
  // reverse destruction order, outlives it.
  TFakeMidiScope midi;
  TFakeClock clock;
  TFreeAtEnd<TMidiDevices> devices{TMidiDevices::Create()};
};

TEST_F(MidiDevicesTest, AComputerWithoutDevicesHasAnEmptyMidiObject) {
  // Even without devices a refresh builds both collections, and the accessors under either name
  // return the same two objects.
  devices->Refresh();
  EXPECT_EQ(devices->NodeText(), QStringLiteral("MIDI"));
  ASSERT_EQ(devices->Subcount(), 2);
  ASSERT_NE(devices->InPorts(), nullptr);
  ASSERT_NE(devices->OutPorts(), nullptr);
  EXPECT_EQ(devices->InPorts()->Name(), QStringLiteral("MIDI In"));
  EXPECT_EQ(devices->OutPorts()->Name(), QStringLiteral("MIDI Out"));
  EXPECT_EQ(devices->InPorts()->Subcount(), 0);
  EXPECT_EQ(devices->OutPorts()->Subcount(), 0);
  EXPECT_EQ(devices->MidiInPorts(), devices->InPorts());
  EXPECT_EQ(devices->MidiOutPorts(), devices->OutPorts());
  // The collections stay whatever the user does.
  EXPECT_FALSE(devices->DeleteOk(devices->InPorts()));
  EXPECT_FALSE(devices->DeleteOk(devices->OutPorts()));
}

TEST_F(MidiDevicesTest, RefreshKeepsKnownPortsAndMarksTheGoneOnes) {
  midi->InputList = {{0, "Keys"}};
  midi->OutputList = {{0, "Synth"}, {1, "Lights"}};
  int refreshed = 0;
  devices->OnRefreshed = [&] { ++refreshed; };
  devices->Refresh();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(Names(devices->InPorts()), QStringList({"Keys"}));
  EXPECT_EQ(Names(devices->OutPorts()), QStringList({"Synth", "Lights"}));
  tMidiOutPort* synth = devices->OutPorts()->Port(0);
  ASSERT_NE(synth, nullptr);
  // Opening Synth gives the next refresh a port that must survive as the same object.
  synth->SetOpen(true);

  // Lights unplugged, a new device in front of Synth.
  midi->OutputList = {{0, "Drums"}, {1, "Synth"}};
  devices->Refresh();
  // Known ports keep their places, Lights stays as an undetected demo port, and the new Drums is
  // appended after them.
  EXPECT_EQ(Names(devices->OutPorts()), QStringList({"Synth Port Open 1", "Lights, not detected, Demo only", "Drums"}));
  EXPECT_EQ(devices->OutPorts()->Port(0), synth) << "the open port stays the same object";
  // The kept port takes its device number from the new list: Synth moved from 0 to 1, and
  // reopening asks the system for device 1.
  EXPECT_EQ(synth->ID, 1);
  EXPECT_EQ(devices->DetectedOutputs(), 2);
  EXPECT_EQ(devices->DetectedInputs(), 1);
  synth->SetOpen(false);
  synth->SetOpen(true);
  EXPECT_EQ(midi->LastOutputDevice, (TMidiDeviceInfo{1, "Synth"}));

  // Lights back: the same port again, no second one.
  midi->OutputList = {{0, "Drums"}, {1, "Synth"}, {2, "Lights"}, {3, "Pads"}};
  TNoteRecorder notes;
  // Lights is matched by name to its old port and loses its not-detected suffix; only Pads is new,
  // so it becomes the fourth port and is announced once.
  devices->Refresh();
  // The views hear of the new port.
  ASSERT_EQ(devices->OutPorts()->Subcount(), 4);
  EXPECT_EQ(notes.Count(SOM_Inserted, devices->OutPorts()->Sub(3)), 1);
  EXPECT_EQ(Names(devices->OutPorts()), QStringList({"Synth Port Open 1", "Lights", "Drums", "Pads"}));
}

TEST_F(MidiDevicesTest, TwoDevicesOfOneNameGetAPortEach) {
  midi->InputList = {{0, "USB MIDI"}, {1, "USB MIDI"}};
  // Refreshing twice must neither merge same-named devices nor add a third port; each port keeps
  // its own device number.
  devices->Refresh();
  devices->Refresh();
  ASSERT_EQ(devices->InPorts()->Subcount(), 2);
  EXPECT_EQ(devices->InPorts()->Port(0)->ID, 0);
  EXPECT_EQ(devices->InPorts()->Port(1)->ID, 1);
}

TEST_F(MidiDevicesTest, RefreshEntryOnClickMenusOfThePortsAndTheObject) {
  midi->OutputList = {{0, "Synth"}};
  devices->Refresh();
  // The list changes after the first refresh, so Lights appears only if the menu entry runs a
  // refresh.
  midi->OutputList = {{0, "Synth"}, {1, "Lights"}};
  auto refresh = [](TVelaMenuItem& Menu) -> TVelaMenuItem* {
    for (int i = 0; i < Menu.Count(); ++i)
      if (Menu.Items(i)->text() == "Refresh") return AsVelaMenuItem(Menu.Items(i));
    return nullptr;
  };
  TVelaMenuItem local;
  // The MIDI object's local menu has no Refresh entry.
  devices->AddMenuItems(nullptr, Pop_LocalMenu, &local, FK_Text, 0, devices.Ptr, 0, TDropParams{}, nullptr);
  EXPECT_EQ(refresh(local), nullptr);

  TVelaMenuItem click;
  tMidiOutPort* synth = devices->OutPorts()->Port(0);
  // A port's click menu has one, and clicking it reruns the refresh.
  synth->AddMenuItems(nullptr, Pop_Click, &click, FK_Text, 0, synth, 0, TDropParams{}, nullptr);
  TVelaMenuItem* entry = refresh(click);
  ASSERT_NE(entry, nullptr);
  entry->Click();
  EXPECT_EQ(Names(devices->OutPorts()), QStringList({"Synth", "Lights"}));
}

TEST_F(MidiDevicesTest, TimerStepsFastWhileAnOutputFollowsATimeCodeSource) {
  midi->InputList = {{0, "Keys"}};
  midi->OutputList = {{0, "Synth"}};
  devices->Refresh();
  tMidiInPort* keys = devices->InPorts()->Port(0);
  tMidiOutPort* synth = devices->OutPorts()->Port(0);
  synth->SetOpen(true);
  // An open output with no time-code source leaves the timer at its idle interval.
  devices->Tick();
  EXPECT_EQ(devices->Timer().interval(), TMidiDevices::kIdleIntervalMs);

  // Once the output follows the input, a tick copies the input's time (5000) to the output and
  // switches the timer to the follow interval.
  synth->SetTCSource(keys);
  keys->SetTimeNow(5000);
  devices->Tick();
  EXPECT_EQ(synth->TimeNow(), 5000u);
  EXPECT_EQ(devices->Timer().interval(), TMidiDevices::kFollowIntervalMs);
}

}  // namespace
}  // namespace vela::testing
