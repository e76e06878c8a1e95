#pragma once
// Channel collections: which DMX channels are held, with a level byte each,
// in channel order and in the order they were added (TChanColl), and the
// selection of a channel view with its active channel, its level source and
// sink, the selection and level commands and the joystick (TActiveColl).
//
// The implementation is split by role: ChanColl.cpp (the set and its stream
// form), ChanColl_select.cpp (selection operations), ChanColl_levels.cpp
// (levels, joystick and the command message).
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "framework/RealTime.h"
#include "framework/SBits.h"

namespace vela {

// Number format of a level text.
enum TChanFormat : uint8_t { CHF_Dec = 0, CHF_Hex = 1, CHF_Pros = 2 };

// Level source and sink of a collection or view.
using TOnGetLevel = std::function<uint8_t(uint16_t Channel)>;
using TOnSetLevel = std::function<void(uint16_t Channel, uint8_t Level)>;
using TNotifyEvent = std::function<void(TSobject* Sender)>;

// A level as whole percent of 255, rounded (1 is 0 %, 128 is 50 %).
int32_t LevelToPercent(int32_t Level);
// A percentage as a level, rounded with halves to even (50 % is 128).
int32_t PercentToLevel(int32_t Percent);
// The two-character level text: "  " for 0, "[]" for a level under 0.5 %,
// " F" for full, otherwise the percentage right-aligned (" 5", "50").
QString TwoCharLevelText(uint8_t Level);

// One held channel of the sorted buffer.
struct TChanEntry {
  uint16_t Channel = 0;
  uint8_t Level = 0;
};

class TChanColl : public TRealTime {
  VELA_CLASS(TChanColl, TRealTime)

  explicit TChanColl(uint16_t aMax = 0);

  int32_t Count() const { return fCount; }
  uint16_t MaxChan() const { return fMaxChan; }
  // Resizes the buffers. Lowering it drops the held channels above the new
  // highest channel first, so that every held channel stays in range.
  virtual void SetMaxChan(uint16_t Value);
  const TSBits& ActiveArr() const { return fActiveArr; }
  const TOnGetLevel& OnGetLevel() const { return FOnGetLevel; }
  void SetOnGetLevel(TOnGetLevel Value) { FOnGetLevel = std::move(Value); }
  const TOnSetLevel& OnSetLevel() const { return FOnSetLevel; }
  void SetOnSetLevel(TOnSetLevel Value) { FOnSetLevel = std::move(Value); }
  bool SelectionOnly() const { return fSelectionOnly; }
  void SetSelectionOnly(bool Value) { fSelectionOnly = Value; }
  // The held channels in the order they were added (the first Count() count).
  const std::vector<uint16_t>& OrderBuf() const { return fOrderBuf; }
  uint16_t LastGroup() const { return fLastGroup; }
  uint16_t LastPreset() const { return fLastPreset; }
  void SetLastGroup(uint16_t Value) { fLastGroup = Value; }
  void SetLastPreset(uint16_t Value) { fLastPreset = Value; }

  // Halving search of the sorted buffer: true with the entry's index when
  // held, else false with the index where it would be inserted.
  bool ChSearch(uint16_t AChan, int& Index) const;
  // Nothing when AChan is 0, above MaxChan or held already.
  void Insert(uint16_t AChan, uint8_t ALevel);
  void Delete(uint16_t AChannel);
  void Deleteall();
  bool IsSelected(uint16_t c) const;
  bool IsValidChannel(uint16_t c) const { return c >= 1 && c <= fMaxChan; }
  // Channel or stored level of the sorted entry at Index; 0 outside the held entries.
  uint16_t ChannelAt(int Index) const;
  uint8_t LevelAt(int Index) const;
  // Replaces the stored level of a held channel.
  void SetLevelAt(int Index, uint8_t Level);
  // The index-th channel in selection order, 0 when index >= Count.
  uint16_t ChannelAtOrder(int index) const;
  int OrderIndexOf(uint16_t AChannel) const;
  void ForEach(const std::function<void(const TChanEntry&)>& Action) const;
  const TChanEntry* FirstThat(const std::function<bool(const TChanEntry&)>& Action) const;

