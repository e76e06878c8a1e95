// Field access of TVelaObject: lookup, reading, formatting, writing,
// increments, parameter definitions, selection lists and capability queries.
#include <QDate>
#include <QLocale>
#include <cmath>
#include <cstring>

#include "framework/FieldValues.h"
#include "framework/FrameworkHooks.h"
#include "framework/TreeLock.h"
#include "framework/velaobject.h"

namespace vela {

// Gives typed access to an object's fields, keyed by a field kind and a numeric id.
// GetFieldPointer is the single lookup: readers turn the raw pointer it returns into numbers,
// times, objects or display text, and they fall back to computed values or defaults when no
// storage is found. A write first passes validation in DoSetField, then goes either to
// Sendtoserver or to SetFieldValue. SetFieldValue stores the value, keeps a sorted owner
// collection in order, and flags the change. Increments build the next value from the current one
// and write it as an increment. The remaining helpers build column definitions and choice lists
// and answer capability requests. DefaultPropertyFrameClass returns a reference to a
// function-local pointer that starts null; RQ_DefaultDoubleEditor compares ParamEditorClass
// against it.
const void*& DefaultPropertyFrameClass() {
  static const void* cls = nullptr;
  return cls;
}

// ---------------------------------------------------------------------------
// Lookup and reading

bool TVelaObject::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  // Text field 0 is the object's name, which is stored directly in fName.
  if (FieldKind == FK_Text && FieldId == 0) {
    Ptr = &fName;
    return true;
  }
  // Special 1104 has no storage of its own and is delegated up the owner chain; the root reports
  // false with a null pointer.
  if (FieldKind == FK_Special && FieldId == 1104) {
    if (fOwner) return fOwner->GetFieldPointer(FieldKind, FieldId, Ptr);
    Ptr = nullptr;
    return false;
  }
  // Ids of 65535 and above address the object itself, smaller ids the sub at that index; true is
  // returned even if Sub yields null, so callers must check Ptr.
  if (FieldKind == FK_Subobject) {
    Ptr = FieldId >= 65535 ? static_cast<void*>(this) : static_cast<void*>(Sub(static_cast<int>(FieldId)));
    return true;
  }
  return false;
}

void* TVelaObject::DirectFieldPointer(TSFieldKind aFieldKind, uint32_t aFieldid) {
  void* ptr = nullptr;
  return GetFieldPointer(aFieldKind, aFieldid, ptr) ? ptr : nullptr;
}

uint16_t TVelaObject::WordId() { return static_cast<uint16_t>(FN(FK_Word, 0)); }

void TVelaObject::SetWordId(uint16_t value) { SetFieldValue(FK_Word, 0, &value, false); }

int32_t TVelaObject::FN(TSFieldKind AFkind, uint32_t AFid, int, int) {
  // Integer 0 is the position within the owner, computed rather than stored.
  if (AFkind == FK_Integer && AFid == 0) return OwnerIndex();
  if (AFkind == FK_FieldImage) return -1;
  void* ptr = nullptr;
  // A missing field and a null pointer both read as 0, so 0 alone does not show whether the field
  // exists.
  if (!GetFieldPointer(AFkind, AFid, ptr) || !ptr) return 0;
  return FieldNumber(AFkind, ptr);
}

double TVelaObject::FNtime(uint32_t AFid, int, int) {
  void* ptr = nullptr;
  // The slot is read as a double; an absent field yields 0.0.
  if (!GetFieldPointer(FK_TimeDate, AFid, ptr) || !ptr) return 0.0;
  return *static_cast<const double*>(ptr);
}

double TVelaObject::FNDate(uint32_t AFid, int, int) {
  void* ptr = nullptr;
  if (!GetFieldPointer(FK_Date, AFid, ptr) || !ptr) return 0.0;
  return *static_cast<const double*>(ptr);
}

