#pragma once
// The computer's MIDI ports as connections of the object tree: an output and
// an input port over the platform's MIDI interface (platform/Midi.h), with
// open counting, error texts, MIDI time code (quarter-frame messages) in both
// directions, and the two port collections.
//
// Threads: everything here runs on the GUI thread. An input port's messages
// arrive on the driver's thread, which only queues them in the port's inbox;
// the GUI thread's event loop applies them (platform/MidiInbox.h).
//
// The implementation is split by role: MM_Midi.cpp (open counting, time,
// texts, fields, settings, status broadcast), MM_Midi_out.cpp (output port),
// MM_Midi_in.cpp (input port and its decoding), MM_Midi_collections.cpp (the
// port collections).
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "dmx/Connection.h"
#include "midi/MidiTime.h"
#include "platform/Midi.h"

namespace vela {

class TMidiInbox;

// Registered object types.
constexpr uint32_t kMidiOutPortType = 803;
constexpr uint32_t kMidiInPortsType = 804;
constexpr uint32_t kMidiInPortType = 805;
constexpr uint32_t kMidiOutPortsType = 807;

// Field ids of a port.
enum : uint32_t {
  MPF_PortOpen = 1,      // (FK_Bool) open or close the port
  MPF_Time = 10,         // (FK_Special) the time code text
  MPF_LastMessage = 11,  // (FK_Special) the last message an input port received, in hex
  MPF_FrameType = 101,   // (FK_ByteKind) the frame type, chosen from its texts
};
// Status-data bits the views of a port watch.
constexpr TDtBit MPD_Time = DT_1;
constexpr TDtBit MPD_Message = DT_2;

// Told with the bytes of one message.
using TMidiMessageEvent = std::function<void(std::span<const uint8_t> Message)>;

class tCustomMidiPort : public TConnection {
  VELA_CLASS(tCustomMidiPort, TConnection)

  tCustomMidiPort();
  ~tCustomMidiPort() override;

  // The system's device number.
  int32_t ID = -1;
  // The last open result: 0 success, -1 failure without a system code, else
  // the system's code (MIDIERR_...).
  int32_t OpenResult = 0;
  // True while the port's device is being opened.
  bool Opening = false;
  // The connection the port belongs to, if any.
  TObjRef<TConnection> Card;
  // Told of every message the port receives, after it was decoded.
  TMidiMessageEvent OnMidiDecode;
  // Told of every message the port receives or sends.
  TMidiMessageEvent Sniffer;

  // The device the port stands for, as the system lists it.
  virtual TMidiDeviceInfo DeviceInfo() const { return {ID, NameIfName()}; }
  // Takes the system's number and name of the device.
  virtual void AssignDevice(const TMidiDeviceInfo& Device);

  // ---- opening
  // True while the port is alive, which it is while held open.
  bool Open() const { return Alive(); }
  // True: opens the device when no user holds it, else (after a good open)
  // counts one more user. A failed open leaves the port closed and raises
  // EVelaAssertion "Error opening midiport <name> Code<code>". False: one
  // user less; at none the device closes and OpenResult is cleared.
  void SetOpen(bool Value);
  int32_t OpenCount() const { return fOpenCount; }
  // Stores 1 for any n > 0, else 0; when that differs from alive, the port
  // goes alive or not alive and stores its settings.
  void SetOpenCount(int32_t n);
  void SetPortOpen(bool Value) override { SetOpen(Value); }

  // ---- time code
  uint32_t TimeNow() const { return FTimeNow; }
  // A changed time is stored, converted into MidiTime and marked dirty.
  virtual void SetTimeNow(uint32_t Ms);
  uint8_t MidiTrack() const { return FMidiTrack; }
  void SetMidiTrack(uint8_t Value);
  const tMidiTime& MidiTime() const { return fMidiTime; }
  bool TimeDirty() const { return fTimeDirty; }
  void SetSendTrackAsHour(bool Value) override;
  // The connection's field write, then the time's frame type.
  void SetFrameType(uint8_t Value) override;
  QString GetTimeStr() const { return MidiTimeText(fMidiTime); }
  QString TimeStr() override { return GetTimeStr(); }

  // ---- texts and state
  // The name, then " Port Open <users>" while open, or the error of the last
  // open, then ", not detected, Demo only" when the device is not present.
  QString GetNodetext() override;
  // " Err: Bad Device ID" and the other texts of an open result; empty for 0.
  static QString OpenErrorText(int32_t Result);
  // 4 not detected, 3 active, 2 alive, 1 otherwise.
  int GetStateindex() override;

  // ---- status broadcast: the net id and the time (8 bytes) while the
  // browser status is dirty; reading takes the time back.
  bool AddToStatusBroadcast(std::span<uint8_t> Buffer, int& Offset) override;
  int ReadFromStatusBroadcast(std::span<const uint8_t> Buffer, int& Offset) override;

