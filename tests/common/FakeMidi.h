#pragma once
// A MIDI system for the tests: devices listed by the test, opens that fail
// with a chosen code, every message sent on record, and an input whose
// messages the test delivers from any thread, as a driver does. Header only,
// for every test program that needs it.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/Midi.h"

namespace vela::testing {

using TBytes = std::vector<uint8_t>;

class TFakeOutput;
class TFakeInput;

class TFakeMidiSystem : public IMidiSystem {
 public:
  std::vector<TMidiDeviceInfo> InputList;
  std::vector<TMidiDeviceInfo> OutputList;
  // Opening a device of this name fails with the code.
  std::map<QString, int32_t> FailWith;
  // Opening an output throws this many times first.
  int ThrowsBeforeOpen = 0;
  // What Unavailable() says.
  QString UnavailableText;

  std::vector<TMidiDeviceInfo> Inputs() override { return InputList; }
  std::vector<TMidiDeviceInfo> Outputs() override { return OutputList; }
  std::unique_ptr<IMidiOutput> OpenOutput(const TMidiDeviceInfo& Device, int32_t& Result) override;
  std::unique_ptr<IMidiInput> OpenInput(const TMidiDeviceInfo& Device, TMidiReceiver Receiver,
                                        int32_t& Result) override;
  QString Unavailable() override { return UnavailableText; }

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

class TFakeOutput : public IMidiOutput {
 public:
  explicit TFakeOutput(TFakeMidiSystem& System) : fSystem(System) {}
  ~TFakeOutput() override {
    std::lock_guard lock(fSystem.fLock);
    --fSystem.fOpenOutputs;
  }
  bool Send(std::span<const uint8_t> Message) override {
    std::lock_guard lock(fSystem.fLock);
    fSystem.fSent.emplace_back(Message.begin(), Message.end());
    return true;
  }

 private:
  TFakeMidiSystem& fSystem;
};

class TFakeInput : public IMidiInput {
 public:
  explicit TFakeInput(TFakeMidiSystem& System) : fSystem(System) {}
  // Like a driver: once closed, the receiver is never called again.
  ~TFakeInput() override {
    std::lock_guard lock(fSystem.fLock);
    fSystem.fReceiver = nullptr;
    --fSystem.fOpenInputs;
  }

 private:
  TFakeMidiSystem& fSystem;
};

inline std::unique_ptr<IMidiOutput> TFakeMidiSystem::OpenOutput(const TMidiDeviceInfo& Device, int32_t& Result) {
  LastOutputDevice = Device;
  if (ThrowsBeforeOpen > 0) {
    --ThrowsBeforeOpen;
    throw std::runtime_error("driver failed halfway");
  }
  if (const auto it = FailWith.find(Device.Name); it != FailWith.end()) {
    Result = it->second;
    return nullptr;
  }
  Result = MIDIERR_None;
  ++OutputOpens;
  std::lock_guard lock(fLock);
  ++fOpenOutputs;
  return std::make_unique<TFakeOutput>(*this);
}

inline std::unique_ptr<IMidiInput> TFakeMidiSystem::OpenInput(const TMidiDeviceInfo& Device, TMidiReceiver Receiver,
                                                              int32_t& Result) {
  LastInputDevice = Device;
  if (const auto it = FailWith.find(Device.Name); it != FailWith.end()) {
    Result = it->second;
    return nullptr;
  }
  Result = MIDIERR_None;
  ++InputOpens;
  std::lock_guard lock(fLock);
  ++fOpenInputs;
  fReceiver = std::move(Receiver);
  return std::make_unique<TFakeInput>(*this);
}

inline std::vector<TBytes> TFakeMidiSystem::Sent() const {
  std::lock_guard lock(fLock);
  return fSent;
}

inline void TFakeMidiSystem::ClearSent() {
  std::lock_guard lock(fLock);
  fSent.clear();
}

inline int TFakeMidiSystem::OpenOutputs() const {
  std::lock_guard lock(fLock);
  return fOpenOutputs;
}

inline int TFakeMidiSystem::OpenInputs() const {
  std::lock_guard lock(fLock);
  return fOpenInputs;
}

inline bool TFakeMidiSystem::Deliver(const TBytes& Message) {
  std::lock_guard lock(fLock);
  if (!fReceiver) return false;
  fReceiver(Message);
  return true;
}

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
