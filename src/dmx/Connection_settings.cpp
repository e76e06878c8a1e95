// Fields, stream forms, key-value storage and registry values of a connection.
#include <algorithm>

#include "dmx/Connection.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/sstreams.h"
#include "platform/Storage.h"

namespace vela {

namespace {
// More blocks than any device has; a stored count above it is damage.
constexpr int kMaxStoredBlocks = 1024;

// These are the value names in the registry key. Midi, TimeCode and Deny Remote Admin are read and
// written on every call; the other four are read and written only while the MIDI switch is on.
const QString kMidi = QStringLiteral("Midi");
const QString kTimeCode = QStringLiteral("TimeCode");
const QString kTimeAsHour = QStringLiteral("Time As Hour");
const QString kMidiIn = QStringLiteral("Midi In");
const QString kMidiOut = QStringLiteral("Midi Out");
const QString kTCSource = QStringLiteral("TC Source");
const QString kDenyRemoteAdmin = QStringLiteral("Deny Remote Admin");

// Reads the next object of the stream. A null object passes through, so the slot it is given to
// ends up empty. An object of another class is freed before the throw, so it is not left behind
// when loading fails.
TDmxArea* ReadArea(TSReader& Reader) {
  TSobject* obj = Reader.Get();
  if (obj && !obj->InheritsFrom(TDmxArea::StaticClass())) {
    FreeObj(obj);
    throw EStreamReadError("DMX area of the wrong class");
  }
  return static_cast<TDmxArea*>(obj);
}
}  // namespace

// ---------------------------------------------------------------------------
// Fields

bool TConnection::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  // A match needs both the kind and the id, so a known id asked for with another kind falls
  // through to the base class. The comma expression sets Ptr and then returns true.
  if (FieldKind == FK_Byte && FieldId == CF_FrameType) return Ptr = &FSTcFrameType, true;
  if (FieldKind == FK_Bool && FieldId == CF_SendTimeAsHour) return Ptr = &FSendTimeAsHour, true;
  if (FieldKind == FK_Bool && FieldId == CF_DenyRemoteAdmin) return Ptr = &FDenyRemoteAdmin, true;
  return TVelanetObject::GetFieldPointer(FieldKind, FieldId, Ptr);
}

void TConnection::_SetField(bool IsNetId, int Afield, const void* Data) {
  // Data points at a TConnection pointer, and null Data clears the partner. The lambda reads Data
  // only in the cases that need a partner.
  auto partner = [Data] { return Data ? *static_cast<TConnection* const*>(Data) : nullptr; };
  switch (Afield) {
    // The MIDI partners go through ReplaceMidiPartner, which closes the old partner before the
    // change. The time-code source is set directly, and its path is rebuilt from the partner's
    // name path, empty when the source is cleared.
    case CSF_MidiIn: ReplaceMidiPartner(FMidiIn, FMidiInPath, partner()); return;
    case CSF_MidiOut: ReplaceMidiPartner(FMidiOut, FMidiOutPath, partner()); return;
    case CSF_TCSource: {
      TConnection* source = partner();
      FTCSource.Set(source);
      FTCSourcePath = source ? NamePath(source) : QString();
      return;
    }
    case CSF_FrameType:
      // The value is written through the slot that GetFieldPointer hands out, then the settings
      // are stored.
      SetFieldValue(FK_Byte, CF_FrameType, Data, false);
      StoreSettings();
      return;
    case CSF_SendTimeAsHour:
      SetFieldValue(FK_Bool, CF_SendTimeAsHour, Data, false);
      StoreSettings();
      return;
    case CSF_DenyRemoteAdmin:
      SetFieldValue(FK_Bool, CF_DenyRemoteAdmin, Data, false);
      StoreSettings();
      return;
    default: TVelanetObject::_SetField(IsNetId, Afield, Data);
  }
}

// ---------------------------------------------------------------------------
// Stream forms

void TConnection::Storedata(TSWriter& Writer) {
  // Loaddata reads these in the same order: bool, byte, bool, three strings, bool. A change to one
  // side must be made on the other too.
  TVelanetObject::Storedata(Writer);
  Writer.WriteBool(fCanMidiOut);
  Writer.WriteByte(FSTcFrameType);
  Writer.WriteBool(FSendTimeAsHour);
  Writer.WriteString(FMidiInPath);
  Writer.WriteString(FMidiOutPath);
  Writer.WriteString(FTCSourcePath);
  Writer.WriteBool(FDenyRemoteAdmin);
}

