// The common part of the MIDI ports: open counting, time code, texts and
// state, the status broadcast, registry values and fields.
#include "midi/MM_Midi.h"

#include <cstring>

#include "platform/Assertion.h"
#include "platform/Endian.h"
#include "platform/Storage.h"

namespace vela {

namespace {
// The unit name carried by the assertions raised here.
const QString kUnit = QStringLiteral("MM_Midi");
// The registry value that holds the open state.
const QString kPortOpen = QStringLiteral("Port Open");

// A null Data reads as 0, so a field write without data closes the port or sets frame type 0.
uint8_t ByteOf(const void* Data) { return Data ? *static_cast<const uint8_t*>(Data) : 0; }
}  // namespace

VELA_CLASS_IMPL(tCustomMidiPort, TConnection)

tCustomMidiPort::tCustomMidiPort() = default;

tCustomMidiPort::~tCustomMidiPort() = default;

void tCustomMidiPort::AssignDevice(const TMidiDeviceInfo& Device) {
  ID = Device.Id;
  // The name is set only when it differs from the device's.
  if (Name() != Device.Name) SetName(Device.Name);
}

// ---------------------------------------------------------------------------
// Opening

void tCustomMidiPort::SetOpen(bool Value) {
  if (Value) {
    // The first user opens the device; only an OpenDevice that succeeds calls SetOpenCount(1), and
    // the base one never does.
    if (fOpenCount == 0) {
      OpenDevice();
      // A count still at 0 means the open failed.
      if (fOpenCount == 0) {
        // The code stays for the node text; a failure that gave none reads -1.
        if (OpenResult == MIDIERR_None) OpenResult = MIDIERR_NotAble;
        // The views are updated before the throw, so the node text shows the error.
        SetDataChanged(FK_Undefined, 0, false);
        throw EVelaAssertion(
            QStringLiteral("Error opening midiport ") + Name() + QStringLiteral(" Code") + QString::number(OpenResult),
            kUnit);
      }
    } else if (OpenResult == MIDIERR_None) {
      // SetOpenCount stores 1 for any positive n, so the count stays at 1 however often the port
      // is opened.
      SetOpenCount(fOpenCount + 1);
    }
  } else {
    // A count of 1 becomes 0, and so does a count already at 0, so closing a closed port runs
    // CloseDevice again.
    SetOpenCount(fOpenCount - 1);
    if (fOpenCount == 0) {
      CloseDevice();
      // Cleared, so the node text of a closed port shows no error.
      OpenResult = MIDIERR_None;
    }
  }
  SetDataChanged(FK_Undefined, 0, false);
}

void tCustomMidiPort::SetOpenCount(int32_t n) {
  fOpenCount = n > 0 ? 1 : 0;
  // Nothing happens unless alive changes, so the settings are stored only on a change of state.
  if ((fOpenCount > 0) == Alive()) return;
  SetAlive(fOpenCount > 0);
  StoreSettings();
}

// The base port has no device, so every open fails with MIDIERR_NotAble.
void tCustomMidiPort::OpenDevice() { OpenResult = MIDIERR_NotAble; }

// ---------------------------------------------------------------------------
// Time code

void tCustomMidiPort::SetTimeNow(uint32_t Ms) {
  // An unchanged time marks nothing dirty and leaves the views alone.
  if (Ms == FTimeNow) return;
  FTimeNow = Ms;
  // The conversion uses the current frame type.
  fMidiTime = MsToMidiTime(Ms, FSTcFrameType);
  // An output port's SetTimeNow sends the time code while this flag is set.
  fTimeDirty = true;
  TimeShown();
}

void tCustomMidiPort::SetMidiTrack(uint8_t Value) {
  FMidiTrack = Value;
  // The next SetTimeNow of an output port then sends the time code with the new track, even when
  // the time itself is unchanged.
  fTimeDirty = true;
}

void tCustomMidiPort::SetSendTrackAsHour(bool Value) {
  TConnection::SetSendTrackAsHour(Value);
  fTimeDirty = true;
}

void tCustomMidiPort::SetFrameType(uint8_t Value) {
  // The same frame type writes no field.
  if (Value == FSTcFrameType) return;
  fMidiTime.SetFrameType(Value);
  fTimeDirty = true;
  // The connection's write of field 101, which comes back through
  // SetFieldValue: the flag keeps it from coming here again.
  fWritingFrameType = true;
  // The flag is cleared on both paths, so a throw does not leave later CF_FrameType writes
  // ignored.
  try {
    _SetField(false, CSF_FrameType, &Value);
  } catch (...) {
    fWritingFrameType = false;
    throw;
  }
  fWritingFrameType = false;
}

void tCustomMidiPort::TimeShown() {
  // The broadcast and the views both pick up the time.
  RaiseBrStatusDirty();
  SetStatusDataDirty(MPD_Time);
}

void tCustomMidiPort::TellSniffer(std::span<const uint8_t> Message) {
  if (Sniffer) Sniffer(Message);
}

// ---------------------------------------------------------------------------
// Texts and state

QString tCustomMidiPort::OpenErrorText(int32_t Result) {
  switch (Result) {
    // Every text starts with a space so it can follow the name; an unknown code shows as its
    // number, so 7 gives " Err: 7".
    case MIDIERR_None: return QString();
    case MIDIERR_BadDeviceId: return QStringLiteral(" Err: Bad Device ID");
    case MIDIERR_Allocated: return QStringLiteral(" Err: Port already allocated");
    case MIDIERR_NoMem: return QStringLiteral(" Err: Unable to allocate or lock memory");
    case MIDIERR_InvalidParam: return QStringLiteral(" Err: Invalid Parameter");
    case MIDIERR_NotAble: return QStringLiteral(" Err: Not able to open port");
    default: return QStringLiteral(" Err: ") + QString::number(Result);
  }
}

QString tCustomMidiPort::GetNodetext() {
  QString text = Name();
  // The user count shows only while the port is also alive.
  if (fOpenCount > 0 && Alive())
    text += QStringLiteral(" Port Open ") + QString::number(fOpenCount);
  else
    text += OpenErrorText(OpenResult);
  // This is added after either the count or the error.
  if (!IsDetected()) text += QStringLiteral(", not detected, Demo only");
  return text;
}

int tCustomMidiPort::GetStateindex() {
  // The checks run in order of priority, so a port that is not detected shows 4 even while active.
  if (!IsDetected()) return 4;
  if (Active()) return 3;
  if (Alive()) return 2;
  return 1;
}

// ---------------------------------------------------------------------------
// Status broadcast

bool tCustomMidiPort::AddToStatusBroadcast(std::span<uint8_t> Buffer, int& Offset) {
  constexpr int kRecord = 8;
  // The check uses >=, so one byte past the record must still be free: with a 16-byte buffer,
  // offset 8 is refused. Nothing is written when the status is not dirty.
  if (fBrStatusDirty == 0 || Offset < 0 || Offset + kRecord >= static_cast<int>(Buffer.size())) return false;
  LowerBrStatusDirty();
  uint8_t* at = Buffer.data() + Offset;
  // 4 bytes of net id, little-endian, then the 4 time bytes.
  PutLE32(at, NetId());
  const std::array<uint8_t, 4> time = fMidiTime.Bytes();
  std::memcpy(at + 4, time.data(), time.size());
  Offset += kRecord;
  return true;
}

int tCustomMidiPort::ReadFromStatusBroadcast(std::span<const uint8_t> Buffer, int& Offset) {
  constexpr int kRecord = 4;
  // The 4 time bytes must lie inside the buffer: with 12 bytes, offset 8 is accepted. 0 is
  // returned when nothing was read.
  if (Offset < 0 || Offset + kRecord > static_cast<int>(Buffer.size())) return 0;
  fMidiTime = tMidiTime::FromBytes(Buffer.data() + Offset);
  // The time is set directly and not through SetTimeNow, so an output port sends no time code for
  // it.
  FTimeNow = MidiTimeToMs(fMidiTime);
  Offset += kRecord;
  // Shown, but not raised for the broadcast: it came from there.
  SetStatusDataDirty(MPD_Time);
  return kRecord;
}

// ---------------------------------------------------------------------------
// Registry values

void tCustomMidiPort::LoadFromRegistry(TVelaStorage& Key) {
  TConnection::LoadFromRegistry(Key);
  // A missing value leaves the port as it is; a stored 1 opens it, which throws if the open fails.
  if (NotStoreRegistry || !Key.ValueExists(kPortOpen)) return;
  SetOpen(Key.ReadInteger(kPortOpen, 0) != 0);
}

void tCustomMidiPort::StoreToRegistry(TVelaStorage& Key) {
  TConnection::StoreToRegistry(Key);
  if (NotStoreRegistry) return;
  Key.WriteInteger(kPortOpen, Open() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Fields

uint16_t tCustomMidiPort::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  Arr.clear();
  int n = 0;
  // Entry 0 is the port column; the other columns follow it.
  SetArrData(Arr, 0, FK_Special, 1101, QStringLiteral("Port"), 340, {}, {}, {}, nullptr);
  Arr[0].Alignment = taLeftJustify;
  AddArrData(Arr, n, FK_Bool, MPF_PortOpen, QStringLiteral("Port Open"), 70, {LPE_Edit, LPE_CheckBox}, {}, {}, nullptr);
  AddArrData(Arr, n, FK_Special, MPF_Time, QStringLiteral("Time Code"), 90, {}, {}, TDtBits{MPD_Time}, nullptr);
  AddArrData(Arr, n, FK_ByteKind, MPF_FrameType, QStringLiteral("Frames"), 70, {LPE_Edit}, {}, {}, nullptr);
  // One more than n is returned; tMidiInPort subtracts one again before it adds its column.
  return static_cast<uint16_t>(n + 1);
}

QString tCustomMidiPort::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Special && AFid == MPF_Time) return GetTimeStr();
  if (AFkind == FK_ByteKind && AFid == MPF_FrameType) return FrameTypeStr();
  // The port-open field reads as "On" or "Off"; unknown fields go to the connection.
  if (AFkind == FK_Bool && AFid == MPF_PortOpen) return Open() ? QStringLiteral("On") : QStringLiteral("Off");
  return TConnection::FF(AFkind, AFid, Param1, Param2);
}