  // (FK_Text, 0) is "<Count> Channels".
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  // After the real-time data: FocusedChannel, MaxChan, Count, Count entries
  // (channel 16 bits, level 8 bits), Count channels in selection order.
  void Storedata(TSWriter& Writer) override;
  void Loaddata(TSReader& Reader) override;

  bool CollDirty = false;
  // When not 0 the joystick acts on this channel only.
  uint16_t FocusedChannel = 0;

 protected:
  int32_t fCount = 0;
  uint16_t fMaxChan = 0;
  TSBits fActiveArr;
  TOnGetLevel FOnGetLevel;
  TOnSetLevel FOnSetLevel;
  std::vector<uint16_t> fOrderBuf;
  bool fSelectionOnly = false;
  std::vector<TChanEntry> FChanbuf;
  uint16_t fLastGroup = 0;
  uint16_t fLastPreset = 0;
};

// Requests a level operation offers to the LevelRequest hook first.
enum : uint16_t {
  LR_Joystick = 1,
  LR_SetAll = 6,
  LR_ChangeByStep = 7,
  LR_ChangeByScale = 8,
  LR_ClearLevels = 9,
};

class TActiveColl : public TChanColl {
  VELA_CLASS(TActiveColl, TChanColl)

  explicit TActiveColl(uint16_t aMax = 0);

  // ---- properties
  // The level buffer, channel c at index c - 1 (not owned); channels beyond
  // its size read 0 and are not written.
  std::span<uint8_t> Field() const { return FField; }
  void SetField(std::span<uint8_t> Value) { FField = Value; }
  int32_t Joylevel() const { return FJoylevel; }
  // Limited to -255..255; each step moves the held channels' current levels
  // proportionally, towards full (1 and above) or zero (0 and below).
  void SetJoylevel(int32_t v);
  bool IsServerImage() const { return FIsServerImage; }
  void SetIsServerImage(bool Value) { FIsServerImage = Value; }
  const TNotifyEvent& OnSelChanged() const { return FOnSelChanged; }
  void SetOnSelChanged(TNotifyEvent Value) { FOnSelChanged = std::move(Value); }
  uint16_t ActiveChan() const { return FActiveChan; }
  // When Value differs from the active or the last channel both take it and
  // the change is notified; otherwise only a pending set change is notified.
  void SetActiveChan(uint16_t Value);
  uint16_t LastChan() const { return FLastChan; }
  // Lowering it also lets go of an active, last or focused channel beyond
  // the new highest channel (a range selection then has no start).
  void SetMaxChan(uint16_t Value) override;

  // ---- levels
  // 0 outside 1..MaxChan; else from OnGetLevel, the Field buffer or the entry.
  uint8_t GetLevel(uint16_t c) const;
  // To OnSetLevel, else to the Field buffer; nothing outside 1..MaxChan.
  void SetLevel(uint16_t c, uint8_t level);

