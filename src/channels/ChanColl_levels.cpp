// TActiveColl: levels of the held channels, the joystick and the command
// message.
#include <algorithm>
#include <cstdlib>

#include "browser/InpEntry.h"
#include "channels/ChanColl.h"
#include "channels/SViews.h"
#include "platform/Rounding.h"

namespace vela {

// A function-local static gives one switch shared by all collections, created on first call.
bool& ChanLevelEditSwitch() {
  static bool enabled = false;
  return enabled;
}

uint8_t TActiveColl::GetLevel(uint16_t c) const {
  if (!IsValidChannel(c)) return 0;
  // Precedence: the level source wins over the Field buffer, which wins over the stored entry
  // level. An unheld channel with neither a source nor a buffer reads 0.
  if (FOnGetLevel) return FOnGetLevel(c);
  // c is at least 1 here, so c - 1 is inside the buffer whenever c <= size.
  if (FField.data()) return c <= FField.size() ? FField[c - 1] : 0;
  int index = 0;
  return ChSearch(c, index) ? FChanbuf[index].Level : 0;
}

void TActiveColl::SetLevel(uint16_t c, uint8_t level) {
  if (!IsValidChannel(c)) return;
  // The old level is read with the same precedence as GetLevel. Without a sink or a Field buffer
  // nothing is stored, and entry levels change only through Resetjoy or SetLevelAt.
  const uint8_t old = GetLevel(c);
  if (FOnSetLevel)
    FOnSetLevel(c, level);
  else if (FField.data() && c <= FField.size())
    FField[c - 1] = level;
  // The items-dirty call fires only when a channel crosses between zero and non-zero.
  if ((old == 0) != (level == 0)) SetFieldItemsDirty();
}

bool TActiveColl::LevelRequest(uint16_t, int32_t) { return false; }

namespace {
// The held channels, taken before levels are written (a level sink may
// change the selection).
std::vector<uint16_t> HeldChannels(const TChanColl& coll) {
  std::vector<uint16_t> held;
  held.reserve(static_cast<size_t>(coll.Count()));
  coll.ForEach([&held](const TChanEntry& e) { held.push_back(e.Channel); });
  return held;
}
}  // namespace

void TActiveColl::AtPercent(int32_t p) {
  // Example: 50 % becomes level 128. Values outside 0..100 are ignored.
  if (p < 0 || p > 100) return;
  SetAllLevels(PercentToLevel(p));
}

void TActiveColl::SetAllLevels(int32_t L) {
  if (fCount == 0 || L < 0 || L > 255) return;
  // A true from LevelRequest means the request was taken elsewhere. Then no level changes, no
  // broadcast is sent and the joystick is not reset.
  if (LevelRequest(LR_SetAll, L)) return;
  for (uint16_t c : HeldChannels(*this)) SetLevel(c, static_cast<uint8_t>(L));
  SetFieldContentDirty();
  // Resetjoy copies the new levels into the entries, so the next joystick move starts from them.
  Resetjoy();
}

void TActiveColl::ChangeLevelsBy(int32_t v, bool AsScale) {
  if (fCount == 0) return;
  if (LevelRequest(AsScale ? LR_ChangeByScale : LR_ChangeByStep, v)) return;
  for (uint16_t c : HeldChannels(*this)) {
    const int32_t L = GetLevel(c);
    int32_t level = 0;
    if (AsScale) {
      // Example: v = -50 turns level 200 into 200*50/100 = 100. v = 50 turns 200 into 300, which
      // is clamped to 255.
      level = std::clamp(RoundHalfEven(L * (v + 100) / 100.0), 0, 255);
    } else {
      // The step works in percent. Level 128 (50 %) with v = 10 gives 60 %, which is level 153.
      const int32_t percent = std::clamp(LevelToPercent(L) + v, 0, 100);
      level = PercentToLevel(percent);
    }
    SetLevel(c, static_cast<uint8_t>(level));
  }
  SetFieldContentDirty();
  Resetjoy();
}

void TActiveColl::ClearLevels() {
  if (LevelRequest(LR_ClearLevels, 0)) return;
  // Zero is written to every channel from 1 to MaxChan, not only to the held ones. After that the
  // selection is emptied and the change is notified.
  for (int c = 1; c <= fMaxChan; ++c) SetLevel(static_cast<uint16_t>(c), 0);
  AssignActiveChan(0);
  Deleteall();
  SetFieldContentDirty();
  SelChanged();
}

void TActiveColl::SetJoylevel(int32_t v) {
  if (fCount == 0) return;
  v = std::clamp(v, -255, 255);
  if (v == FJoylevel) return;
  // FJoylevel is stored even when LevelRequest takes the request, so the broadcast below reports
  // the new value.
  FJoylevel = v;
  if (!LevelRequest(LR_Joystick, v)) {
    // Each step moves the level the channel has now, so successive steps
    // build on each other.
    const int32_t a = std::abs(v) + 1;
    auto move = [&](uint16_t c) {
      const int32_t L = GetLevel(c);
      const int32_t level = v >= 1 ? L + ((255 - L) * a) / 256 : L - (L * a) / 256;
      SetLevel(c, static_cast<uint8_t>(level & 0xFF));
    };
    // A focused channel is moved alone, whether or not it is held.
    if (FocusedChannel != 0) {
      move(FocusedChannel);
    } else {
      for (uint16_t c : HeldChannels(*this)) move(c);
    }
    SetFieldContentDirty();
  }
  if (!FIsServerImage) Broadcast(VM_JoyLevel, FJoylevel);
}

void TActiveColl::Resetjoy() {
  // The current levels become the entry levels, which is the baseline the stored form and the next
  // level change start from.
  for (int i = 0; i < fCount; ++i) FChanbuf[i].Level = GetLevel(FChanbuf[i].Channel);
  FJoylevel = 0;
  if (!FIsServerImage) Broadcast(VM_JoyLevel, 0);
}

void TActiveColl::DispatchObject(TObjectMessage& Message) {
  inherited::DispatchObject(Message);
  if (Message.Msg != VM_ChanCommand || Message.Kind != VC_CommandKind) return;
  // Unknown or refused commands leave the message untouched for other receivers.
  if (!ExecChanCommand(Message.Command, Message.Value)) return;
  // Consumed: kind and command cleared, the collection named as the taker.
  Message.Kind = 0;
  Message.Command = 0;
  Message.Obj = this;
}

bool TActiveColl::ExecChanCommand(uint16_t Command, int32_t Value) {
  // Level commands need edit mode or the global switch. Selection commands run either way.
  const bool levelsAllowed = EditMode() || ChanLevelEditSwitch();
  switch (Command) {
    case 1046:
      if (!levelsAllowed) return false;
      // When the input entry reports ready, its number is first selected as a channel name, so the
      // nudge acts on that channel.
      if (InpEntryReady(false)) {
        const int32_t n = InpEntryTall(true);
        if (ValidChName(n)) SelectChannelName(n, true);
      }
      SetJoylevel(FJoylevel + Value);
      break;
    case 2001: SelectChannelName(Value, true); break;
    case 2002: AddChannelName(Value, true); break;
    case 2003: RemoveChannelName(Value, true); break;
    case 2004: Thru(Value, true); break;
    case 2005: All(); break;
    case 2006: Invert(); break;
    case 7202: SetJoylevel(Value); break;
    case 10002: Clear(); break;
    case 10211: {
      // Next channel: steps up past invalid names. Stepping beyond MaxChName selects name 0, which
      // empties the selection.
      int32_t n = ChanToNameId(FActiveChan) + 1;
      while (n <= MaxChName() && !ValidChName(n)) ++n;
      SelectChannelName(n <= MaxChName() ? n : 0, true);
      break;
    }
    case 10212: {
      int32_t n = ChanToNameId(FActiveChan) - 1;
      while (n >= 1 && !ValidChName(n)) --n;
      SelectChannelName(n >= 1 ? n : 0, true);
      break;
    }
    case 10213: Thru(Value, true, true); break;
    case 2007:
    case 2040:
    case 2041:
    case 3137:
    case 10218:
    case 3207:
    case 3208:
    case 15122:
    case 15126:
    case 15127:
      if (!levelsAllowed) return false;
      switch (Command) {
        case 2007: AtPercent(Value); break;
        case 2040: ChangeLevelsBy(-Value, false); break;
        case 2041: ChangeLevelsBy(Value, false); break;
        case 3137:
        case 10218: ClearLevels(); break;
        case 3207: AtPercent(100); break;
        case 3208: SetAllLevels(0); break;
        case 15122:
          // A value above 255 still counts as handled but changes nothing. Negative values are
          // rejected by SetAllLevels.
          if (Value <= 255) SetAllLevels(Value);
          break;
        case 15126: ChangeLevelsBy(Value, true); break;
        case 15127: ChangeLevelsBy(-Value, true); break;
      }
      break;
    default: return false;
  }
  // Only handled commands are remembered.
  LastCommand = Command;
  return true;
}

}  // namespace vela
