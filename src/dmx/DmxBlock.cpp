/*
 * Holds one DMX universe of levels for a block with its enable flag, active state, network
 * address, source references and view columns. Every level write compares before copying; a real
 * change stamps both times, marks the content dirty and fires OnChanged, while an equal write only
 * refreshes the last-seen time. Area code feeds and reads the buffer through the copy methods,
 * which skip disabled blocks and clip to the universe. Enabling asks OnEnabledChanged first and,
 * where the owning connection keeps in and out exclusive, switches off the block at the same
 * position in the other area. The sources object is owned by the block, named after it and
 * streamed after the subs.
 */
#include "dmx/DmxBlock.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "dmx/Connection.h"
#include "dmx/DeviceClock.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxSources.h"
#include "framework/sstreams.h"
#include "platform/Assertion.h"
#include "platform/Endian.h"

namespace vela {

namespace {
// Unit name given with the assertion in BConnection.
const QString kUnit = QStringLiteral("Velanet/DMX");

// Reads a 16-bit field value through memcpy, so Data needs no alignment.
uint16_t Word(const void* Data) {
  uint16_t v = 0;
  std::memcpy(&v, Data, sizeof v);
  return v;
}
}  // namespace

QString SourceKindText(int Kind) {
  switch (Kind) {
    case DMXS_Any: return QStringLiteral("Any");
    case DMXS_Lightboard: return QStringLiteral("Lightboard");
    case DMXS_DmxPlayer: return QStringLiteral("DMX Recorder");
    default: return QStringLiteral("??");
  }
}

VELA_CLASS_IMPL(TDmxBlock, TVelanetObject)

// A block starts disabled, which reads as all off.
TDmxBlock::TDmxBlock() { fStatus = TStBits{ST_4}; }

// The block owns its sources object and frees it with itself.
TDmxBlock::~TDmxBlock() { FreeObj(FACNDevs); }

// ---------------------------------------------------------------------------
// Levels

uint8_t TDmxBlock::GetLevel(int Index) const { return (Index >= 0 && Index < FBlockSize) ? fBuffer[Index] : 0; }

// Out-of-range indexes are ignored. An equal level only stamps the last-seen time, so no change
// event fires.
void TDmxBlock::SetLevel(int Index, uint8_t Level) {
  if (Index < 0 || Index >= FBlockSize) return;
  if (fBuffer[Index] == Level) {
    FLastSeen = DeviceNow();
    return;
  }
  fBuffer[Index] = Level;
  // SetLastChanged stamps both times, marks the content dirty and fires OnChanged.
  SetLastChanged(DeviceNow());
}

// One-based form: channel 1 is index 0, and channel 0 or below reads 0.
uint8_t TDmxBlock::GetLevelOffs1(int Channel) const { return Channel >= 1 ? GetLevel(Channel - 1) : 0; }

void TDmxBlock::SetLevelOffs1(int Channel, uint8_t Level) {
  if (Channel >= 1) SetLevel(Channel - 1, Level);
}

// Start and Length must lie within the buffer; this does not check, so callers clip first. With
// MarkSeen false, equal data changes nothing at all.
void TDmxBlock::TakeLevels(const uint8_t* Source, int Start, int Length, bool MarkSeen) {
  if (std::memcmp(fBuffer.data() + Start, Source, static_cast<size_t>(Length)) == 0) {
    if (MarkSeen) FLastSeen = DeviceNow();
    return;
  }
  std::memcpy(fBuffer.data() + Start, Source, static_cast<size_t>(Length));
  SetLastChanged(DeviceNow());
}

// A negative Index does nothing and is not advanced. Up to kDmxChannels bytes are taken from Index
// on; with 10 bytes left, 10 are taken and Index reaches the buffer end.
void TDmxBlock::CopyFromBuf(std::span<const uint8_t> Buffer, int& Index) {
  if (Index < 0) return;
  const int length = static_cast<int>(std::min<qsizetype>(kDmxChannels, static_cast<qsizetype>(Buffer.size()) - Index));
  if (length <= 0) return;
  if (FEnabled) TakeLevels(Buffer.data() + Index, 0, length, true);
  // A disabled block still passes over its share, so the blocks after it
  // take their own part of a flat buffer.
  Index += length;
}

// Disabled blocks and a Start past the universe take nothing. The length is clipped to the
// universe end: Start kDmxChannels − 4 with 10 bytes takes 4.
void TDmxBlock::CopyOffsFromBuf(std::span<const uint8_t> Buffer, int Start, bool MarkSeen) {
  if (!FEnabled || Start < 0 || Start > kDmxChannels) return;
  int length = static_cast<int>(std::min<size_t>(Buffer.size(), kDmxChannels));
  if (Start + length >= kDmxChannels) length = kDmxChannels - Start;
  if (length <= 0) return;
  TakeLevels(Buffer.data(), Start, length, MarkSeen);
}

// Each value keeps only its low byte, 0x1FF giving 0xFF. At most BlockSize values are used, and
// disabled blocks ignore them through CopyFromBuf.
void TDmxBlock::CopyLongBuffer(std::span<const uint32_t> Values) {
  const size_t count = std::min<size_t>(Values.size(), FBlockSize);
  TDmxOneBlock bytes{};
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(Values[i]);
  int index = 0;
  CopyFromBuf(std::span<const uint8_t>(bytes.data(), count), index);
}

// Returns whether the target bytes differed; they are written only then, so an unchanged target is
// not touched.
bool TDmxBlock::WriteToBuf1(std::span<uint8_t> Buffer, int& Index) const {
  if (Index < 0) return false;
  const qsizetype room = static_cast<qsizetype>(Buffer.size()) - Index;
  if (room <= 0) {
    // With no room, Index still moves by the block size, keeping later blocks on their positions.
    Index += FBlockSize;
    return false;
  }
  // Copies a whole universe when it fits, else only what is left of the buffer.
  const int length = room >= kDmxChannels ? kDmxChannels : static_cast<int>(room);
  uint8_t* target = Buffer.data() + Index;
  const bool differs = std::memcmp(target, fBuffer.data(), static_cast<size_t>(length)) != 0;
  if (differs) std::memcpy(target, fBuffer.data(), static_cast<size_t>(length));
  // A full copy advances by BlockSize, not by the bytes copied; a partial copy ends the buffer.
  if (room >= kDmxChannels)
    Index += FBlockSize;
  else
    Index = static_cast<int>(Buffer.size());
  return differs;
}

// Returns the bytes copied: at most the rest of the block from Offset, and no more than Buffer
// holds. An Offset out of range copies nothing.
int TDmxBlock::WriteToExtBufOffset(std::span<uint8_t> Buffer, int Offset) const {
  if (Offset < 0 || Offset >= FBlockSize) return 0;
  const int count = static_cast<int>(std::min<size_t>(Buffer.size(), static_cast<size_t>(FBlockSize - Offset)));
  std::memcpy(Buffer.data(), fBuffer.data() + Offset, static_cast<size_t>(count));
  return count;
}

void TDmxBlock::CopyFromBlock(const TDmxBlock& Other) {
  // A disabled block keeps its zeroed levels.
  if (!FEnabled) return;
  // Blind levels are used only when this block accepts blind and the other one shows blind.
  IsBlind = FAcceptBlind && Other.UseBlind();
  const uint8_t* source = IsBlind ? Other.fPBlindBuffer->data() : Other.fBuffer.data();
  // Only the shorter of the two block sizes is taken.
  TakeLevels(source, 0, std::min(FBlockSize, Other.FBlockSize), true);
}

// Returns true once per change since the previous call and stores the current levels for the next
// compare.
bool TDmxBlock::LastNetBufferChanged() {
  if (fBuffer == LastNetBuffer) return false;
  LastNetBuffer = fBuffer;
  return true;
}

void TDmxBlock::ClearLevels() {
  // A buffer that is already all zero fires no event.
  if (std::all_of(fBuffer.begin(), fBuffer.end(), [](uint8_t v) { return v == 0; })) return;
  fBuffer.fill(0);
  SetStatusDataDirty(DT_2);
  if (OnChanged) OnChanged(this);
}

// ---------------------------------------------------------------------------
// Times and state

void TDmxBlock::SetLastChanged(TDateTime Value) {
  // Both times move together, so a change also counts as seen; the value 0 clears them.
  FLastChanged = Value;
  FLastSeen = Value;
  SetStatusDataDirty(DT_2);
  if (OnChanged) OnChanged(this);
}

// Stamps the validation time with the device clock.
void TDmxBlock::SetValidated() { fValidated = DeviceNow(); }

void TDmxBlock::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  // OnEnabledChanged(this, true) may refuse before anything changes, but only when switching on.
  if (Value && OnEnabledChanged && !OnEnabledChanged(this, true)) return;
  if (Value) {
    // A port may be input or output: the block of this port in the other
    // area goes off first.
    TDmxArea* area = Area();
    // Only a block whose area is owned by a connection takes part in the in/out exclusion.
    TVelaObject* owner = area ? area->SOwner() : nullptr;
    if (owner && owner->InheritsFrom(TConnection::StaticClass())) {
      auto* connection = static_cast<TConnection*>(owner);
      if (connection->InOrOutMutex) {
        TDmxArea* other = area == connection->InBlocks() ? connection->OutBlocks() : connection->InBlocks();
        // The twin is the block at the same position in the connection's other area; the check
        // against area keeps a block from switching itself off when both areas are the same.
        TDmxBlock* twin = other && other != area ? other->Block(OwnerIndex()) : nullptr;
        if (twin) twin->SetEnabled(false);
      }
    }
  }
  // The twin goes off before this block is marked enabled.
  FEnabled = Value;
  if (Value) {
    SetActiveState(Dmx_Passive);
  } else {
    // Switching off clears the levels, restarts the simulation and zeroes the times;
    // SetLastChanged(0) also fires OnChanged, so views see the cleared content.
    fBuffer.fill(0);
    FsimulateStarted = false;
    SetLastChanged(0);
    SetActiveState(DMX_AllOff);
  }
  // A second call, with false, reports the finished change to the hook.
  if (OnEnabledChanged) OnEnabledChanged(this, false);
  SetDataChanged(FK_Bool, BF_Enabled, true);
}