TVelaObject* TVelaObject::FNObject(TSFieldKind AFkind, uint32_t AFid, int, int) {
  // Only graphic fields hold an object pointer, which is dereferenced from the slot.
  if (AFkind != FK_Graphic) return nullptr;
  void* ptr = nullptr;
  if (!GetFieldPointer(AFkind, AFid, ptr) || !ptr) return nullptr;
  return *static_cast<TVelaObject* const*>(ptr);
}

QString TVelaObject::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  // Shown one-based: OwnerIndex 0 displays as "1".
  if (AFkind == FK_Integer && AFid == 0) return QString::number(OwnerIndex() + 1);
  if (AFkind == FK_Integer && AFid == 1001) return QString::number(RQ(RQ_NumRefs, this, Param1, Param2));
  // Special ids are computed texts. 1102 climbs to the root, which gives an empty string. 1106
  // with Param1 3 gives the type name, " 3, " and the name.
  if (AFkind == FK_Special) {
    switch (AFid) {
      case 1101:
      case 1107: return GetNodetext();
      case 1102: return fOwner ? fOwner->FF(FK_Special, 1102, Param1, Param2) : QString();
      case 1105: return ObjTypeHumanName(Objtype());
      case 1106: return ObjTypeHumanName(Objtype()) + ' ' + QString::number(Param1) + QStringLiteral(", ") + GetName();
      default: break;
    }
  }
  void* ptr = nullptr;
  if (GetFieldPointer(AFkind, AFid, ptr) && ptr) {
    switch (AFkind) {
      case FK_Text:
        // An empty name falls back to the node text.
        if (AFid == 0) return fName.isEmpty() ? GetNodetext() : fName;
        return FormatFieldValue(ptr, AFkind, Param1);
      case FK_WordKind:
      case FK_ByteKind:
      case FK_IntegerKind: {
        // Enumerated kinds are formatted by FC with index -1 and the stored number; the base FC
        // returns empty, so text comes from subclasses.
        int32_t value = FieldNumber(AFkind, ptr);
        return FC(AFkind, AFid, -1, value);
      }
      case FK_UniqueId: {
        const auto* id = static_cast<const TUniqueId*>(ptr);
        // A resolved reference shows the target's 1106 text with the stored ObjectId. A nonzero
        // class that does not resolve shows the type name and number. Class 0 shows nothing.
        if (TVelaObject* ref = GetObjByUniqueId(*id); ref && id->ClassId != 0)
          return ref->FF(FK_Special, 1106, id->ObjectId);
        if (id->ClassId != 0) return ObjTypeHumanName(id->ClassId) + ' ' + QString::number(id->ObjectId);
        return QString();
      }
      default: return FormatFieldValue(ptr, AFkind, Param1);
    }
  }
  switch (AFkind) {
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_ShortInt: return QString::number(FN(AFkind, AFid, Param1, Param2));
    default: return QStringLiteral("??");
  }
}

QString TVelaObject::FFProps(const TLParam& Props, const TParamsOpt*) {
  // BitOffset becomes Param1, and only the low 16 bits of Param2 are passed.
  return FF(Props.DisplayFk, Props.DisplayId, Props.BitOffset, static_cast<int>(Props.Param2 & 0xFFFF));
}

// The base has no choices, so GetSelectionList stops at its first step.
QString TVelaObject::FC(TSFieldKind, uint32_t, int, int32_t&) { return QString(); }

QString TVelaObject::SFName(TSFieldKind AFkind, uint32_t AFid) {
  if (AFkind == FK_Text && AFid == 0) return QStringLiteral("Name");
  if (AFkind == FK_Word && AFid == 0) return QStringLiteral("ID");
  return QString();
}

TVelaObject* TVelaObject::RefByFieldId(TSFieldKind aFk, uint32_t aFid, int) {
  // Non-reference kinds refer to the object itself; callers treat that as "no separate target".
  if (aFk != FK_UniqueId) return this;
  void* ptr = nullptr;
  if (!GetFieldPointer(aFk, aFid, ptr) || !ptr) return nullptr;
  const auto* id = static_cast<const TUniqueId*>(ptr);
  return id->ClassId == 0 ? nullptr : GetObjByUniqueId(*id);
}