  // ---- settings: the connection's values and "Port Open"
  void LoadFromRegistry(TVelaStorage& Key) override;
  void StoreToRegistry(TVelaStorage& Key) override;

  // ---- fields
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  int32_t FN(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  void SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) override;
  TSelectionList GetSelectionList(TSFieldKind AFkind, uint32_t AFid, TParamsOpt& Opt, int Param1 = 0,
                                  int Param2 = 0) override;

 protected:
  // Opens the device: on success one user (SetOpenCount(1)), OpenResult 0;
  // on failure the result code in OpenResult.
  virtual void OpenDevice();
  virtual void CloseDevice() {}
  // The time changed on its own (decoded or read): the views show it.
  void TimeShown();
  void TellSniffer(std::span<const uint8_t> Message);

  uint32_t FTimeNow = 0;
  uint8_t FMidiTrack = 0;
  tMidiTime fMidiTime;
  bool fTimeDirty = false;
  int32_t fOpenCount = 0;

 private:
  bool fWritingFrameType = false;
};

class tMidiOutPort : public tCustomMidiPort {
  VELA_CLASS(tMidiOutPort, tCustomMidiPort)

  tMidiOutPort();
  ~tMidiOutPort() override;

  // The system's description of the device.
  TMidiDeviceInfo OutCaps;
  IMidiOutput* MidiOutHandle() const { return fHandle.get(); }

  TMidiDeviceInfo DeviceInfo() const override { return {ID, OutCaps.Name}; }
  void AssignDevice(const TMidiDeviceInfo& Device) override;

  // A channel message while open: status (Command | 8) * 16 + Channel, then
  // Data1 and Data2 (7 bits each; program change and channel pressure carry
  // Data1 alone).
  void SendShort(int Channel, int Command, int Data2, int Data1);
  // A system-exclusive message, while open.
  void SendSysEx(std::span<const uint8_t> Buffer);
  // The eight quarter-frame messages of the current time, while open. The
  // hours are MidiTrack when the port has a time-code source and sends the
  // track as hour, else the time's.
  void SendTimeCode();
  // Sends the time code when the time became dirty.
  void SetTimeNow(uint32_t Ms) override;
  // With a local MIDI port as time-code source, takes over its time.
  void PeriodicStep() override;

 protected:
  void OpenDevice() override;
  void CloseDevice() override;

 private:
  void Send(std::span<const uint8_t> Message);
  std::unique_ptr<IMidiOutput> fHandle;
};

class tMidiInPort : public tCustomMidiPort {
  VELA_CLASS(tMidiInPort, tCustomMidiPort)

  tMidiInPort();
  ~tMidiInPort() override;

  static constexpr int kBufferSize = 1024;

  TMidiDeviceInfo InCaps;
  IMidiInput* MidiInHandle() const { return fHandle.get(); }
  // The last system-exclusive message received (its first SysexLength bytes).
  std::array<uint8_t, kBufferSize> SysexBuffer{};
  int SysexLength = 0;
  // Bytes of ReadRaw gathered into one message.
  std::array<uint8_t, kBufferSize> InBuffer{};
  uint8_t CurrentC = 0;  // the last status byte of ReadRaw
  uint16_t BPos = 0;     // bytes gathered
  uint32_t RawPackets = 0;
  // The inbox the driver's thread queues into.
  TMidiInbox& Inbox() const { return *fInbox; }

  TMidiDeviceInfo DeviceInfo() const override { return {ID, InCaps.Name}; }
  void AssignDevice(const TMidiDeviceInfo& Device) override;

  // One message received: active; quarter frames build the time (the last
  // piece sets the frame type and the time); then OnMidiDecode.
  void IncomingMessage(std::span<const uint8_t> Message);
  // Raw MIDI bytes (while open): gathered into messages that start at each
  // status byte; a complete control change at the end goes on at once.
  void ReadRaw(std::span<const uint8_t> Buffer);
  // The last message received, as hexadecimal bytes.
  QString LastMessageText() const;

  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;

 protected:
  void OpenDevice() override;
  void CloseDevice() override;

 private:
  // A message from the inbox, on the GUI thread.
  void ApplyMessage(std::span<const uint8_t> Message);
  std::unique_ptr<TMidiInbox> fInbox;
  std::unique_ptr<IMidiInput> fHandle;
  std::array<uint8_t, 16> fLastMessage{};
  int fLastLength = 0;
};

// A collection of ports.
class TMidiInPorts : public TVelanetObject {
  VELA_CLASS(TMidiInPorts, TVelanetObject)

  TMidiInPorts();
  // Inserts Port with the inserted message.
  void AddPort(tMidiInPort* Port);
  tMidiInPort* Port(int Index) const;
};

class TMidiOutPorts : public TVelanetObject {
  VELA_CLASS(TMidiOutPorts, TVelanetObject)

  TMidiOutPorts();
  void AddPort(tMidiOutPort* Port);
  tMidiOutPort* Port(int Index) const;
};

}  // namespace vela
