#pragma once
// A MIDI system for the tests: devices listed by the test, opens that fail
// with a chosen code, every message sent on record, and an input whose
// messages the test delivers from any thread, as a driver does.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Midi.h"

namespace vela::testing {

using TBytes = std::vector<uint8_t>;

class TFakeMidiSystem : public IMidiSystem {
 public:
  std::vector<TMidiDeviceInfo> InputList;
  std::vector<TMidiDeviceInfo> OutputList;
  // Opening a device of this name fails with the code.
  std::map<QString, int32_t> FailWith;
  // Opening an output throws this many times first.
  int ThrowsBeforeOpen = 0;

  std::vector<TMidiDeviceInfo> Inputs() override { return InputList; }
  std::vector<TMidiDeviceInfo> Outputs() override { return OutputList; }
  std::unique_ptr<IMidiOutput> OpenOutput(const TMidiDeviceInfo& Device, int32_t& Result) override;
  std::unique_ptr<IMidiInput> OpenInput(const TMidiDeviceInfo& Device, TMidiReceiver Receiver,
                                        int32_t& Result) override;

  // What was sent on outputs, in order.
  std::vector<TBytes> Sent() const;
  void ClearSent();
  // Devices open now, and opens so far.
  int OpenOutputs() const;
  int OpenInputs() const;
  int OutputOpens = 0;
  int InputOpens = 0;
  // The devices the last opens asked for.
  TMidiDeviceInfo LastOutputDevice;
  TMidiDeviceInfo LastInputDevice;

  // Any thread: hands Message to the open input as the driver would; false
  // when no input is open.
  bool Deliver(const TBytes& Message);

 private:
  friend class TFakeOutput;
  friend class TFakeInput;
  mutable std::mutex fLock;
  std::vector<TBytes> fSent;
  int fOpenOutputs = 0;
  int fOpenInputs = 0;
  TMidiReceiver fReceiver;
};

// Puts a fresh fake in place of the system's MIDI for the scope.
class TFakeMidiScope {
 public:
  TFakeMidiScope() : Fake(std::make_shared<TFakeMidiSystem>()) { SetMidiSystem(Fake); }
  ~TFakeMidiScope() { SetMidiSystem(nullptr); }
  TFakeMidiScope(const TFakeMidiScope&) = delete;
  TFakeMidiScope& operator=(const TFakeMidiScope&) = delete;
  TFakeMidiSystem* operator->() const { return Fake.get(); }
  std::shared_ptr<TFakeMidiSystem> Fake;
};

}  // namespace vela::testing