void TConnection::Loaddata(TSReader& Reader) {
  TVelanetObject::Loaddata(Reader);
  fCanMidiOut = Reader.ReadBool();
  FSTcFrameType = Reader.ReadByte();
  FSendTimeAsHour = Reader.ReadBool();
  // The paths are held in locals until FDenyRemoteAdmin is read, so the whole record is consumed
  // before any path setter runs.
  const QString midiIn = Reader.ReadString();
  const QString midiOut = Reader.ReadString();
  const QString tcSource = Reader.ReadString();
  FDenyRemoteAdmin = Reader.ReadBool();
  SetMidiInPath(midiIn);
  SetMidiOutPath(midiOut);
  SetTCSourcePath(tcSource);
}

void TConnection::Store(TSWriter& Writer) {
  TVelanetObject::Store(Writer);
  // Null areas are written too, so Load always finds two objects: the in area first, then the out
  // area.
  Writer.Put(fCInBlocks);
  Writer.Put(fCOutBlocks);
}

void TConnection::Load(TSReader& Reader) {
  TVelanetObject::Load(Reader);
  // A null area read here goes to SetInBlocks, which frees the area the connection already held.
  SetInBlocks(ReadArea(Reader));
  SetOutBlocks(ReadArea(Reader));
}

void TConnection::StoreStatus(TSWriter& Writer) {
  TVelanetObject::StoreStatus(Writer);
  Writer.WriteBool(FActive);
  Writer.WriteBool(fAlive);
}

void TConnection::LoadStatus(TSReader& Reader) {
  TVelanetObject::LoadStatus(Reader);
  // The flags are set directly rather than through SetActive and SetAlive, so no connection is
  // cycled or made alive and OnDetectedChanged does not fire.
  FActive = Reader.ReadBool();
  fAlive = Reader.ReadBool();
  SetStatusChanged();
}

// ---------------------------------------------------------------------------
// Key-value storage: the number of blocks of each area and per block its
// name, enabled state, net group and universe, source universe, port id and
// source kind, in "<area><n>" folders below the connection's.

void TConnection::StoreDataToXml(TVelaStorage& Storage) {
  TVelanetObject::StoreDataToXml(Storage);
  // Both areas share one loop. Block index 0 of the in area goes to the folder "In1", index 1 to
  // "In2", and so on.
  const std::pair<QString, TDmxArea*> areas[] = {{QStringLiteral("In"), fCInBlocks},
                                                 {QStringLiteral("Out"), fCOutBlocks}};
  for (const auto& [name, area] : areas) {
    // A missing area stores a count of 0, so loading skips it and creates nothing.
    const int count = area ? area->Numblocks() : 0;
    Storage.WriteInteger(QStringLiteral("Num") + name, count);
    for (int i = 0; i < count; ++i) {
      TDmxBlock* block = area->Block(i);
      // A null block is skipped, but the numbering still advances, so folder numbers keep matching
      // block indices.
      if (!block) continue;
      const QString path = TVelaStorage::JoinPath(Storage.CurrentPath(), name + QString::number(i + 1));
      // For an unnamed block the Name value is deleted, so a name from an earlier save does not
      // come back on load.
      if (block->NameAssigned())
        Storage.WriteString(path, QStringLiteral("Name"), block->NameIfName());
      else
        Storage.DeleteValue(path, QStringLiteral("Name"));
      Storage.WriteInteger(path, QStringLiteral("Enabled"), block->Enabled() ? 1 : 0);
      Storage.WriteInteger(path, QStringLiteral("G"), block->NetGroup());
      Storage.WriteInteger(path, QStringLiteral("U"), block->NetUniverse());
      Storage.WriteInteger(path, QStringLiteral("S"), block->SourceUniverse());
      Storage.WriteInteger(path, QStringLiteral("ID"), block->PortId());
      Storage.WriteInteger(path, QStringLiteral("SK"), block->SourceKind());
    }
  }
}

