/*
 * Manages the DMX blocks held as an area's subs and the process-wide list of live areas. Blocks
 * are made, adopted (given the area's flags, change event and position name) and freed at the end
 * through SetNumblocks, AddInblock1 and BlockForAddress. Flat buffers and network-addressed
 * buffers are spread over the blocks in sub order. Every area registers itself in the list from
 * its constructor to its destructor; CheckRemoteNames1 and FindToNetBlock scan that list to link
 * each reference of a from-network area to the block of the same name in a to-network area. After
 * loading or resizing, names are linked again.
 */
#include "dmx/DmxArea.h"

#include <algorithm>

#include "dmx/Connection.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "framework/sstreams.h"

namespace vela {

namespace {
// Function-local static, so the list exists before the first area is constructed, whatever the
// order of static initialisation.
std::vector<TDmxArea*>& Areas() {
  static std::vector<TDmxArea*> list;
  return list;
}

// Runs Action on every reference of every block of Area.
template <class F>
void ForEachRef(const TDmxArea& Area, F Action) {
  // Null blocks and blocks without a sources object are skipped, so Action only sees real
  // references.
  for (int i = 0; i < Area.Numblocks(); ++i) {
    TDmxBlock* block = Area.Block(i);
    TAcnDevs* sources = block ? block->ACNDevs() : nullptr;
    if (!sources) continue;
    for (int k = 0; k < sources->Count(); ++k)
      if (TDeviceRef* ref = sources->Ref(k)) Action(*ref);
  }
}
}  // namespace

// Read-only view of the registry; areas add and remove themselves, so pointers here stay valid
// only while those areas live.
const std::vector<TDmxArea*>& DmxAreas() { return Areas(); }

// Shifts the blocks' state up by one so that 0 can mean "no area" in the adapter's state image
// table.
int DmxAreaIconState(const TDmxArea* Area) { return Area ? Area->BlocksState() + 1 : 0; }

VELA_CLASS_IMPL(TDmxArea, TVelaObject)

TDmxArea::TDmxArea() {
  // Every area is entered in the registry at construction, so FindToNetBlock can reach it before
  // it is named or filled.
  CreateStdSubs();
  Areas().push_back(this);
}

// The area leaves the registry before it is destroyed, so the name scans never meet a dead
// pointer.
TDmxArea::~TDmxArea() { std::erase(Areas(), this); }

// The connection forgets the area first, so it no longer reaches it as its in or out area while
// the base teardown runs.
void TDmxArea::BeforeDestruction() {
  TConnection::ReleaseArea(this);
  TVelaObject::BeforeDestruction();
}

// The state is set before SetNumblocks so that, in an area from the network, each new block
// already gets a sources object.
TDmxArea* TDmxArea::Create1(TVelaObject* Owner, TDmxAreaState State, int Count) {
  auto* area = SNew<TDmxArea>();
  area->SetSOwner(Owner);
  area->fAreaState = State;
  area->SetNumblocks(Count);
  return area;
}

// ---------------------------------------------------------------------------
// Blocks

TDmxBlock* TDmxArea::Block(int Index) const {
  // A sub that is not a DMX block reads as null, so callers need only one null check.
  TVelaObject* sub = Sub(Index);
  return sub && sub->InheritsFrom(TDmxBlock::StaticClass()) ? static_cast<TDmxBlock*>(sub) : nullptr;
}

// Index is the position the block takes, counted from 0.
void TDmxArea::Adopt(TDmxBlock* Block, int Index) {
  // Quiet while it is not in the tree yet: no view knows the block.
  Block->SetStatusFlags(Block->StatusFlags() + VS_Creating);
  // The block takes the area's current output flags here; later changes reach it through
  // SetIsOutput and SetOutputRestricted.
  Block->SetOutputRestricted(FOutputRestricted);
  Block->SetBlockIsOutput(FIsOutput);
  // The source universe is one-based: the block at position 2 gets universe 3.
  Block->SetSourceUniverse(static_cast<uint16_t>(Index + 1));
  // Copies the area's change event as it is now; SetOnBlockChanged hands later ones to every
  // block.
  Block->OnChanged = FOnChanged;
  NameBlock(Block, Index);
  // Takes the creating flag away again, so from here on the block's changes notify as usual.
  Block->SetStatusFlags(Block->StatusFlags() - VS_Creating);
}

void TDmxArea::NameBlock(TDmxBlock* Block, int Index) {
  // The owner's name is read at each call, so NameBlocksAfterOwner gives names that follow a
  // rename.
  const QString prefix = SOwner() ? SOwner()->Name() + QStringLiteral(".DmxBlock.") : QStringLiteral("DmxBlock.");
  Block->SetName(prefix + QString::number(Index + 1));
  if (TAcnDevs* sources = Block->ACNDevs()) sources->SetName(Block->Name() + QStringLiteral(" DMX Sources"));
}

// Goes over every position again, so every block name follows the owner's current name and the
// block's current index.
void TDmxArea::NameBlocksAfterOwner() {
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* block = Block(i)) NameBlock(block, i);
}

