#pragma once
// The computer's MIDI devices behind a small interface: the ports of the
// device library open and use them through it, the program runs it over the
// system's driver (RtMidi), tests over a fake.
//
// Threads: listing, opening, sending and closing belong to the caller's
// thread (the GUI thread). Incoming messages arrive on the driver's own
// thread; hand them over with TMidiInbox (MidiInbox.h) rather than acting on
// them there.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vela {

// Result codes of opening a device, as the system's MIDI calls number them.
enum : int32_t {
  MIDIERR_None = 0,
  MIDIERR_NotAble = -1,  // failed without a code of the system
  MIDIERR_BadDeviceId = 2,
  MIDIERR_Allocated = 4,
  MIDIERR_NoMem = 7,
  MIDIERR_InvalidParam = 11,
};

// One device as the system lists it: its number in the system's list and
// its name.
struct TMidiDeviceInfo {
  int Id = -1;
  QString Name;
  bool operator==(const TMidiDeviceInfo&) const = default;
};

// An open output device.
class IMidiOutput {
 public:
  virtual ~IMidiOutput() = default;
  // One complete message: a channel or system message (status byte and its
  // data bytes) or a system-exclusive message (0xF0 ... 0xF7). False when
  // the driver refused it.
  virtual bool Send(std::span<const uint8_t> Message) = 0;
};

// An open input device. Closing is destruction: once the destructor has
// returned, the receiver it was opened with is never called again.
class IMidiInput {
 public:
  virtual ~IMidiInput() = default;
};

// Called on the driver's thread with each complete message that arrives.
using TMidiReceiver = std::function<void(std::span<const uint8_t> Message)>;

class IMidiSystem {
 public:
  virtual ~IMidiSystem() = default;
  // The devices present now, in the system's order; empty when the computer
  // offers no MIDI at all (that is no error).
  virtual std::vector<TMidiDeviceInfo> Inputs() = 0;
  virtual std::vector<TMidiDeviceInfo> Outputs() = 0;
  // Opens a device listed before. Numbers shift when devices come and go, so
  // the name decides when the number names another device by now. Null on
  // failure, with the code (MIDIERR_...) in Result; Result is MIDIERR_None
  // on success.
  virtual std::unique_ptr<IMidiOutput> OpenOutput(const TMidiDeviceInfo& Device, int32_t& Result) = 0;
  virtual std::unique_ptr<IMidiInput> OpenInput(const TMidiDeviceInfo& Device, TMidiReceiver Receiver,
                                                int32_t& Result) = 0;
  // Why the computer offers no MIDI at all ("no ALSA sequencer"), for the
  // user; empty when it does.
  virtual QString Unavailable() { return QString(); }
};

// The process's MIDI system: the system's driver unless another was set.
IMidiSystem& TheMidiSystem();
// Puts System in place of the current one (null: the system's driver again).
// Devices opened through the old one must be closed first.
void SetMidiSystem(std::shared_ptr<IMidiSystem> System);

// The system's driver through RtMidi (ALSA on Linux). A computer without a
// MIDI system lists no devices and opens none.
std::shared_ptr<IMidiSystem> CreateRtMidiSystem();

}  // namespace vela
