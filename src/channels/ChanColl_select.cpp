// TActiveColl: the active channel, the selection operations and the change
// notification.
#include <algorithm>

#include "channels/ChanColl.h"
#include "channels/SViews.h"

namespace vela {

VELA_CLASS_IMPL(TActiveColl, TChanColl)

TActiveColl::TActiveColl(uint16_t aMax) : TChanColl(aMax) {}

void TActiveColl::Broadcast(uint32_t Mess, int32_t P1, int32_t P2) {
  if (IsTemporary) return;
  // An empty hook sends nothing.
  if (const TChanBroadcast& hook = ChanBroadcastHook()) hook(Mess, this, P1, P2);
}

void TActiveColl::SelChanged() {
  if (IsTemporary) return;
  UpdateMoving();
  if (FOnSelChanged) FOnSelChanged(this);
  // A server image stops after the callback: its entry levels, joystick, CollDirty and status bit
  // stay as they are.
  if (FIsServerImage) return;
  Resetjoy();
  // Clearing CollDirty here means SetActiveChan's CollDirty branch only reports set changes that
  // have not been notified yet.
  CollDirty = false;
  SetStatusDataDirty(DT_1);
}

void TActiveColl::SetFieldContentDirty() { Broadcast(VM_LevelsChanged); }

void TActiveColl::AssignActiveChan(uint16_t Value) {
  FActiveChan = Value;
  FLastChan = Value;
  // Assigning the active channel also forgets the last group and preset.
  fLastGroup = 0;
  fLastPreset = 0;
}

void TActiveColl::ForceActiveChan(uint16_t Value) {
  AssignActiveChan(Value);
  SelChanged();
}

void TActiveColl::SetMaxChan(uint16_t Value) {
  TChanColl::SetMaxChan(Value);
  bool changed = false;
  // Each tracked channel above the new maximum is reset to 0. A notification follows if any was
  // reset or if the base SetMaxChan deleted entries and marked CollDirty.
  auto drop = [&](uint16_t& Channel) {
    if (Channel <= Value) return;
    Channel = 0;
    changed = true;
  };
  drop(FActiveChan);
  drop(FLastChan);
  drop(FocusedChannel);
  if (changed || CollDirty) SelChanged();
}

void TActiveColl::SetActiveChan(uint16_t Value) {
  // Both fields must match to skip the notification. For example, after RemoveChannelName set only
  // FLastChan, assigning the same active channel still notifies.
  if (Value != FActiveChan || Value != FLastChan) {
    FActiveChan = Value;
    FLastChan = Value;
    SelChanged();
  } else if (CollDirty) {
    SelChanged();
  }
  fLastGroup = 0;
  fLastPreset = 0;
}

uint16_t TActiveColl::ChanOfName(int32_t n, bool asName) {
  if (asName) return ValidChName(n) ? NameToChan(n) : 0;
  // Here a raw number only needs to fit 16 bits. The range against MaxChan is checked where the
  // channel is used.
  return n >= 0 && n <= 0xFFFF ? static_cast<uint16_t>(n) : 0;
}

void TActiveColl::Activate(bool Enable, uint16_t Achan, bool SetActive) {
  if (!IsValidChannel(Achan)) return;
  if (Enable) {
    // The entry takes the channel's current level. Insert ignores a channel that is already held.
    Insert(Achan, GetLevel(Achan));
    if (SetActive) SetActiveChan(Achan);
    return;
  }
  if (IsSelected(Achan)) Delete(Achan);
  if (!SetActive) return;
  // Deactivating the active channel clears it, which notifies. Otherwise the notification is sent
  // directly.
  if (Achan == FActiveChan)
    SetActiveChan(0);
  else
    SelChanged();
}

void TActiveColl::ToggleSelected(int32_t Achan, bool asName) {
  const uint16_t c = ChanOfName(Achan, asName);
  if (c == 0) return;
  // The active channel counts as selected even when not held, so toggling it removes it instead of
  // adding it.
  if (!IsSelected(c) && c != FActiveChan)
    AddChannelName(c, false);
  else
    RemoveChannelName(c, false);
}

void TActiveColl::AddChannelName(int32_t n, bool asName) {
  if (asName) {
    if (!ValidChName(n)) return;
  } else if (n <= 0 || n > 0xFFFF || ChanToNameId(static_cast<uint16_t>(n)) == 0) {
    return;
  }
  const uint16_t c = ChanOfName(n, asName);
  Activate(true, c, true);
  // Activate already made c active. This call notifies again only if CollDirty is still set, as it
  // stays after a server image's SelChanged.
  SetActiveChan(c);
}

void TActiveColl::RemoveChannelName(int32_t n, bool asName) {
  if (asName && !ValidChName(n)) return;
  const uint16_t c = ChanOfName(n, asName);
  // FLastChan is set before removal, so a following Thru starts from this now-unselected channel
  // and spreads that state.
  FLastChan = c;
  Activate(false, c, true);
  SelChanged();
}

void TActiveColl::SelectChannelName(int32_t n, bool asName) {
  if (asName && !ValidChName(n)) return;
  const uint16_t c = ChanOfName(n, asName);
  // The selection is emptied first. Name 0, or a channel outside 1..MaxChan, leaves it empty with
  // no active channel.
  Deleteall();
  if (n == 0 || !IsValidChannel(c)) {
    ForceActiveChan(0);
    return;
  }
  Activate(true, c, true);
  ForceActiveChan(c);
}

void TActiveColl::Thru(int32_t AchName, bool asName, bool IfValue) {
  // Without a last channel a range has no start.
  if (FLastChan == 0) return;
  // A raw number is turned into its name id, so the walk runs over names.
  const int32_t target = asName ? AchName : ChanToNameId(ChanOfName(AchName, false));
  if (!ValidChName(target) || !IsValidChannel(NameToChan(target))) return;
  const bool select = IsSelected(FLastChan);
  const int32_t from = ChanToNameId(FLastChan);
  auto apply = [&](int32_t name) {
    if (!ValidChName(name)) return;
    const uint16_t c = NameToChan(name);
    Activate(select && !(IfValue && GetLevel(c) == 0), c, false);
  };
  // Example: last channel 5 is selected and the target is 8, so names 6, 7 and 8 are selected.
  // Walking down covers from-1 to target. With IfValue the upward walk starts at the last channel
  // itself, and channels at level 0 are deselected.
  if (target <= from) {
    for (int32_t name = from - 1; name >= target; --name) apply(name);
  } else {
    for (int32_t name = IfValue ? from : from + 1; name <= target; ++name) apply(name);
  }
  SetActiveChan(NameToChan(target));
}

void TActiveColl::All(const uint8_t* Buf, int Size) {
  Deleteall();
  // With a buffer, only the first min(MaxChan, Size) channels are examined.
  const int last = Buf ? std::min<int>(fMaxChan, Size) : fMaxChan;
  for (int c = 1; c <= last; ++c) {
    const auto chan = static_cast<uint16_t>(c);
    if (Buf ? Buf[c - 1] != 0 : GetLevel(chan) != 0) Insert(chan, GetLevel(chan));
  }
  // The highest held channel becomes active, or 0 when nothing was selected.
  AssignActiveChan(HighestHeld());
  SelChanged();
}

void TActiveColl::Invert() {
  for (int c = 1; c <= fMaxChan; ++c) {
    const auto chan = static_cast<uint16_t>(c);
    if (IsSelected(chan)) {
      // Selected channels are dropped. An unselected channel is added only if its level is not 0.
      Delete(chan);
    } else if (const uint8_t level = GetLevel(chan); level != 0) {
      Insert(chan, level);
    }
  }
  AssignActiveChan(HighestHeld());
  SelChanged();
}

void TActiveColl::Clear() {
  Deleteall();
  SelChanged();
}

void TActiveColl::SetWordArray(bool CFirst, bool Delete, const uint16_t* Arr, int Num) {
  if (CFirst) Deleteall();
  // Activate skips 0 and out-of-range numbers, so such entries in Arr are ignored.
  for (int i = 0; Arr && i < Num; ++i) Activate(!Delete, Arr[i], false);
  uint16_t active = 0;
  // When adding, the last array element becomes active. Deleting leaves no active channel.
  if (!Delete && Arr && Num > 0 && IsValidChannel(Arr[Num - 1])) active = Arr[Num - 1];
  AssignActiveChan(active);
  SelChanged();
}

void TActiveColl::LoadChannels(const TChanColl& Chans, bool Add) {
  if (!Add) ClearLevels();
  // A level of 0 is written as 1, so each loaded channel reads non-zero. The selection itself is
  // not changed.
  Chans.ForEach([this](const TChanEntry& e) { SetLevel(e.Channel, e.Level != 0 ? e.Level : 1); });
  SetFieldContentDirty();
  SelChanged();
}

void TActiveColl::CopyContent(const TActiveColl& aColl, bool ClearFirst, bool Add, bool SetFocused) {
  if (ClearFirst) Deleteall();
  // Channels are taken in aColl's selection order. When Add is false they are removed instead, and
  // the method returns without a notification.
  for (int i = 0; i < aColl.Count(); ++i) Activate(Add, aColl.ChannelAtOrder(i), false);
  if (!Add) return;
  const uint16_t active = IsValidChannel(aColl.ActiveChan()) ? aColl.ActiveChan() : 0;
  if (SetFocused)
    ForceActiveChan(active);
  else
    FActiveChan = active;
}

void TActiveColl::ActivateFromField(TSobject*, bool Add, bool Balance, const uint8_t* Field, int FieldSize) {
  if (!Add) Deleteall();
  uint16_t last = 0;
  const int end = Field ? std::min<int>(FieldSize, fMaxChan) : 0;
  for (int c = 1; c <= end; ++c) {
    const auto chan = static_cast<uint16_t>(c);
    if (Field[c - 1] == 0) continue;
    const uint8_t level = GetLevel(chan);
    // Balance skips marked channels whose current level is 0.
    if (Balance && level == 0) continue;
    Insert(chan, level);
    last = chan;
  }
  // When adding and nothing was marked, the current active channel is kept.
  if (last != 0 || !Add) AssignActiveChan(last);
  SelChanged();
}

void TActiveColl::ActivateMeOnly(uint16_t Achan) {
  Deleteall();
  Insert(Achan, GetLevel(Achan));
  // Insert ignores an invalid channel, which then leaves no active channel.
  SetActiveChan(IsValidChannel(Achan) ? Achan : 0);
}

void TActiveColl::SetFocused() {
  if (!NoAnnounce) SelChanged();
  // NoAnnounce suppresses only the notification. A server image sends no focus broadcast.
  if (FIsServerImage) return;
  Broadcast(VM_CollFocused);
  AnnounceActiveField();
}

QString TActiveColl::SelInfo(bool) {
  if (FActiveChan == 0) return QString();
  // Example: three held channels, with channel 12 active at level 128, give "G 12 Level 50".
  const QChar letter = fCount > 1 ? u'G' : (fCount == 1 ? u'C' : u' ');
  return letter + QStringLiteral(" ") + ChanToName(FActiveChan) + QStringLiteral(" Level ") +
         TwoCharLevelText(GetLevel(FActiveChan));
}

}  // namespace vela