TDmxActivestate TDmxBlock::ActiveState() const {
  // Status bits are read in order of rank: ST_2 updated, ST_1 active, ST_4 missing passive, else
  // all off.
  if (GetStatus(ST_2)) return DmxUpdated;
  if (GetStatus(ST_1)) return Dmx_Active;
  if (!GetStatus(ST_4)) return Dmx_Passive;
  return DMX_AllOff;
}

void TDmxBlock::SetActiveState(TDmxActivestate Value) {
  // Falling from active or updated to a lower state clears both times.
  if (ActiveState() >= Dmx_Active && Value < Dmx_Active) {
    FLastSeen = 0;
    FLastChanged = 0;
  }
  // A disabled block cannot be passive; it reads as all off.
  if (Value == DMX_AllOff || (Value == Dmx_Passive && !FEnabled)) {
    SetStatus(TStBits{ST_1, ST_2}, false);
    SetStatus(ST_4, true);
  } else {
    SetStatus(ST_1, Value > Dmx_Passive);
    SetStatus(ST_2, Value == DmxUpdated);
    SetStatus(ST_4, false);
  }
}

// 4 disabled, 3 updated, 2 active, 1 passive or all off.
int TDmxBlock::GetStateindex() {
  if (!FEnabled) return 4;
  switch (ActiveState()) {
    case Dmx_Active: return 2;
    case DmxUpdated: return 3;
    default: return 1;
  }
}

