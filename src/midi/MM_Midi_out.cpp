// The MIDI output port: opening its device, channel and system-exclusive
// messages, and the time code it sends.
#include "midi/MM_Midi.h"

namespace vela {

VELA_CLASS_IMPL(tMidiOutPort, tCustomMidiPort)

tMidiOutPort::tMidiOutPort() { fCanMidiOut = true; }

tMidiOutPort::~tMidiOutPort() = default;

void tMidiOutPort::AssignDevice(const TMidiDeviceInfo& Device) {
  tCustomMidiPort::AssignDevice(Device);
  OutCaps = Device;
}

// Opening stops a nested call while the device is being opened; that call leaves MIDIERR_NotAble.
void tMidiOutPort::OpenDevice() {
  OpenResult = MIDIERR_NotAble;
  if (Opening) return;
  Opening = true;
  // The device is read once, so the retry opens the same one.
  const TMidiDeviceInfo device = DeviceInfo();
  int32_t result = MIDIERR_NotAble;
  try {
    fHandle = TheMidiSystem().OpenOutput(device, result);
  } catch (...) {
    // A driver that failed halfway gets one more chance.
    fHandle.reset();
    try {
      fHandle = TheMidiSystem().OpenOutput(device, result);
    } catch (...) {
      fHandle.reset();
      result = MIDIERR_NotAble;
    }
  }
  Opening = false;
  // A missing handle with a success code counts as MIDIERR_NotAble, so OpenResult is 0 only with a
  // handle.
  if (!fHandle && result == MIDIERR_None) result = MIDIERR_NotAble;
  OpenResult = result;
  if (fHandle && result == MIDIERR_None) {
    // SetOpenCount(1) is what SetOpen checks to see that the open succeeded.
    SetOpenCount(1);
  } else {
    fHandle.reset();
    SetStatusChanged();
  }
}

void tMidiOutPort::CloseDevice() { fHandle.reset(); }

void tMidiOutPort::Send(std::span<const uint8_t> Message) {
  // The sniffer hears the message even without a handle.
  TellSniffer(Message);
  if (fHandle) fHandle->Send(Message);
}

void tMidiOutPort::SendShort(int Channel, int Command, int Data2, int Data1) {
  if (!fHandle) return;
  SetActive(true);
  // Command | 8 sets the top bit of the status nibble: Command 1 on channel 2 gives 0x92. Only the
  // low 4 bits of each are used.
  const auto status = static_cast<uint8_t>((((Command | 8) & 0x0F) << 4) | (Channel & 0x0F));
  const uint8_t message[3] = {status, static_cast<uint8_t>(Data1 & 0x7F), static_cast<uint8_t>(Data2 & 0x7F)};
  // Program change (0xC0) and channel pressure (0xD0) have one data byte.
  const size_t length = (status & 0xE0) == 0xC0 ? 2 : 3;
  Send(std::span<const uint8_t>(message, length));
}

void tMidiOutPort::SendSysEx(std::span<const uint8_t> Buffer) {
  if (!fHandle || Buffer.empty()) return;
  Send(Buffer);
  SetActive(true);
}

void tMidiOutPort::SendTimeCode() {
  if (!fHandle) return;
  // The track replaces the hours only with a time-code source and SendTrackAsHour set.
  const int hours = (TCSource() && SendTrackAsHour()) ? FMidiTrack : fMidiTime.Hours();
  for (const TQuarterFrame& message : QuarterFrames(fMidiTime, hours)) Send(message);
  SetActive(true);
}

void tMidiOutPort::SetTimeNow(uint32_t Ms) {
  tCustomMidiPort::SetTimeNow(Ms);
  // Nothing is sent unless the time or the track changed.
  if (!fTimeDirty) return;
  SendTimeCode();
  fTimeDirty = false;
}

void tMidiOutPort::PeriodicStep() {
  // Only a MIDI port other than this one is followed; any other kind of source is ignored.
  TConnection* source = TCSource();
  if (source && source != this && source->InheritsFrom(tCustomMidiPort::StaticClass()))
    SetTimeNow(static_cast<tCustomMidiPort*>(source)->TimeNow());
}

}  // namespace vela