// A block that is already a sub of this area is returned as it is, neither adopted again nor
// appended twice.
TDmxBlock* TDmxArea::AddInblock1(TDmxBlock* Block) {
  if (Block && SIndexof(Block) >= 0) return Block;
  if (!Block) {
    Block = SNew<TDmxBlock>();
    // Only areas from the network give new blocks a sources object, as SetNumblocks does.
    if (fAreaState.Has(St_DmxFromVelaNet)) Block->EnsureACNDevs();
  }
  // Numblocks() before the insert is the index the block takes at the end.
  Adopt(Block, Numblocks());
  SInsert(Block, false);
  // Unlike SetNumblocks, a single append marks the area as changed for the views.
  SetDataChanged(FK_Undefined, 0, true);
  return Block;
}

// Negative counts act as zero, which frees every block.
void TDmxArea::SetNumblocks(int Count) {
  Count = std::max(Count, 0);
  while (Numblocks() < Count) {
    // The hook may return null, or a block this area already holds; either way a plain block is
    // made so that the count still grows by one.
    TDmxBlock* block = OnCreateBlock ? OnCreateBlock(this) : nullptr;
    if (block && SIndexof(block) >= 0) block = nullptr;
    if (!block) {
      block = SNew<TDmxBlock>();
      if (fAreaState.Has(St_DmxFromVelaNet)) block->EnsureACNDevs();
    }
    Adopt(block, Numblocks());
    SInsert(block, false);
  }
  while (Numblocks() > Count) SFree(Numblocks() - 1, true);
  // New or removed blocks change which names can be found, so the references are linked again.
  CheckRemoteNames1();
}

// Taken starts false and is set only where a block was newly addressed and enabled.
TDmxBlock* TDmxArea::BlockForAddress(uint16_t NetGroup, uint16_t NetUniverse, bool Grow, bool* Taken) {
  if (Taken) *Taken = false;
  // Matches on both parts of the address; the enabled flag is checked apart from this.
  const auto addressed = [&](const TDmxBlock* Block) {
    return Block->NetGroup() == NetGroup && Block->NetUniverse() == NetUniverse;
  };
  // An enabled block already on the address is returned without any change, and Taken stays false.
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* block = Block(i); block && block->Enabled() && addressed(block)) return block;
  // The setters may refuse (through OnNetUniverseChanged or OnEnabledChanged), so the result is
  // checked after the writes instead of being assumed.
  const auto take = [&](TDmxBlock* Block) {
    const uint16_t oldGroup = Block->NetGroup();
    const uint16_t oldUniverse = Block->NetUniverse();
    Block->SetNetGroup(NetGroup);
    Block->SetNetUniverse(NetUniverse);
    Block->SetEnabled(true);
    if (Block->Enabled() && addressed(Block)) return true;
    // On refusal the block is switched off and its old address written back, so a failed try
    // leaves it as it was found.
    Block->SetEnabled(false);
    Block->SetNetGroup(oldGroup);
    Block->SetNetUniverse(oldUniverse);
    return false;
  };
  // First pass: disabled blocks already on the address. Second pass: the other disabled blocks.
  // Enabled blocks are never taken over.
  for (const bool wantAddressed : {true, false}) {
    for (int i = 0; i < Numblocks(); ++i) {
      TDmxBlock* block = Block(i);
      if (!block || block->Enabled() || addressed(block) != wantAddressed) continue;
      if (take(block)) {
        if (Taken) *Taken = true;
        return block;
      }
    }
  }
  // Without Grow a full area answers null rather than growing.
  if (!Grow) return nullptr;
  // The new block may come from OnCreateBlock; it still has to accept the address through take.
  SetNumblocks(Numblocks() + 1);
  TDmxBlock* block = Block(Numblocks() - 1);
  if (!block || !take(block)) return nullptr;
  if (Taken) *Taken = true;
  return block;
}

// Adds each block's BlockSize, so blocks set smaller than a full universe count only their own
// size.
int TDmxArea::TotalChans() const {
  int total = 0;
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i)) total += b->BlockSize();
  return total;
}

// An index out of range reads as disabled.
bool TDmxArea::BlockEnabled(int Index) const {
  TDmxBlock* b = Block(Index);
  return b && b->Enabled();
}

void TDmxArea::SetBlockEnabled(int Index, bool Value) {
  if (TDmxBlock* b = Block(Index)) b->SetEnabled(Value);
}

// Only enabled blocks count; a disabled block left on the universe does not make it used.
bool TDmxArea::IsNetUniverseUsed(uint16_t Universe) const {
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i); b && b->Enabled() && b->NetUniverse() == Universe) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Levels across the blocks