int TVelaObject::ImageIndexByFieldId(TSFieldKind aFk, uint32_t aFid, int Param) {
  TVelaObject* self = MySelf();
  TVelaObject* ref = self ? self->RefByFieldId(aFk, aFid, Param) : nullptr;
  // An image index comes only from a reference to a different object; otherwise the result is -1.
  return (ref && ref != self) ? ref->GetImageindex(false) : -1;
}

bool TVelaObject::PaintImage(QPainter* Canvas, const QRect& Bounds, TSFieldKind AFkind, uint32_t AFid, int Index,
                             const void*) {
  TVelaObject* ref = RefByFieldId(AFkind, AFid, Index);
  // A referenced object paints its own graphic 0 instead of this field.
  if (ref && ref != this) return ref->PaintImage(Canvas, Bounds, FK_Graphic, 0, 0, nullptr);
  if (AFkind == FK_Graphic && AFid == 0) {
    // Graphic 0 is painted only when the Picture hook is installed.
    auto& hook = FrameworkHooks().Picture;
    return hook ? hook(this, Canvas, Bounds) : false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Writing

bool TVelaObject::DoSetField(bool Validate, TSFieldKind aFieldKind, uint32_t aFieldId, const void* Data, int, int) {
  // ValidateField takes kind and id by reference, so any rewrite it makes carries into the server
  // call and the local apply.
  if (Validate && (!EditingEnabled() || !ValidateField(false, aFieldKind, aFieldId, Data))) return false;
  // If the server takes the change, the local write is skipped; the result is true either way once
  // validation passes.
  if (!Sendtoserver(4107, this, static_cast<int>(aFieldId), Data)) ApplyFieldValue(aFieldKind, aFieldId, Data);
  return true;
}

bool TVelaObject::DoSetField(bool Validate, TSFieldKind aFieldKind, uint32_t aFieldId) {
  const uint8_t zeros[kMaxFieldData] = {};
  return DoSetField(Validate, aFieldKind, aFieldId, zeros);
}

bool TVelaObject::ToggleBool(bool Validate, uint32_t aFieldid) {
  // Stores the negation: a stored 0 becomes true, anything else false.
  const bool value = FN(FK_Bool, aFieldid) == 0;
  return DoSetField(Validate, FK_Bool, aFieldid, &value);
}

bool TVelaObject::ToggleBit(bool Validate, TSFieldKind FieldKind, uint32_t aFieldid, int aBit) {
  // Bits are numbered from 1, so aBit 3 flips mask 0x4; values outside 1..32 change nothing.
  if (aBit < 1 || aBit > 32) return false;
  const uint32_t value = static_cast<uint32_t>(FN(FieldKind, aFieldid)) ^ (1u << (aBit - 1));
  uint8_t data[kMaxFieldData] = {};
  // Packs the number into the kind's storage layout before the usual write path.
  PutFieldNumber(FieldKind, data, value);
  return DoSetField(Validate, FieldKind, aFieldid, data);
}

void TVelaObject::ApplyFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data) {
  SetFieldValue(FieldKind, FieldId, Data, false);
}

void TVelaObject::SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) {
  void* ptr = nullptr;
  // When nothing is found, the code still falls through to notify and flag the field below.
  const bool found = GetFieldPointer(FieldKind, FieldId, ptr) && ptr && Data;
  if (found) {
    if (FieldKind == FK_Text) {
      const auto& text = *static_cast<const QString*>(Data);
      // Field 0 goes through SetName and returns without SetFieldChanged here.
      if (FieldId == 0) return SetName(text);
      auto& stored = *static_cast<QString*>(ptr);
      // Writing the same text returns early, so no change is flagged.
      if (stored == text) return;
      stored = text;
    } else if (FieldKind == FK_Word || FieldKind == FK_WordKind) {
      uint16_t value = 0;
      std::memcpy(&value, Data, 2);
      auto* stored = static_cast<uint16_t*>(ptr);
      if (*stored == value) return;
      // Repositioning is needed only for word 0 under a sorted owner collection, and only if that
      // collection's key is this very slot.
      auto* sorted = (FieldId == 0 && fOwner && fOwner->fSubs && fOwner->fSubs->Sorted())
                         ? static_cast<TSortedCollection*>(fOwner->fSubs)
                         : nullptr;
      if (sorted && sorted->KeyOf(this) == ptr) {
        {
          // The key is written between Delete and Insert, so removal finds the object under its
          // old key and insertion places it by the new one.
          TTreeLock lock;
          sorted->Delete(this);
          *stored = value;
          sorted->Insert(this);
          // Without duplicates an equal key would drop the object from its
          // owner; it stays, in front of its equal.
          if (sorted->ScanIndexOf(this) < 0) sorted->AtInsert(sorted->IndexOfKey(ptr), this);
        }
        // Sort and sub-change flags are set after the lock scope ends.
        AddDataFlags({S_SortDirty}, true);
        SetSubsChanged(true, false, false);
      } else {
        *stored = value;
      }
    } else if (!StoreFieldValue(FieldKind, Data, ptr)) {
      return;
    }
  }
  // Increments also send SOM_DataInc for MySelf before the change flag is set.
  if (AsIncrement) Notify(SOM_DataInc, MySelf(), FieldKind, static_cast<int32_t>(FieldId));
  SetFieldChanged(FieldKind, FieldId, false);
}