void TDmxBlock::SetNetGroup(uint16_t Value) {
  if (Value == FNetGroup) return;
  // OnNetUniverseChanged gets true for the group, and false for the universe in SetNetUniverse; a
  // false answer keeps the old value.
  if (!OnNetUniverseChanged || OnNetUniverseChanged(this, true)) FNetGroup = Value;
  // Also when refused, so that the views show the kept value again.
  SetDataChanged(FK_Word, BF_NetGroup, true);
}

void TDmxBlock::SetNetUniverse(uint16_t Value) {
  if (Value == FNetUniverse) return;
  if (!OnNetUniverseChanged || OnNetUniverseChanged(this, false)) FNetUniverse = Value;
  SetDataChanged(FK_Word, BF_NetUniverse, true);
}

void TDmxBlock::SetPortId(uint8_t Value) {
  if (Value == FPortId) return;
  FPortId = Value;
  SetDataChanged(FK_Byte, BF_PortId, true);
}

// Sizes above a universe are clipped; the buffer itself keeps its full size.
void TDmxBlock::SetBlockSize(uint16_t Value) { FBlockSize = std::min<uint16_t>(Value, kDmxChannels); }

void TDmxBlock::SetBlockIsOutput(bool Value) {
  if (Value == fBlockIsOutput) return;
  fBlockIsOutput = Value;
  SetDataChanged(FK_Undefined, 0, true);
}

