/*
 * Implements the fake MIDI devices and the opens that make them. A successful open counts the
 * device under the system's lock and returns an object holding a reference to the system. That
 * object records sends into the system or clears its receiver, and uncounts itself when destroyed.
 * The system must outlive every device it returns.
 */
#include "FakeMidi.h"

#include <stdexcept>

namespace vela::testing {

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
    // Cleared under the lock that Deliver holds while calling the receiver, so a delivery on
    // another thread finishes before the close completes.
    fSystem.fReceiver = nullptr;
    --fSystem.fOpenInputs;
  }

 private:
  TFakeMidiSystem& fSystem;
};

std::unique_ptr<IMidiOutput> TFakeMidiSystem::OpenOutput(const TMidiDeviceInfo& Device, int32_t& Result) {
  LastOutputDevice = Device;
  // Checked before FailWith and before any counter moves. With ThrowsBeforeOpen at 2, the first
  // two opens throw and the third proceeds.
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

std::unique_ptr<IMidiInput> TFakeMidiSystem::OpenInput(const TMidiDeviceInfo& Device, TMidiReceiver Receiver,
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
  // A later open replaces this receiver, and closing any input clears it.
  fReceiver = std::move(Receiver);
  return std::make_unique<TFakeInput>(*this);
}

// Returns a copy taken under the lock, so the caller can read it while outputs keep sending.
std::vector<TBytes> TFakeMidiSystem::Sent() const {
  std::lock_guard lock(fLock);
  return fSent;
}

void TFakeMidiSystem::ClearSent() {
  std::lock_guard lock(fLock);
  fSent.clear();
}

int TFakeMidiSystem::OpenOutputs() const {
  std::lock_guard lock(fLock);
  return fOpenOutputs;
}

int TFakeMidiSystem::OpenInputs() const {
  std::lock_guard lock(fLock);
  return fOpenInputs;
}

bool TFakeMidiSystem::Deliver(const TBytes& Message) {
  std::lock_guard lock(fLock);
  if (!fReceiver) return false;
  fReceiver(Message);
  return true;
}

}  // namespace vela::testing