bool TVelaObject::ValidateField(bool ISINC, TSFieldKind& aFieldKind, uint32_t& aFieldId, const void* AVALUE) {
  // Increments skip every check here.
  if (ISINC) return true;
  // When the owner demands unique word ids, a sibling of the same Objtype holding the value blocks
  // the write: with siblings at 1 and 2, setting 2 fails. Subs of other types may share it.
  if (aFieldKind == FK_Word && aFieldId == 0 && fOwner && fOwner->RQ(RQ_UniqueSubsWordId, this) != 0 && AVALUE) {
    uint16_t value = 0;
    std::memcpy(&value, AVALUE, 2);
    for (int i = 0; i < fOwner->Subcount(); ++i) {
      TVelaObject* s = fOwner->Sub(i);
      if (s && s != this && s->Objtype() == Objtype() && s->WordId() == value) return false;
    }
  }
  // A byte or word that is the key of a sorted owner collection without duplicates cannot be
  // written with validation. Unvalidated writes still reach SetFieldValue, which reorders.
  if ((aFieldKind == FK_Byte || aFieldKind == FK_Word) && fOwner && fOwner->fSubs && fOwner->fSubs->Sorted()) {
    auto* sorted = static_cast<TSortedCollection*>(fOwner->fSubs);
    if (!sorted->Duplicates && sorted->KeyOf(this) == DirectFieldPointer(aFieldKind, aFieldId) &&
        sorted->KeyOf(this) != nullptr)
      return false;
  }
  return true;
}

bool TVelaObject::CanIncField(TSFieldKind FieldKind, uint32_t, int) {
  // Only these kinds can be incremented; text, enumerated kinds and references cannot.
  switch (FieldKind) {
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_TimeDate:
    case FK_Single:
    case FK_Pros1000:
    case FK_ProsWord:
    case FK_ShortInt: return true;
    default: return false;
  }
}

bool TVelaObject::DoIncField(bool DoValidate, TSFieldKind aFieldKind, uint32_t aFieldId, int, int IncY) {
  // A zero step is refused up front, so nothing is notified.
  if (IncY == 0) return false;
  if (DoValidate && !ValidateField(true, aFieldKind, aFieldId, nullptr)) return false;
  // A server-accepted increment reports success without the local editing or kind checks.
  if (Sendtoserver(4108, this, static_cast<int>(aFieldId), &IncY)) return true;
  if (!EditingEnabled() || !CanIncField(aFieldKind, aFieldId, IncY)) return false;
  void* ptr = nullptr;
  const bool found = GetFieldPointer(aFieldKind, aFieldId, ptr) && ptr;
  uint8_t current[kMaxFieldData] = {};
  // Copies FieldStorageSize bytes of the stored value as the starting point.
  if (found) std::memcpy(current, ptr, FieldStorageSize(aFieldKind));
  // Byte, word and long word start from FN so that computed fields increment too.
  if (aFieldKind == FK_Word || aFieldKind == FK_LongWord || aFieldKind == FK_Byte)
    PutFieldNumber(aFieldKind, current, static_cast<uint32_t>(FN(aFieldKind, aFieldId)));
  else if (!found)
    return false;
  uint8_t next[kMaxFieldData] = {};
  // IncrementFieldValue fills next; on failure the field stays untouched.
  if (!IncrementFieldValue(aFieldKind, current, IncY, next)) return false;
  SetFieldValue(aFieldKind, aFieldId, next, true);
  return true;
}