// The blind buffer is made on demand and freed when blind goes off.
void TDmxBlock::SetUseBlind(bool Value) {
  if (!Value)
    fPBlindBuffer.reset();
  else if (!fPBlindBuffer)
    fPBlindBuffer = std::make_unique<TDmxOneBlock>();
}

// ---------------------------------------------------------------------------
// Place in the tree

TDmxArea* TDmxBlock::Area() const {
  // A block whose owner is not an area has no area, and so no connection either.
  TVelaObject* owner = SOwner();
  return owner && owner->InheritsFrom(TDmxArea::StaticClass()) ? static_cast<TDmxArea*>(owner) : nullptr;
}

// In blocks are those in an area fed from the network.
bool TDmxBlock::IsInput() const {
  const TDmxArea* area = Area();
  return area && area->AreaState().Has(St_DmxFromVelaNet);
}

// Asserts when there is no owning connection; callers such as AcceptSource and InputNamepath use
// the pointer right away.
TConnection* TDmxBlock::BConnection() const {
  TConnection* connection = OwningConnection();
  VelaAssert(connection != nullptr, QStringLiteral("Connection for DMXBlock missing"), kUnit);
  return connection;
}

// Tolerates a missing connection and returns null.
TConnection* TDmxBlock::OwningConnection() const {
  TDmxArea* area = Area();
  TVelaObject* owner = area ? area->SOwner() : nullptr;
  return owner && owner->InheritsFrom(TConnection::StaticClass()) ? static_cast<TConnection*>(owner) : nullptr;
}

bool TDmxBlock::AcceptSource(TDmxBlock* Other) const {
  return BConnection()->AcceptDMX(Other, const_cast<TDmxBlock*>(this));
}

// Server name and block name joined by a backslash, the same form AddSourceByPath splits.
QString TDmxBlock::Namepath() { return GetServerName() + '\\' + Name(); }

// For a block at position p, reads the source path of the in area's block p; a position outside
// the in blocks gives a one-based "Port p+1 out of range".
QString TDmxBlock::InputNamepath() {
  const int position = OwnerIndex();
  TDmxArea* inputs = BConnection()->InBlocks();
  if (inputs && position >= 0 && position < inputs->NumInblocks()) return inputs->Block(position)->SourcePath();
  return QStringLiteral("Port ") + QString::number(position + 1) + QStringLiteral(" out of range");
}

// ---------------------------------------------------------------------------
// Sources

void TDmxBlock::SetACNDevs(TAcnDevs* Value) {
  // Setting the same object again does nothing; any other value frees the old object before the
  // block takes ownership of the new one.
  if (Value == FACNDevs) return;
  FreeObj(FACNDevs);
  FACNDevs = Value;
  if (Value) Value->SetSOwner(this);
}

// Made on first need and named after the block as it is named then.
TAcnDevs* TDmxBlock::EnsureACNDevs() {
  if (!FACNDevs) {
    SetACNDevs(SNew<TAcnDevs>());
    FACNDevs->SetName(Name() + QStringLiteral(" DMX Sources"));
  }
  return FACNDevs;
}