  // ---- selection (with asName, n is a name number)
  void Activate(bool Enable, uint16_t Achan, bool SetActiveChan);
  void ToggleSelected(int32_t Achan, bool asName);
  void AddChannelName(int32_t n, bool asName);
  void RemoveChannelName(int32_t n, bool asName);
  // Selects only that channel; 0 empties the selection.
  void SelectChannelName(int32_t n, bool asName);
  // Every channel from the last one to AchName takes the last one's state.
  void Thru(int32_t AchName, bool asName, bool IfValue = false);
  // Selects the channels with a non-zero byte in Buf (the first Size bytes),
  // or without Buf the channels whose level is not 0.
  void All(const uint8_t* Buf = nullptr, int Size = 0);
  void Invert();
  void Clear();
  void SetWordArray(bool CFirst, bool Delete, const uint16_t* Arr, int Num);
  void LoadChannels(const TChanColl& Chans, bool Add);
  void CopyContent(const TActiveColl& aColl, bool ClearFirst, bool Add, bool SetFocused);
  void ActivateFromField(TSobject* Sender, bool Add, bool Balance, const uint8_t* Field, int FieldSize);
  void ActivateMeOnly(uint16_t Achan);
  void SetFocused();
  // "C 12 Level 50": G (several), C (one) or a space, the active channel's
  // name and its two-character level text; empty without an active channel.
  virtual QString SelInfo(bool ChOnly);
  virtual QString FieldName() { return QString(); }
  virtual bool EditMode() { return true; }

  // ---- level operations (each asks LevelRequest first)
  void AtPercent(int32_t p);
  void SetAllLevels(int32_t L);
  // AsScale: every level times (v + 100) %; otherwise v percentage points.
  void ChangeLevelsBy(int32_t v, bool AsScale);
  void ClearLevels();
  // Takes the held channels' current levels as their entry levels and the
  // joystick back to 0.
  void Resetjoy();

  // ---- notifications
  // The change notification: OnSelChanged, and (unless a server image) the
  // joystick reset and the status-data bit DT_1 for the status subscribers.
  // The collection broadcasts no selection news itself: OnSelChanged is where
  // a host announces it.
  virtual void SelChanged();
  virtual void UpdateMoving() {}
  // Broadcasts VM_LevelsChanged.
  virtual void SetFieldContentDirty();
  virtual void SetFieldItemsDirty() {}
  virtual void AnnounceActiveField() {}

  // ---- channel names (a descendant may number channels differently)
  virtual bool ValidChName(int32_t n) { return n >= 0 && n <= fMaxChan; }
  virtual uint16_t NameToChan(int32_t n) { return static_cast<uint16_t>(n); }
  virtual int32_t MaxChName() { return fMaxChan; }
  virtual QString ChanToName(uint16_t c) { return QString::number(c); }
  virtual int32_t ChanToNameId(uint16_t c) { return c; }

  // ---- the command message (VM_ChanCommand of kind VC_CommandKind)
  void DispatchObject(TObjectMessage& Message) override;
  // Runs one command; false for numbers it does not know and for level
  // commands while editing is off.
  bool ExecChanCommand(uint16_t Command, int32_t Value);

  // The hook every level operation asks first; true takes the request and
  // skips the local change. The base takes none.
  virtual bool LevelRequest(uint16_t Request, int32_t Value);

  // Sends a notification through the channel broadcast hook (nothing while
  // temporary or without a hook).
  void Broadcast(uint32_t Mess, int32_t P1 = 0, int32_t P2 = 0);

  uint16_t LastCommand = 0;
  bool LastGroupWasMinus = false;
  // Suppresses every notification (set before the collection is freed).
  bool IsTemporary = false;
  // Suppresses the focus announcement.
  bool NoAnnounce = false;
  TSobject* FListening = nullptr;

 protected:
  // Active and last channel := Value without a notification.
  void AssignActiveChan(uint16_t Value);
  // Active channel := Value, always notified.
  void ForceActiveChan(uint16_t Value);
  // The channel a name or number stands for; 0 for an invalid name.
  uint16_t ChanOfName(int32_t n, bool asName);
  uint16_t HighestHeld() const { return fCount > 0 ? FChanbuf[fCount - 1].Channel : 0; }

  std::span<uint8_t> FField;
  uint16_t FLastChan = 0;
  int32_t FJoylevel = 0;
  bool FIsServerImage = false;
  TNotifyEvent FOnSelChanged;
  uint16_t FActiveChan = 0;
};

// Whether level commands run in collections whose EditMode answers false
// (off unless a host switches it on).
bool& ChanLevelEditSwitch();

}  // namespace vela