void TVelaObject::_SetField(bool, int, const void*) {}

// ---------------------------------------------------------------------------
// Definitions

uint16_t TVelaObject::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  // The base definition has a single name column, and the returned count is 1.
  Arr.clear();
  SetArrData(Arr, 0, FK_Text, 0, QStringLiteral("Name"), 120, {}, {}, {}, nullptr);
  return 1;
}

void TVelaObject::SetArrData(TLParamDef& Arr, int Index, TSFieldKind aFK, uint32_t aID, const QString& aHead,
                             int aSizeX, TLpEditModes aLPEditMode, TStBits aDStat, TDtBits aDDStat,
                             TVelaObject* aPart) {
  if (Index < 0) return;
  // Grows the array so Index may skip ahead; rows in the gap are default-constructed.
  if (Index >= static_cast<int>(Arr.size())) Arr.resize(Index + 1);
  TLParam& p = Arr[Index];
  // Resets the row, so settings from an earlier definition do not linger.
  p = TLParam{};
  p.FK = p.DisplayFk = aFK;
  p.ID = p.DisplayId = aID;
  p.Head = p.FullHeader = aHead;
  // The first column gets 16 extra: a width of 120 becomes 136.
  p.SizeX = aSizeX + (Index == 0 ? 16 : 0);
  p.LPEditMode = aLPEditMode;
  p.DStat = aDStat;
  p.DDStat = aDDStat;
  p.Part = aPart ? aPart : this;
  // Text columns align left and all others center.
  p.Alignment = aFK == FK_Text ? taLeftJustify : taCenter;
}

void TVelaObject::AddArrData(TLParamDef& Arr, int& Index, TSFieldKind aFK, uint32_t aID, const QString& aHead,
                             int aSizeX, TLpEditModes aLPEditMode, TStBits aDStat, TDtBits aDDStat,
                             TVelaObject* aPart) {
  // Index is incremented first: after DefaultPDef's row 0, a caller holding 0 adds row 1.
  ++Index;
  SetArrData(Arr, Index, aFK, aID, aHead, aSizeX, aLPEditMode, aDStat, aDDStat, aPart);
}

void TVelaObject::AddPDef(int&, TLParamDef&, TParamsOpt&) {}

// ---------------------------------------------------------------------------
// Lists and comparison

TSelectionList TVelaObject::GetSelectionList(TSFieldKind AFkind, uint32_t AFid, TParamsOpt& Opt, int, int) {
  // Integer 1002 lists the subs by their word id.
  if (AFkind == FK_Integer && AFid == 1002) return SubList(FK_Word, 0, false, false, false, false);
  TSelectionList list;
  // A choice list that never ends is cut off rather than looping forever.
  for (int i = 0; i < 65536; ++i) {
    int32_t value = 0;
    const QString text = FC(AFkind, AFid, i, value);
    // FC fills value for index i; the first empty text ends the list.
    if (text.isEmpty()) break;
    list.push_back({text, value});
  }
  InitParamsOpt(Opt);
  return list;
}