int TDmxBlock::NumSources() const { return FACNDevs ? FACNDevs->Count() : 0; }

// Zero and several sources give fixed texts; only a single source is named.
QString TDmxBlock::SourceName() {
  const int n = NumSources();
  if (n == 0) return QStringLiteral("No Source Defined");
  if (n > 1) return QStringLiteral("Multiple Sources");
  TDeviceRef* ref = FACNDevs->Ref(0);
  return ref ? ref->SourceName() : QString();
}

QString TDmxBlock::SourcePath() {
  const int n = NumSources();
  if (n == 0) return QStringLiteral("No Source Defined");
  if (n > 1) return QStringLiteral("Multiple Sources");
  TDeviceRef* ref = FACNDevs->Ref(0);
  return ref ? ref->SourceNode() + '\\' + ref->SourceName() : QString();
}

// The reference covers a whole universe from channel 1 at priority 0. Calling again with the same
// Source adds another reference.
TDeviceRef* TDmxBlock::AddDevRef(TVelaObject* Source) {
  if (!Source) return nullptr;
  auto* ref = SNew<TDeviceRef>();
  ref->SetPriority(0);
  ref->SetSize(kDmxChannels);
  ref->SetStart(1);
  ref->SetDMX(1);
  ref->SetReference(Source);
  EnsureACNDevs()->SInsert(ref);
  SetDataChanged(FK_Undefined, 0, true);
  return ref;
}

// Removes the first reference found for Source; nothing happens when there is none.
void TDmxBlock::RemoveDevRef(TVelaObject* Source) {
  TDeviceRef* ref = GetDevRef(Source);
  if (!ref) return;
  FACNDevs->SFree(ref);
  SetDataChanged(FK_Undefined, 0, true);
}

void TDmxBlock::ClearSources() {
  // Views are notified only when something was removed.
  if (!FACNDevs || FACNDevs->Count() == 0) return;
  FACNDevs->ClearSubs();
  SetDataChanged(FK_Undefined, 0, true);
}

TDeviceRef* TDmxBlock::GetDevRef(TVelaObject* Source) const { return FACNDevs ? FACNDevs->Find(Source) : nullptr; }

// "Srv\Block" splits into node "Srv" and name "Block"; a path without a backslash has an empty
// node. An empty name is refused, and a known node and name returns the reference already held.
TDeviceRef* TDmxBlock::AddSourceByPath(const QString& Path) {
  const qsizetype split = Path.indexOf('\\');
  const QString node = split < 0 ? QString() : Path.left(split);
  const QString name = split < 0 ? Path : Path.mid(split + 1);
  if (name.isEmpty()) return nullptr;
  if (TDeviceRef* known = FACNDevs ? FACNDevs->FindByName(name, node) : nullptr) return known;
  auto* ref = SNew<TDeviceRef>();
  ref->SetPriority(0);
  ref->SetSize(kDmxChannels);
  ref->SetStart(1);
  ref->SetDMX(1);
  // The timeout is given in days, as six seconds.
  ref->SetTimeOut(SecondsToDays(6));
  ref->SetRefObjType(static_cast<uint16_t>(kDmxBlockType));
  ref->SetRefName(name);
  ref->SetNode(node);
  // FindToNetBlock may give null when no such block exists yet; CheckRemoteNames1 of that area
  // links the reference once its block is named.
  ref->Link(TDmxArea::FindToNetBlock(node, name));
  EnsureACNDevs()->SInsert(ref);
  SetDataChanged(FK_Text, BF_Source, true);
  return ref;
}

// Null unless there is exactly one reference.
TDmxBlock* TDmxBlock::SingleSource() const {
  if (NumSources() != 1) return nullptr;
  TDeviceRef* ref = FACNDevs->Ref(0);
  return ref ? ref->SourceBlock() : nullptr;
}

// The sources are merged into a zeroed universe and taken from offset 0, so a disabled block
// ignores them and equal data fires no change.
void TDmxBlock::UpdateDevs() {
  if (NumSources() == 0) return;
  TDmxOneBlock merged{};
  FACNDevs->Update(merged, false);
  CopyOffsFromBuf(merged, 0, true);
}