void TConnection::LoadDataFromXml(TVelaStorage& Storage) {
  TVelanetObject::LoadDataFromXml(Storage);
  for (const bool in : {true, false}) {
    const QString name = in ? QStringLiteral("In") : QStringLiteral("Out");
    // The count is clamped, so a stored NumIn of 5000 becomes 1024. A count of zero or below skips
    // the area without creating it.
    const int count = std::min(Storage.ReadInteger(QStringLiteral("Num") + name, 0), kMaxStoredBlocks);
    if (count <= 0) continue;
    TDmxArea* area = in ? EnsureInArea(count, true) : EnsureOutArea(count, false);
    for (int i = 0; i < count; ++i) {
      TDmxBlock* block = area->Block(i);
      if (!block) continue;
      const QString path = TVelaStorage::JoinPath(Storage.CurrentPath(), name + QString::number(i + 1));
      const QString blockName = Storage.ReadString(path, QStringLiteral("Name"), QString());
      // An empty stored name keeps the block's current name, which matches Store deleting Name for
      // unnamed blocks.
      if (!blockName.isEmpty()) block->SetName(blockName);
      block->SetEnabled(Storage.ReadInteger(path, QStringLiteral("Enabled"), 0) != 0);
      block->SetNetGroup(static_cast<uint16_t>(Storage.ReadInteger(path, QStringLiteral("G"), 0)));
      // These are the defaults for missing values. The third block (i = 2) gets universe 2 and
      // source universe 3. The casts truncate stored values that do not fit.
      block->SetNetUniverse(static_cast<uint16_t>(Storage.ReadInteger(path, QStringLiteral("U"), i)));
      block->SetSourceUniverse(static_cast<uint16_t>(Storage.ReadInteger(path, QStringLiteral("S"), i + 1)));
      block->SetPortId(static_cast<uint8_t>(Storage.ReadInteger(path, QStringLiteral("ID"), 0)));
      block->SetSourceKind(static_cast<uint8_t>(Storage.ReadInteger(path, QStringLiteral("SK"), 0)));
    }
  }
}

// ---------------------------------------------------------------------------
// Registry values

void TConnection::LoadFromRegistry(TVelaStorage& Key) {
  // NotStoreRegistry switches off both loading and storing.
  if (NotStoreRegistry) return;
  // Each value is applied only when it exists, so a missing value keeps the current setting.
  if (Key.ValueExists(kMidi)) fCanMidiOut = Key.ReadInteger(kMidi, 0) != 0;
  if (Key.ValueExists(kTimeCode)) FSTcFrameType = static_cast<uint8_t>(Key.ReadInteger(kTimeCode, 0));
  // The MIDI switch has just been read, so with MIDI off the stored time-as-hour flag and paths
  // are ignored and the current ones are kept.
  if (fCanMidiOut) {
    if (Key.ValueExists(kTimeAsHour)) FSendTimeAsHour = Key.ReadInteger(kTimeAsHour, 0) != 0;
    if (Key.ValueExists(kMidiIn)) SetMidiInPath(Key.ReadString(kMidiIn, QString()));
    if (Key.ValueExists(kMidiOut)) SetMidiOutPath(Key.ReadString(kMidiOut, QString()));
    if (Key.ValueExists(kTCSource)) SetTCSourcePath(Key.ReadString(kTCSource, QString()));
  }
  if (Key.ValueExists(kDenyRemoteAdmin)) FDenyRemoteAdmin = Key.ReadInteger(kDenyRemoteAdmin, 0) != 0;
}

void TConnection::StoreToRegistry(TVelaStorage& Key) {
  if (NotStoreRegistry) return;
  // The MIDI switch and the frame type are read whenever present, so they
  // are always written: turning MIDI off must survive the next start.
  Key.WriteInteger(kMidi, fCanMidiOut ? 1 : 0);
  Key.WriteInteger(kTimeCode, FSTcFrameType);
  // With MIDI off these values are not written, and whatever the key already holds for them stays
  // as it is.
  if (fCanMidiOut) {
    Key.WriteInteger(kTimeAsHour, FSendTimeAsHour ? 1 : 0);
    Key.WriteString(kMidiIn, FMidiInPath);
    Key.WriteString(kMidiOut, FMidiOutPath);
    Key.WriteString(kTCSource, FTCSourcePath);
  }
  Key.WriteInteger(kDenyRemoteAdmin, FDenyRemoteAdmin ? 1 : 0);
}

}  // namespace vela
