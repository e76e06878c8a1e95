// TChanColl: the set of held channels, its buffers and its stream form.
#include "channels/ChanColl.h"

#include <algorithm>

#include "framework/sstreams.h"
#include "platform/Rounding.h"

namespace vela {

int32_t LevelToPercent(int32_t Level) { return RoundHalfEven(Level * 100.0 / 255.0); }
// Example: 50 % gives 50*255/100 = 127.5, which rounds half to even to 128. In the other
// direction, level 128 gives 50.196 %, which rounds to 50.
int32_t PercentToLevel(int32_t Percent) { return RoundHalfEven(Percent * 255.0 / 100.0); }

QString TwoCharLevelText(uint8_t Level) {
  // A zero level is shown blank. Level 1 is 0.39 %, which rounds to 0, so it shows "[]" and is not
  // mistaken for off.
  if (Level == 0) return QStringLiteral("  ");
  const int32_t p = LevelToPercent(Level);
  if (p == 0) return QStringLiteral("[]");
  // Levels 254 (99.6 %) and 255 both round to 100 and show " F".
  if (p == 100) return QStringLiteral(" F");
  return QString::number(p).rightJustified(2, u' ');
}

VELA_CLASS_IMPL(TChanColl, TRealTime)

TChanColl::TChanColl(uint16_t aMax) { SetMaxChan(aMax); }

void TChanColl::SetMaxChan(uint16_t Value) {
  if (Value == fMaxChan) return;
  while (fCount > 0 && FChanbuf[fCount - 1].Channel > Value) Delete(FChanbuf[fCount - 1].Channel);
  // Both buffers hold MaxChan slots, because at most MaxChan distinct channels can be held.
  FChanbuf.resize(Value);
  fOrderBuf.resize(Value);
  fMaxChan = Value;
  fActiveArr.SetSize(Value);
}

bool TChanColl::ChSearch(uint16_t AChan, int& Index) const {
  int lo = 0;
  int hi = fCount - 1;
  while (lo <= hi) {
    // Example: entries 3, 7, 9 and AChan 8. First mid is 1 (7 < 8), so lo becomes 2. Next mid is 2
    // (9 > 8), so hi becomes 1. The loop ends with Index 2, the slot just before 9.
    const int mid = (lo + hi) / 2;
    const uint16_t c = FChanbuf[mid].Channel;
    if (c == AChan) {
      Index = mid;
      return true;
    }
    if (c < AChan)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  Index = lo;
  return false;
}

void TChanColl::Insert(uint16_t AChan, uint8_t ALevel) {
  // Channels are 1-based: channel c uses bit c - 1, so 0 cannot be held.
  if (AChan == 0 || AChan > fMaxChan) return;
  int index = 0;
  if (ChSearch(AChan, index)) return;
  CollDirty = true;
  // Shifts entries index..fCount-1 up by one slot. There is always a free slot, because the
  // channel is new and lies in 1..MaxChan, which keeps fCount below MaxChan.
  std::move_backward(FChanbuf.begin() + index, FChanbuf.begin() + fCount, FChanbuf.begin() + fCount + 1);
  FChanbuf[index] = TChanEntry{AChan, ALevel};
  fActiveArr.SetBit(AChan - 1, true);
  // The order buffer only appends. It therefore records the order of adding, independent of the
  // sorted buffer.
  fOrderBuf[fCount] = AChan;
  ++fCount;
}

void TChanColl::Delete(uint16_t AChannel) {
  int index = 0;
  if (!ChSearch(AChannel, index)) return;
  CollDirty = true;
  std::move(FChanbuf.begin() + index + 1, FChanbuf.begin() + fCount, FChanbuf.begin() + index);
  fActiveArr.SetBit(AChannel - 1, false);
  const auto orderEnd = fOrderBuf.begin() + fCount;
  const auto pos = std::find(fOrderBuf.begin(), orderEnd, AChannel);
  // Closes the gap, so the first fCount - 1 slots still list the held channels in the order they
  // were added.
  if (pos != orderEnd) std::move(pos + 1, orderEnd, pos);
  --fCount;
}

void TChanColl::Deleteall() {
  fLastGroup = 0;
  fLastPreset = 0;
  // The collection is dirty only if something was held. Only the count is reset, because slots at
  // and beyond fCount are never read.
  CollDirty = fCount > 0;
  fCount = 0;
  fActiveArr.Clear();
}

bool TChanColl::IsSelected(uint16_t c) const { return c != 0 && c <= fMaxChan && fActiveArr.Bit(c - 1); }

uint16_t TChanColl::ChannelAt(int Index) const { return Index >= 0 && Index < fCount ? FChanbuf[Index].Channel : 0; }

uint8_t TChanColl::LevelAt(int Index) const { return Index >= 0 && Index < fCount ? FChanbuf[Index].Level : 0; }

void TChanColl::SetLevelAt(int Index, uint8_t Level) {
  if (Index >= 0 && Index < fCount) FChanbuf[Index].Level = Level;
}

uint16_t TChanColl::ChannelAtOrder(int index) const { return index >= 0 && index < fCount ? fOrderBuf[index] : 0; }

int TChanColl::OrderIndexOf(uint16_t AChannel) const {
  for (int i = 0; i < fCount; ++i)
    if (fOrderBuf[i] == AChannel) return i;
  return -1;
}

void TChanColl::ForEach(const std::function<void(const TChanEntry&)>& Action) const {
  for (int i = 0; i < fCount; ++i) Action(FChanbuf[i]);
}

const TChanEntry* TChanColl::FirstThat(const std::function<bool(const TChanEntry&)>& Action) const {
  for (int i = 0; i < fCount; ++i)
    if (Action(FChanbuf[i])) return &FChanbuf[i];
  return nullptr;
}

QString TChanColl::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Text && AFid == 0) return QString::number(fCount) + QStringLiteral(" Channels");
  return inherited::FF(AFkind, AFid, Param1, Param2);
}