void TDmxBlock::SourceChanged() { SetDataChanged(FK_Special, BF_Source, true); }

// ---------------------------------------------------------------------------
// Simulation

void TDmxBlock::DoSimulate1(TDateTime Now) {
  // Runs only on enabled blocks with simulation on.
  if (!FEnabled || !FSimulate) return;
  if (!FsimulateStarted) {
    // The ramp starts at the low 32 bits of the time value.
    const auto s = static_cast<uint32_t>(DoubleToBits(Now));
    for (int i = 0; i < kDmxChannels; ++i) fBuffer[i] = static_cast<uint8_t>(s + static_cast<uint32_t>(i) + 1);
    FsimulateStarted = true;
  }
  // Each step sets channel 0 to the old last level and lowers every other channel by one, wrapping
  // at 0; from s+1, s+2, … channel 1 becomes s+1.
  const uint8_t last = fBuffer[kDmxChannels - 1];
  for (int i = 1; i < kDmxChannels; ++i) fBuffer[i] = static_cast<uint8_t>(fBuffer[i] - 1);
  fBuffer[0] = last;
  FLastSeen = Now;
  SetLastChanged(Now);
}

// ---------------------------------------------------------------------------
// Fields and columns

bool TDmxBlock::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  // The returned pointers allow writes that bypass the setters and their hooks; BF_PortId is
  // reachable as FK_Byte and as FK_ByteKind.
  switch (FieldKind) {
    case FK_Word:
      if (FieldId == BF_NetGroup) return Ptr = &FNetGroup, true;
      if (FieldId == BF_NetUniverse) return Ptr = &FNetUniverse, true;
      if (FieldId == BF_SourceUniverse) return Ptr = &FSourceUniverse, true;
      break;
    case FK_Bool:
      if (FieldId == BF_Enabled) return Ptr = &FEnabled, true;
      break;
    case FK_Byte:
      if (FieldId == BF_PortId) return Ptr = &FPortId, true;
      break;
    case FK_ByteKind:
      if (FieldId == BF_PortId) return Ptr = &FPortId, true;
      if (FieldId == BF_SourceKind) return Ptr = &FSourceKind, true;
      break;
    default: break;
  }
  return TVelanetObject::GetFieldPointer(FieldKind, FieldId, Ptr);
}

// Only in blocks with sources and an owning connection report a send state; the rest give an empty
// text.
QString TDmxBlock::SendState() {
  TConnection* device = OwningConnection();
  return device && IsInput() && NumSources() > 0 ? device->SendState(this) : QString();
}

// The state is appended after an em dash when there is one.
QString TDmxBlock::GetNodetext() {
  const QString state = SendState();
  return state.isEmpty() ? TVelanetObject::GetNodetext()
                         : TVelanetObject::GetNodetext() + QStringLiteral(" \u2014 ") + state;
}

QString TDmxBlock::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  // BF_Source gives the source path both as special and as text.
  if (AFkind == FK_Special) {
    if (AFid == BF_Position) return QString::number(OwnerIndex() + 1);
    if (AFid == BF_Source) return SourcePath();
    if (AFid == BF_NamePath) return Namepath();
    if (AFid == BF_SendState) return SendState();
  }
  if (AFkind == FK_Text) {
    if (AFid == BF_Source) return SourcePath();
    if (AFid == BF_ServerName) return GetServerName();
  }
  return TVelanetObject::FF(AFkind, AFid, Param1, Param2);
}

// With index below 0, DataId is shown as text; otherwise the indexes up to DMXS_DmxPlayer list the
// kinds and set DataId, and a higher index ends the list with an empty text.
QString TDmxBlock::FC(TSFieldKind AFkind, uint32_t AFid, int index, int32_t& DataId) {
  if (AFkind == FK_ByteKind && AFid == BF_SourceKind) {
    if (index < 0) return SourceKindText(DataId);
    if (index > DMXS_DmxPlayer) return QString();
    DataId = index;
    return SourceKindText(index);
  }
  if (AFkind == FK_ByteKind && AFid == BF_PortId && index < 0) return QString::number(DataId);
  return TVelanetObject::FC(AFkind, AFid, index, DataId);
}