uint8_t TDmxArea::GetFlatLevel(int Channel) const {
  // Channels are one-based, and channel 0 or below reads 0. Channel kDmxChannels + 1 goes to block
  // 1, index 0: each block covers kDmxChannels channels, whatever its BlockSize.
  if (Channel < 1) return 0;
  TDmxBlock* b = Block((Channel - 1) / kDmxChannels);
  return b ? b->GetLevel((Channel - 1) % kDmxChannels) : 0;
}

void TDmxArea::SetFlatLevel(int Channel, uint8_t Level) {
  // Channels below 1, and channels past the last block, are ignored.
  if (Channel < 1) return;
  if (TDmxBlock* b = Block((Channel - 1) / kDmxChannels)) b->SetLevel((Channel - 1) % kDmxChannels, Level);
}

// Each CopyFromBuf moves index past that block's share. The loop ends when the buffer is used up,
// so later blocks keep their levels.
void TDmxArea::CopyFromFlatbuffer(int Start, std::span<const uint8_t> Buffer) {
  int index = Start;
  for (int i = 0; i < Numblocks() && index < static_cast<int>(Buffer.size()); ++i)
    if (TDmxBlock* b = Block(i)) b->CopyFromBuf(Buffer, index);
}

// WriteToBuf1 advances index. Once the buffer end is reached, the remaining blocks are not
// visited.
void TDmxArea::CopyToFlatbuffer(int Start, std::span<uint8_t> Buffer) const {
  int index = Start;
  for (int i = 0; i < Numblocks() && index < static_cast<int>(Buffer.size()); ++i)
    if (TDmxBlock* b = Block(i)) b->WriteToBuf1(Buffer, index);
}

// Example: StartChannel 10 and 20 bytes cover channels 10 to 29. A block with NetUniverse 20 and
// size 5 covers 20 to 24, so it takes 5 bytes from buffer offset 10 into its offset 0. The 64-bit
// sums cannot overflow.
void TDmxArea::DataToNetBlocks(int StartChannel, std::span<const uint8_t> Buffer) {
  if (Buffer.empty()) return;
  const int64_t first = StartChannel;
  const int64_t last = first + static_cast<int64_t>(Buffer.size()) - 1;
  for (int i = 0; i < Numblocks(); ++i) {
    TDmxBlock* b = Block(i);
    // Disabled and empty blocks take nothing; the others may overlap and take the same bytes.
    if (!b || !b->Enabled() || b->BlockSize() == 0) continue;
    const int64_t blockFirst = b->NetUniverse();
    const int64_t blockLast = blockFirst + b->BlockSize() - 1;
    const int64_t from = std::max(first, blockFirst);
    const int64_t to = std::min(last, blockLast);
    if (from > to) continue;
    b->CopyOffsFromBuf(Buffer.subspan(static_cast<size_t>(from - first), static_cast<size_t>(to - from + 1)),
                       static_cast<int>(from - blockFirst), true);
  }
}

// With unequal counts, the extra blocks of either side are left alone.
void TDmxArea::ReadBlocks(const TDmxArea& Other) {
  const int count = std::max(Numblocks(), Other.Numblocks());
  for (int i = 0; i < count; ++i) {
    TDmxBlock* mine = Block(i);
    TDmxBlock* theirs = Other.Block(i);
    if (mine && theirs) mine->CopyFromBlock(*theirs);
  }
}

// ---------------------------------------------------------------------------
// State

TDmxActivestate TDmxArea::BlocksState() const {
  // Starts from all-off, so an area without blocks reads as all-off.
  TDmxActivestate state = DMX_AllOff;
  // The enum values are ordered, so max finds the highest state; the scan stops once DmxUpdated is
  // reached, as nothing ranks higher.
  for (int i = 0; i < Numblocks() && state < DmxUpdated; ++i)
    if (TDmxBlock* b = Block(i)) state = std::max(state, b->ActiveState());
  return state;
}

void TDmxArea::SetBlocksState(TDmxActivestate Value) {
  for (int i = 0; i < Numblocks(); ++i) {
    TDmxBlock* b = Block(i);
    if (!b) continue;
    b->SetActiveState(Value);
    // Below active the levels are cleared, which fires the block's change event only when some
    // level was not zero.
    if (Value < Dmx_Active) b->ClearLevels();
  }
}

// Not skipped when unchanged, so a call also re-applies the flag to every block.
void TDmxArea::SetIsOutput(bool Value) {
  FIsOutput = Value;
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i)) b->SetBlockIsOutput(Value);
}

void TDmxArea::SetOutputRestricted(bool Value) {
  FOutputRestricted = Value;
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i)) b->SetOutputRestricted(Value);
}