int32_t tCustomMidiPort::FN(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Bool && AFid == MPF_PortOpen) return Open() ? 1 : 0;
  // The frame type field reads as the connection's frame type number.
  if (AFkind == FK_ByteKind && AFid == MPF_FrameType) return FSTcFrameType;
  return TConnection::FN(AFkind, AFid, Param1, Param2);
}

void tCustomMidiPort::SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) {
  // Opening and the frame type go through their setters, so a field write opens or closes the
  // device just as SetOpen does.
  if (FieldKind == FK_Bool && FieldId == MPF_PortOpen) return SetOpen(ByteOf(Data) != 0);
  if (FieldKind == FK_ByteKind && FieldId == MPF_FrameType) return SetFrameType(ByteOf(Data));
  // A write of the connection's frame type field changes the time's as well.
  if (FieldKind == FK_Byte && FieldId == CF_FrameType && !fWritingFrameType && Data) return SetFrameType(ByteOf(Data));
  TConnection::SetFieldValue(FieldKind, FieldId, Data, AsIncrement);
}

TSelectionList tCustomMidiPort::GetSelectionList(TSFieldKind AFkind, uint32_t AFid, TParamsOpt& Opt, int Param1,
                                                 int Param2) {
  if (AFkind == FK_ByteKind && AFid == MPF_FrameType) {
    TSelectionList list;
    // The choices are every frame type from MTC_24Fps to MTC_30Fps, each with its text and its
    // number.
    for (int type = MTC_24Fps; type <= MTC_30Fps; ++type) list.push_back({FrameTypeText(type), type});
    InitParamsOpt(Opt);
    return list;
  }
  return TConnection::GetSelectionList(AFkind, AFid, Opt, Param1, Param2);
}

}  // namespace vela
