/*
 * Global entry functions that act on the application's current input box. The box is found through
 * a stored pointer to the variable that holds it, and each call looks it up again, so later
 * changes to that variable take effect at once. Each reader forwards to the box's own converter
 * and can mark the entry used, which mirrors to all boxes. InputEntryToField picks a converter by
 * field kind and writes the result into raw memory.
 */
#include "browser/InpEntry.h"

#include <cstring>

#include "browser/InpBox.h"

namespace vela {

namespace {
// A null variable and a variable holding null both mean there is no current box.
TInpBox** gCurrentVar = nullptr;

template <class T>
void Put(void* Data, T value) {
  // memcpy writes the bytes of T, so Data needs no particular alignment.
  std::memcpy(Data, &value, sizeof(T));
}

// Tenths from a text such as "12.5": integer value × 10 + the digit after the first ".", in 16 bits.
uint16_t Tenths(const QString& Text) {
  // Same arithmetic as TInpBox::Preset10 but on any text and without marking anything used; "12.5"
  // gives 125.
  const QString s = Text.trimmed();
  uint32_t value = static_cast<uint32_t>(EntryIntValue(s)) * 10u;
  const int dot = s.indexOf('.');
  if (dot >= 0 && dot + 1 < s.size()) value += static_cast<uint32_t>(EntryIntValue(QString(s[dot + 1])));
  return static_cast<uint16_t>(value);
}
}  // namespace

TInpBox** CurrentInputBoxVar() { return gCurrentVar; }
void SetCurrentInputBoxVar(TInpBox** Var) { gCurrentVar = Var; }
TInpBox* CurrentInputBox() { return gCurrentVar ? *gCurrentVar : nullptr; }

void InpBoxKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  if (TInpBox* box = CurrentInputBox()) box->BoxKeyDown(Key, Shift);
}

void InpBoxKeyPress(QChar& Key) {
  if (TInpBox* box = CurrentInputBox()) box->BoxKeyPress(Key);
  // Decimal marks and digits are consumed even without a box, so they never reach other handlers.
  if (Key == ',' || Key == '.' || (Key >= '0' && Key <= '9')) Key = QChar();
}

bool InpEntryReady(bool SetUsed) {
  TInpBox* box = CurrentInputBox();
  if (!box || !box->IsInpReady()) return false;
  if (SetUsed) box->SetInpUsed();
  return true;
}

void InpEntrySetText(const QString& Text, bool SetNotUsed) {
  if (TInpBox* box = CurrentInputBox()) box->SetInpStr(Text, SetNotUsed);
}

bool InpEntryUsable(Qt::KeyboardModifiers Shift) {
  TInpBox* box = CurrentInputBox();
  if (!box) return false;
  return box->IsInpReady() || (!box->IsInpEmpty() && (Shift & Qt::AltModifier));
}

void InpEntryUsed() {
  if (TInpBox* box = CurrentInputBox()) box->SetInpUsed();
}

int32_t InpEntryTall(bool SetUsed) {
  TInpBox* box = CurrentInputBox();
  return box ? box->InpTall(SetUsed) : 0;
}

uint16_t InpEntryPreset10(bool SetUsed, bool OnlyUnused) {
  TInpBox* box = CurrentInputBox();
  // With OnlyUnused an already used entry gives 0 and is not marked again.
  if (!box || (OnlyUnused && box->IsInpUsed())) return 0;
  return box->Preset10(SetUsed);
}

QString InpEntryText(bool SetUsed) {
  TInpBox* box = CurrentInputBox();
  if (!box) return QString();
  // The text is copied before SetInpUsed so the caller gets the entry as it was.
  const QString text = box->Text();
  if (SetUsed) box->SetInpUsed();
  return text;
}

uint32_t InpEntryDMX(bool SetUsed) {
  TInpBox* box = CurrentInputBox();
  return box ? box->InpDMX(SetUsed) : 0;
}

uint16_t InpEntryTime(bool SetUsed) {
  TInpBox* box = CurrentInputBox();
  return box ? box->InpTime(SetUsed) : 0;
}

// Tenths become a fraction of a day. 900 tenths gives 0 h, 1 min, 30 s, 0 ms, which is 90000 /
// 86400000 ≈ 0.00104.
double InpEntryTimeValue(bool SetUsed) {
  const uint32_t t = InpEntryTime(SetUsed);
  const uint32_t hours = t / 36000;
  const uint32_t minutes = t / 600 % 60;
  const uint32_t seconds = t / 10 % 60;
  const uint32_t ms = t % 10 * 100;
  return (((hours * 60.0 + minutes) * 60.0 + seconds) * 1000.0 + ms) / 86400000.0;
}

bool InputEntryToField(int FieldKind, void* Data, bool SetUsed) {
  if (!Data) return false;
  // The modulo makes kinds 128 apart convert alike.
  switch (static_cast<TSFieldKind>(FieldKind % 128)) {
    case FK_Byte:
    case FK_ByteKind:
    // The 8-bit kinds keep only the low byte, so an entry of 300 stores 44.
    case FK_ShortInt: Put(Data, static_cast<uint8_t>(InpEntryTall(SetUsed))); return true;
    case FK_Word:
    case FK_WordKind:
    case FK_SmallInt: Put(Data, static_cast<uint16_t>(InpEntryTall(SetUsed))); return true;
    case FK_Integer:
    case FK_IntegerKind: Put(Data, InpEntryTall(SetUsed)); return true;
    case FK_TimeDate: Put(Data, InpEntryTimeValue(SetUsed)); return true;
    // 864000 is the number of tenths of a second in a day, so tenths are stored as a double
    // fraction of a day.
    case FK_Pros1000: Put(Data, Tenths(InpEntryText(SetUsed)) / 864000.0); return true;
    case FK_ProsWord: Put(Data, Tenths(InpEntryText(SetUsed))); return true;
    default: return false;
  }
}

}  // namespace vela