void TDmxArea::SetBlind(bool Value) {
  // An unchanged value is skipped, so blocks keep their blind buffers.
  if (Value == FBlind) return;
  FBlind = Value;
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i)) b->SetUseBlind(Value);
}

void TDmxArea::SetAcceptBlind(bool Value) {
  if (Value == FAcceptBlind) return;
  FAcceptBlind = Value;
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i)) b->SetAcceptBlind(Value);
}

void TDmxArea::SetOnBlockChanged(std::function<void(TDmxBlock*)> Value) {
  // The event is stored for blocks adopted later and copied to each existing block.
  FOnChanged = std::move(Value);
  for (int i = 0; i < Numblocks(); ++i)
    if (TDmxBlock* b = Block(i)) b->OnChanged = FOnChanged;
}

// ---------------------------------------------------------------------------
// Linking references by name

TDmxBlock* TDmxArea::FindToNetBlock(const QString& Node, const QString& Name) {
  // Areas are searched in creation order and only those sending to the network; the first block
  // with the name wins.
  for (TDmxArea* area : Areas()) {
    if (!area->fAreaState.Has(St_DmxToVelaNet) || area->GetServerName() != Node) continue;
    for (int i = 0; i < area->Numblocks(); ++i)
      if (TDmxBlock* b = area->Block(i); b && b->Name() == Name) return b;
  }
  return nullptr;
}

void TDmxArea::CheckRemoteNames1() {
  // In a to-network area, every reference of every from-network area that names this server is
  // pointed at this area's block of that name. References with no match stay as they are.
  if (fAreaState.Has(St_DmxToVelaNet)) {
    const QString server = GetServerName();
    for (TDmxArea* from : Areas()) {
      if (!from->fAreaState.Has(St_DmxFromVelaNet)) continue;
      ForEachRef(*from, [&](TDeviceRef& ref) {
        if (ref.Node() != server) return;
        for (int i = 0; i < Numblocks(); ++i)
          if (TDmxBlock* b = Block(i); b && b->Name() == ref.RefName()) return ref.Link(b);
      });
    }
  }
  // An area may carry both states; then it also links its own references outward.
  if (fAreaState.Has(St_DmxFromVelaNet)) {
    ForEachRef(*this, [](TDeviceRef& ref) {
      if (TDmxBlock* b = FindToNetBlock(ref.Node(), ref.RefName())) ref.Link(b);
    });
  }
}

// ---------------------------------------------------------------------------
// Stream form: the blind flags right after the type, the state and output
// flags after the name.

QString TDmxArea::GetNodetext() {
  // A name set by the user wins over the direction text.
  if (NameAssigned()) return Name();
  return AreaState().Has(St_DmxFromVelaNet) ? QStringLiteral("DMX Output") : QStringLiteral("DMX Input");
}

// Written after the base data: state bits, then out-block count, then the two output flags.
// Loaddata reads in the same order.
void TDmxArea::Storedata(TSWriter& Writer) {
  TVelaObject::Storedata(Writer);
  Writer.WriteByte(fAreaState.ToBits());
  Writer.WriteInteger(FNumOutblocks);
  Writer.WriteBool(FIsOutput);
  Writer.WriteBool(FOutputRestricted);
}

void TDmxArea::Loaddata(TSReader& Reader) {
  TVelaObject::Loaddata(Reader);
  fAreaState = TDmxAreaState::FromBits(Reader.ReadByte());
  // The stored count is read only to keep the stream position; the block count comes from the
  // loaded subs.
  Reader.ReadInteger();
  FIsOutput = Reader.ReadBool();
  FOutputRestricted = Reader.ReadBool();
}

void TDmxArea::Store(TSWriter& Writer) {
  // The blind flags go before the base form, so Load must read them first, before the subs.
  Writer.WriteBool(FBlind);
  Writer.WriteBool(FAcceptBlind);
  TVelaObject::Store(Writer);
}

void TDmxArea::Load(TSReader& Reader) {
  FBlind = Reader.ReadBool();
  FAcceptBlind = Reader.ReadBool();
  TVelaObject::Load(Reader);
  // Everything here takes its subs for blocks.
  for (int i = 0; i < Subcount(); ++i)
    if (!Block(i)) throw EStreamReadError("DMX area holding an object that is not a block");
}

void TDmxArea::AfterSubsLoaded() {
  TVelaObject::AfterSubsLoaded();
  // Loaded blocks get the area's blind flags and change event, which are not stored with them.
  for (int i = 0; i < Numblocks(); ++i) {
    if (TDmxBlock* b = Block(i)) {
      b->SetUseBlind(FBlind);
      b->SetAcceptBlind(FAcceptBlind);
      b->OnChanged = FOnChanged;
    }
  }
  // The blocks have their names now, so the references are linked to them and from them.
  CheckRemoteNames1();
}

}  // namespace vela
