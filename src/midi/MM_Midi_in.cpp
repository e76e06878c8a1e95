// The MIDI input port: opening its device with the inbox that takes the
// driver's messages over to the GUI thread, decoding the messages (time code
// from quarter frames) and gathering raw MIDI bytes into messages.
#include <algorithm>

#include "midi/MM_Midi.h"
#include "platform/MidiInbox.h"

namespace vela {

VELA_CLASS_IMPL(tMidiInPort, tCustomMidiPort)

tMidiInPort::tMidiInPort()
    : fInbox(std::make_unique<TMidiInbox>([this](std::span<const uint8_t> Message) { ApplyMessage(Message); })) {}

tMidiInPort::~tMidiInPort() {
  // The driver stops calling before the inbox it calls goes.
  fHandle.reset();
  fInbox->Close();
}

void tMidiInPort::AssignDevice(const TMidiDeviceInfo& Device) {
  tCustomMidiPort::AssignDevice(Device);
  InCaps = Device;
}

void tMidiInPort::OpenDevice() {
  OpenResult = MIDIERR_NotAble;
  if (Opening) return;
  Opening = true;
  int32_t result = MIDIERR_NotAble;
  fInbox->Open();
  try {
    fHandle = TheMidiSystem().OpenInput(DeviceInfo(), fInbox->Receiver(), result);
  } catch (...) {
    fHandle.reset();
    result = MIDIERR_NotAble;
  }
  Opening = false;
  if (!fHandle || result != MIDIERR_None) {
    fHandle.reset();
    fInbox->Close();
    OpenResult = result == MIDIERR_None ? MIDIERR_NotAble : result;
    SetStatusChanged();
    return;
  }
  OpenResult = MIDIERR_None;
  SysexLength = 0;
  BPos = 0;
  SetOpenCount(1);
}

void tMidiInPort::CloseDevice() {
  fHandle.reset();
  // What the driver queued before it stopped is dropped with the port closed.
  fInbox->Close();
}

void tMidiInPort::ApplyMessage(std::span<const uint8_t> Message) {
  if (!Message.empty() && Message[0] == 0xF0) {
    SysexLength = static_cast<int>(std::min<size_t>(Message.size(), SysexBuffer.size()));
    std::copy_n(Message.begin(), SysexLength, SysexBuffer.begin());
  }
  IncomingMessage(Message);
}

void tMidiInPort::IncomingMessage(std::span<const uint8_t> Message) {
  if (Message.empty()) return;
  SetActive(true);
  fLastLength = static_cast<int>(std::min(Message.size(), fLastMessage.size()));
  std::copy_n(Message.begin(), fLastLength, fLastMessage.begin());
  SetStatusDataDirty(MPD_Message);
  TellSniffer(Message);
  if (Message[0] == kMidiQuarterFrame && Message.size() >= 2 && Message.size() <= 4 &&
      ApplyQuarterFrame(fMidiTime, Message[1])) {
    if (const auto type = static_cast<uint8_t>(fMidiTime.FrameType()); type != FSTcFrameType) SetFrameType(type);
    if (const uint32_t ms = MidiTimeToMs(fMidiTime); ms != FTimeNow) {
      FTimeNow = ms;
      TimeShown();
    }
  }
  if (OnMidiDecode) OnMidiDecode(Message);
}

void tMidiInPort::ReadRaw(std::span<const uint8_t> Buffer) {
  if (!Open()) return;
  ++RawPackets;
  for (const uint8_t byte : Buffer) {
    const bool status = (byte & 0x80) != 0;
    if (status && BPos > 0) {
      IncomingMessage(std::span<const uint8_t>(InBuffer.data(), BPos));
      BPos = 0;
    }
    if (status) CurrentC = byte;
    if (BPos < kBufferSize) InBuffer[BPos++] = byte;
  }
  // A control change is complete with its third byte; it goes on now, not
  // with the next status byte (which then finds nothing gathered).
  if (BPos == 3 && (InBuffer[0] >> 4) == 0xB) {
    IncomingMessage(std::span<const uint8_t>(InBuffer.data(), BPos));
    BPos = 0;
  }
}

QString tMidiInPort::LastMessageText() const {
  QString text;
  for (int i = 0; i < fLastLength; ++i) {
    if (i > 0) text += ' ';
    text += QStringLiteral("%1").arg(fLastMessage[static_cast<size_t>(i)], 2, 16, QLatin1Char('0')).toUpper();
  }
  return text;
}

uint16_t tMidiInPort::DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) {
  int n = tCustomMidiPort::DefaultPDef(Arr, Opt) - 1;
  AddArrData(Arr, n, FK_Special, MPF_LastMessage, QStringLiteral("Last Message"), 160, {}, {}, TDtBits{MPD_Message},
             nullptr);
  Arr[static_cast<size_t>(n)].Alignment = taLeftJustify;
  return static_cast<uint16_t>(n + 1);
}

QString tMidiInPort::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Special && AFid == MPF_LastMessage) return LastMessageText();
  return tCustomMidiPort::FF(AFkind, AFid, Param1, Param2);
}

}  // namespace vela