void TDmxBlock::SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) {
  // The property writes carry the block's rules; each marks its change.
  bool handled = Data != nullptr;
  // A null Data goes straight to the base class.
  if (handled) {
    // Booleans are read as one byte, words as unaligned 16-bit values, and the source as a
    // QString.
    if (FieldKind == FK_Bool && FieldId == BF_Enabled)
      SetEnabled(*static_cast<const uint8_t*>(Data) != 0);
    else if (FieldKind == FK_Word && FieldId == BF_NetGroup)
      SetNetGroup(Word(Data));
    else if (FieldKind == FK_Word && FieldId == BF_NetUniverse)
      SetNetUniverse(Word(Data));
    else if ((FieldKind == FK_Byte || FieldKind == FK_ByteKind) && FieldId == BF_PortId)
      SetPortId(*static_cast<const uint8_t*>(Data));
    else if (FieldKind == FK_ByteKind && FieldId == BF_SourceKind) {
      SetSourceKind(*static_cast<const uint8_t*>(Data));
      SetFieldChanged(FieldKind, FieldId, false);
    } else if (FieldKind == FK_Text && FieldId == BF_Source)
      AddSourceByPath(*static_cast<const QString*>(Data));
    else
      handled = false;
  }
  // Fields this class does not know go to the base class, which handles them and their
  // notification.
  if (!handled) return TVelanetObject::SetFieldValue(FieldKind, FieldId, Data, AsIncrement);
  // Increments are announced after the write has gone through the setter.
  if (AsIncrement) Notify(SOM_DataInc, MySelf(), FieldKind, static_cast<int32_t>(FieldId));
}

uint16_t TDmxBlock::DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) {
  Arr.clear();
  int n = 0;
  // The position column comes first in every column set.
  SetArrData(Arr, 0, FK_Special, BF_Position, QStringLiteral("Block"), 40, {}, TStBits{ST_1, ST_2, ST_4}, {}, nullptr);
  // Where the device lets the operator decide, the block is switched on and
  // off, and an out block is addressed, in the views.
  TConnection* device = OwningConnection();
  // Without an owning connection the columns are read-only.
  const bool editable = device && device->BlocksEditable(Area());
  AddArrData(Arr, n, FK_Bool, BF_Enabled, QStringLiteral("Enabled"), 50,
             editable ? TLpEditModes{LPE_Edit, LPE_CheckBox} : TLpEditModes{}, {}, {}, nullptr);
  if (editable) {
    // Edit modes make another column set than the same columns without them.
    Opt.DiffId = 1;
    // Only out blocks get the address columns; in blocks show their source instead.
    if (!IsInput()) {
      AddArrData(Arr, n, FK_Word, BF_NetGroup, QStringLiteral("Group"), 45, {LPE_Edit}, {}, {}, nullptr);
      // Universes are shown from one, as a box's pool port shows them.
      AddArrData(Arr, n, FK_Word, BF_NetUniverse, QStringLiteral("Universe"), 55, {LPE_Edit}, {}, {}, nullptr);
      // Arr[n] is the universe column just added.
      Arr[static_cast<size_t>(n)].ZeroAsOne = true;
      Arr[static_cast<size_t>(n)].FullHeader = QStringLiteral("One based Universe");
    }
  }
  if (IsInput()) AddArrData(Arr, n, FK_Special, BF_Source, QStringLiteral("Source"), 160, {}, {}, {}, nullptr);
  // An in block the operator feeds says whether its device sends it.
  if (editable && IsInput())
    AddArrData(Arr, n, FK_Special, BF_SendState, QStringLiteral("Sending"), 200, {}, {}, {}, nullptr);
  // One pixel of width per channel, matching PaintLevels.
  AddArrData(Arr, n, FK_Graphic, 0, QStringLiteral("Content"), FBlockSize, {}, {}, TDtBits{DT_2}, nullptr);
  return static_cast<uint16_t>(n + 1);
}