void TChanColl::Storedata(TSWriter& Writer) {
  inherited::Storedata(Writer);
  Writer.WriteWord(FocusedChannel);
  Writer.WriteWord(fMaxChan);
  Writer.WriteInteger(fCount);
  for (int i = 0; i < fCount; ++i) {
    Writer.WriteWord(FChanbuf[i].Channel);
    Writer.WriteByte(FChanbuf[i].Level);
  }
  for (int i = 0; i < fCount; ++i) Writer.WriteWord(fOrderBuf[i]);
}

void TChanColl::Loaddata(TSReader& Reader) {
  inherited::Loaddata(Reader);
  FocusedChannel = Reader.ReadWord();
  const uint16_t maxChan = Reader.ReadWord();
  const int32_t count = Reader.ReadInteger();
  // The buffers hold MaxChan entries; a larger count cannot be ours.
  if (count < 0 || count > maxChan) throw EStreamReadError("channel count above the highest channel");
  // fCount stays 0 until all entries are read and checked, so a throw while reading entries leaves
  // an empty collection.
  fCount = 0;
  fActiveArr.SetSize(0);
  FChanbuf.assign(maxChan, TChanEntry{});
  fOrderBuf.assign(maxChan, 0);
  fMaxChan = maxChan;
  fActiveArr.SetSize(maxChan);
  uint16_t previous = 0;
  for (int i = 0; i < count; ++i) {
    TChanEntry e;
    e.Channel = Reader.ReadWord();
    e.Level = Reader.ReadByte();
    // Strictly rising channels keep the buffer sorted for ChSearch and rule out duplicates. For
    // example, 3, 5, 5 fails on the second 5.
    if (e.Channel <= previous || e.Channel > maxChan) throw EStreamReadError("channel entries out of order or range");
    previous = e.Channel;
    FChanbuf[i] = e;
    fActiveArr.SetBit(e.Channel - 1, true);
  }
  fCount = count;
  for (int i = 0; i < count; ++i) fOrderBuf[i] = Reader.ReadWord();
  // The selection order must name exactly the held channels.
  std::vector<uint16_t> order(fOrderBuf.begin(), fOrderBuf.begin() + count);
  // Sorting a copy and comparing it with the sorted entries checks that the order is a permutation
  // of the held channels. Order 7, 2, 4 over entries 2, 4, 7 passes; 2, 2, 7 does not.
  std::sort(order.begin(), order.end());
  for (int i = 0; i < count; ++i)
    if (order[i] != FChanbuf[i].Channel) throw EStreamReadError("selection order does not match the channels");
}

}  // namespace vela