TSelectionList TVelaObject::SubList(TSFieldKind aFieldKind, uint32_t aFieldId, bool DisplayId, bool AddEmpty,
                                    bool IncId, bool SubAsObj) {
  TSelectionList list;
  // An optional "----" entry with value 0 comes first.
  if (AddEmpty) list.push_back({QStringLiteral("----"), 0});
  for (int i = 0; i < Subcount(); ++i) {
    TVelaObject* s = Sub(i);
    if (!s) continue;
    QString text = s->FF(FK_Text, 0);
    if (DisplayId) text = s->FF(aFieldKind, aFieldId) + ' ' + text;
    // The value is the sub's pointer or its field number, plus 1 with IncId: word id 4 becomes 5.
    const intptr_t value = SubAsObj ? reinterpret_cast<intptr_t>(s) : s->FN(aFieldKind, aFieldId) + (IncId ? 1 : 0);
    list.push_back({text, value});
  }
  return list;
}

TSelectionList TVelaObject::CreateSubList(int RefKind, uint32_t RefId, bool IdAsIndex, TSFieldKind aFieldKind,
                                          uint32_t aFieldId, bool DisplayId, bool AddEmpty, bool IncId) {
  TVelaObject* ref = GetRefId(RefKind, RefId, IdAsIndex);
  // An unresolved reference gives an empty list.
  return ref ? ref->SubList(aFieldKind, aFieldId, DisplayId, AddEmpty, IncId, false) : TSelectionList{};
}

int TVelaObject::SortCompare(TVelaObject* S, TSFieldKind AFkind, uint32_t AFid) {
  // A null partner compares equal.
  if (!S) return 0;
  switch (AFkind) {
    // Text is compared without regard to case.
    case FK_Text: return FF(FK_Text, AFid).compare(S->FF(FK_Text, AFid), Qt::CaseInsensitive);
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_ShortInt: {
      // Numbers come from FN, so computed fields sort too; the result is -1, 0 or 1.
      const int64_t a = FN(AFkind, AFid);
      const int64_t b = S->FN(AFkind, AFid);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case FK_TimeDate:
    // Both kinds go through FNtime, which looks the id up as an FK_TimeDate field.
    case FK_Date: {
      const double a = FNtime(AFid);
      const double b = S->FNtime(AFid);
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    default: return 0;
  }
}

int32_t TVelaObject::RQ(TRQ ARQ, TVelaObject*, int Param1, int) {
  switch (ARQ) {
    // Deletion is denied whenever editing is disabled.
    case RQ_DeleteDenied: return EditingEnabled() ? 0 : 1;
    case RQ_FirstSubId: return 1;
    case RQ_DefaultDoubleEditor: {
      const void* cls = ParamEditorClass();
      // A custom editor class that differs from the default frame class answers 1.
      if (cls && cls != DefaultPropertyFrameClass()) return 1;
      // Depth is carried in Param1: the object asks its first sub at 1, which asks its own first
      // sub at 2; at depth 2 only that sub's editor class counts.
      if (Param1 > 1 || Subcount() <= 0) return 0;
      TVelaObject* first = Sub(0);
      return (first && first->RQ(RQ_DefaultDoubleEditor, nullptr, Param1 + 1, 0) > 0) ? 1 : 0;
    }
    default: return 0;
  }
}

const void* TVelaObject::ParamEditorClass() {
  // The object defers to MySelf only when MySelf is a different object; otherwise it has no editor
  // class.
  TVelaObject* self = MySelf();
  return (self && self != this) ? self->ParamEditorClass() : nullptr;
}

QObject* TVelaObject::ParamEditor(QObject* AOwner, const void* aClassType) {
  // A null class produces no editor.
  if (!aClassType) return nullptr;
  auto& hook = FrameworkHooks().CreateParamEditor;
  return hook ? hook(aClassType, AOwner) : nullptr;
}

QObject* TVelaObject::DoEditorWindow(QObject* Caller) {
  auto& hook = FrameworkHooks().ObjectWindow;
  if (!hook) return nullptr;
  // Mode 2 is requested when a double editor applies, otherwise 0.
  return hook(this, Caller, RQ(RQ_DefaultDoubleEditor) >= 1 ? 2 : 0);
}

}  // namespace vela