// Bars grow up from the bottom: level 128 in a height of 40 gives 128*40/255 = 20 pixels, level
// 255 the full height, and level 0 no bar.
void TDmxBlock::PaintLevels(QPainter& Canvas, const QRect& Bounds, std::span<const uint8_t> Levels) {
  Canvas.fillRect(Bounds, Qt::black);
  const int height = Bounds.height();
  const int columns = std::min({static_cast<int>(Levels.size()), kDmxChannels, Bounds.width()});
  for (int i = 0; i < columns; ++i) {
    const int bar = Levels[i] * height / 255;
    if (bar > 0) Canvas.fillRect(QRect(Bounds.left() + i, Bounds.bottom() - bar + 1, 1, bar), QColor(Qt::yellow));
  }
}

bool TDmxBlock::PaintImage(QPainter* Canvas, const QRect& Bounds, TSFieldKind AFkind, uint32_t AFid, int Index,
                           const void* Data) {
  if (AFkind == FK_Graphic && AFid == 0) {
    // The content column needs a canvas; without one nothing is painted and false is returned.
    if (!Canvas) return false;
    PaintLevels(*Canvas, Bounds, std::span<const uint8_t>(fBuffer.data(), FBlockSize));
    return true;
  }
  return TVelanetObject::PaintImage(Canvas, Bounds, AFkind, AFid, Index, Data);
}

// ---------------------------------------------------------------------------
// Commands and messages

void TDmxBlock::ExecCommand(uint32_t Command, uint32_t Data) {
  switch (Command) {
    // Whatever the command, the base class also receives it.
    case BC_NetRequest: LastNetRequest = DeviceNow(); break;
    case BC_Validate: SetValidated(); break;
    case BC_ClearValidated: ClearValidated(); break;
    default: break;
  }
  TVelanetObject::ExecCommand(Command, Data);
}

void TDmxBlock::Dispatch(TMessage& Message) {
  // A device going off clears the active and updated bits but keeps the enable bit, so an enabled
  // block reads as passive; the base class does not see this message.
  if (Message.Msg == VM_DeviceState && Message.WParam == VMP_Off) {
    SetStatus(TStBits{ST_1, ST_2}, false);
    return;
  }
  TVelanetObject::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Stream form: after the base data the flags and the address; the sources
// object follows the subs.

void TDmxBlock::Storedata(TSWriter& Writer) {
  // The order here must match Loaddata field for field.
  TVelanetObject::Storedata(Writer);
  Writer.WriteBool(FUseDevices);
  Writer.WriteBool(FEnabled);
  Writer.WriteBool(FSimulate);
  Writer.WriteBool(fBlockIsOutput);
  Writer.WriteWord(FNetGroup);
  Writer.WriteWord(FNetUniverse);
}

void TDmxBlock::Loaddata(TSReader& Reader) {
  TVelanetObject::Loaddata(Reader);
  FUseDevices = Reader.ReadBool();
  FEnabled = Reader.ReadBool();
  FSimulate = Reader.ReadBool();
  fBlockIsOutput = Reader.ReadBool();
  FNetGroup = Reader.ReadWord();
  FNetUniverse = Reader.ReadWord();
  // The block size is not stored; a loaded block is always a full universe.
  FBlockSize = kDmxChannels;
}

void TDmxBlock::Store(TSWriter& Writer) {
  TVelanetObject::Store(Writer);
  // The sources object may be null and is written after the subs.
  Writer.Put(FACNDevs);
}

void TDmxBlock::Load(TSReader& Reader) {
  TVelanetObject::Load(Reader);
  TSobject* sources = Reader.Get();
  // An object of another class is freed before the throw, so it is not leaked.
  if (sources && !sources->InheritsFrom(TAcnDevs::StaticClass())) {
    FreeObj(sources);
    throw EStreamReadError("DMX sources of the wrong class");
  }
  // A null object also replaces, and frees, the sources object the block held.
  SetACNDevs(static_cast<TAcnDevs*>(sources));
}

}  // namespace vela
