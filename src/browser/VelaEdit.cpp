/*
 * TsaEdit shows one field of one bound object, or a raw storage location, in a line edit and
 * writes what the operator types back. ShowValue reads the value and records it as fInitialText.
 * WriteValue writes only text that differs from that baseline: it converts the text with
 * ConvertEditText, hands the result to WriteData, and calls ShowValue again on any refusal.
 * Dispatch's object messages and the up-down callbacks refresh the text, while a right-drag or the
 * wheel goes through the binding's Increment. TVelaEdit sets fLegacy, so the raw location and the
 * DMX form are ignored and writes go only through DoSetField.
 */
#include "browser/VelaEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>

#include "browser/MessageBoxes.h"
#include "browser/UpDown.h"
#include "framework/FieldValues.h"
#include "framework/SConstants.h"
#include "framework/velaobject.h"

namespace vela {

namespace {

// Only these kinds take the up-down, DMX and ZeroAsOne display paths in ShowValue; every other
// kind is shown through FF.
bool IsIntegerKind(TSFieldKind k) {
  return k == FK_Byte || k == FK_Word || k == FK_SmallInt || k == FK_Integer || k == FK_LongWord;
}

// Raises a control's updating counter for a scope.
struct TUpdating {
  // While ShowValue runs, fUpdating is above zero, so a ShowUpDownPosition call made during that
  // time returns at once and leaves the text to ShowValue.
  explicit TUpdating(int& c) : count(c) { ++count; }
  ~TUpdating() { --count; }
  int& count;
};

}  // namespace

// One function-local hook is shared by every edit; it may be replaced or emptied, and WriteValue
// skips an empty one.
std::function<void()>& TsaEdit::RangeErrorHook() {
  static std::function<void()> hook = [] { ErrorBox(QStringLiteral("Number is out of range!")); };
  return hook;
}

std::function<void()>& TsaEdit::TimeErrorHook() {
  static std::function<void()> hook = [] { QApplication::beep(); };
  return hook;
}

TsaEdit::TsaEdit(QWidget* Parent) : QLineEdit(Parent) {
  // The right button drags increments; the line edit's own menu would get
  // in the way.
  setContextMenuPolicy(Qt::PreventContextMenu);
}

TsaEdit::~TsaEdit() {
  EndTrap();
  fBinding.Release();
}

void TsaEdit::SetMyObject(TVelaObject* Obj) {
  if (!fBinding.Bind(Obj)) return;
  ShowValue();
  if (OnDataChanged) OnDataChanged(this);
}

void TsaEdit::SetFieldPointer(void* Ptr) {
  fFieldPointer = Ptr;
  ShowValue();
}

void TsaEdit::SetFieldId(uint32_t Id) {
  fFieldId = Id;
  ShowValue();
}

void TsaEdit::SetFieldKind(TSFieldKind Kind) {
  fFieldKind = Kind;
  ShowValue();
}

void TsaEdit::SetMyLabel(QWidget* Label) {
  fLabel = Label;
  if (fLabel) fLabel->setVisible(isVisibleTo(parentWidget()) || !parentWidget());
}

void TsaEdit::ShowValue() {
  TUpdating updating(fUpdating);
  QString text;
  TVelaObject* obj = MyObject();
  // A raw location wins over the object, except in the legacy edit, which always reads the object.
  if (fFieldPointer && !fLegacy) {
    text = FormatFieldValue(fFieldPointer, fFieldKind);
  } else if (obj) {
    if (!IsIntegerKind(fFieldKind)) {
      text = obj->FF(fFieldKind, fFieldId, 0, 0);
    } else if (fUpDown) {
      // The up-down holds the value; the edit shows its position.
      const int64_t value = static_cast<int64_t>(obj->FN(fFieldKind, fFieldId, 0, 0)) + (fOptions.ZeroAsOne ? 1 : 0);
      fUpDown->SetPosition(static_cast<int>(value));
      text = QString::number(fUpDown->Position());
    } else if (fOptions.DmxStyle && !fLegacy)
      text = DmxAddressText(obj->FN(fFieldKind, fFieldId, 0, 0));
    else if (fOptions.ZeroAsOne)
      text = QString::number(static_cast<int64_t>(obj->FN(fFieldKind, fFieldId, 0, 0)) + 1);
    else
      text = obj->FF(fFieldKind, fFieldId, 0, 0);
  } else if (fUpDown) {
    text = QString::number(fUpDown->Position());
  }
  setText(text);
  // This is the baseline WriteValue compares against, so a freshly shown value is never written
  // back unchanged.
  fInitialText = text;
  // Selecting everything lets typing replace the value; a disabled edit instead jumps to the start
  // below.
  if (isEnabled() && (obj || fFieldPointer)) selectAll();
  // A read-only field too narrow for its text shows how it begins.
  if (!isEnabled()) setCursorPosition(0);
}

TUpDown* TsaEdit::UpDown() const { return fUpDown; }

void TsaEdit::AttachUpDown(TUpDown* UpDown) { fUpDown = UpDown; }

void TsaEdit::ShowUpDownPosition() {
  if (!fUpDown || fUpdating > 0) return;
  const QString text = QString::number(fUpDown->Position());
  setText(text);
  fInitialText = text;
}

void TsaEdit::UpDownMoved() {
  if (!fUpDown) return;
  setText(QString::number(fUpDown->Position()));
  WriteValue();
}

bool TsaEdit::WriteValue() {
  const QString current = text();
  // With no object and no usable raw location (the legacy edit's location does not count), there
  // is nothing to write to.
  if (current == fInitialText || (!MyObject() && !(fFieldPointer && !fLegacy))) return false;
  TEditValue value;
  // The edit's options are copied so that the conversion also knows whether this is the legacy
  // edit.
  TEditConversionOptions options = fOptions;
  options.Legacy = fLegacy;
  TEditConversion result = TEditConversion::Rejected;
  try {
    result = ConvertEditText(fFieldKind, current, options, value);
  } catch (const TConversionError&) {
    // An unreadable DMX address or time: the entry is refused and the
    // object's value comes back, rather than an error escaping the event.
    ShowValue();
    return false;
  }
  switch (result) {
    case TEditConversion::Converted: break;
    case TEditConversion::RangeError:
      if (RangeErrorHook()) RangeErrorHook()();
      ShowValue();
      return false;
    case TEditConversion::TimeError:
      if (TimeErrorHook()) TimeErrorHook()();
      ShowValue();
      return false;
    case TEditConversion::Rejected:
    case TEditConversion::NotWritten:
      // The edit must not go on showing a value the object does not hold.
      ShowValue();
      return false;
  }
  // The baseline moves before the write; if WriteData refuses, ShowValue resets both text and
  // baseline from the target.
  fInitialText = current;
  if (!WriteData(value)) {
    ShowValue();
    return false;
  }
  return true;
}

bool TsaEdit::WriteData(const TEditValue& Value) {
  const void* data = Value.Data(fFieldKind);
  // Targets are tried in order: the host's OnSetField, then the raw location, then the object's
  // DoSetField with fFieldParam2.
  if (OnSetField) return OnSetField(this, MyObject(), fFieldKind, fFieldId, data);
  if (fFieldPointer) return StoreFieldValue(fFieldKind, data, fFieldPointer);
  return MyObject() && MyObject()->DoSetField(true, fFieldKind, fFieldId, data, fFieldParam2, 0);
}

bool TsaEdit::Increment(int IncX, int IncY) {
  return fBinding.Increment(this, onIncField, fFieldKind, fFieldId, IncX, IncY);
}

void TsaEdit::Dispatch(TMessage& Message) {
  // WParam is read as an object pointer for every message, but only the cases that use it depend
  // on that.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case CM_BindObject: SetMyObject(obj); return;
    case CM_WritePending: WriteValue(); return;
    case SOM_StatusDirty:
      if (fBinding.ReportsOn(Message)) ShowValue();
      return;
    case SOM_ToBeDeleted:
      // An owner on its way out takes the bound object with it.
      if (fBinding.GoesWith(obj)) SetMyObject(nullptr);
      return;
    case SOM_DataChanged:
    case SOM_DataInc:
      if (fBinding.Holds(obj)) ShowValue();
      return;
    case SOM_NameChanged:
      // Only an edit showing text field 0 is refreshed by a name change.
      if (fBinding.Holds(obj) && fFieldKind == FK_Text && fFieldId == 0) ShowValue();
      return;
    default: return;
  }
}

void TsaEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    WriteValue();
    e->accept();
    return;
  }
  // Escape drops the typed text by showing the bound value again before the line edit handles the
  // key.
  if (e->key() == Qt::Key_Escape) {
    ShowValue();
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (fUpDown && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    fUpDown->Step(e->key() == Qt::Key_Up ? 1 : -1);
    e->accept();
    return;
  }
  // A typed '.' in a time field becomes the locale's decimal point, so the conversion reads it.
  if (fFieldKind == FK_TimeDate && e->text() == QStringLiteral(".")) {
    insert(QLocale().decimalPoint());
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TsaEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  selectAll();
}

void TsaEdit::focusOutEvent(QFocusEvent* e) {
  // Leaving the edit writes the value unless a host has set Cancelling.
  if (!fCancelling) WriteValue();
  QLineEdit::focusOutEvent(e);
}

void TsaEdit::mousePressEvent(QMouseEvent* e) {
  // A right press only focuses and selects; with WheelInc it also starts the increment trap, whose
  // moves call Increment until the right release ends it.
  if (e->button() == Qt::RightButton) {
    setFocus(Qt::MouseFocusReason);
    selectAll();
    if (fWheelInc) fBinding.BeginTrap(this, e);
    e->accept();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

void TsaEdit::mouseMoveEvent(QMouseEvent* e) {
  if (fBinding.TrapMove(e, [this](int IncX, int IncY) { return Increment(IncX, IncY); })) {
    e->accept();
    return;
  }
  QLineEdit::mouseMoveEvent(e);
}

void TsaEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    EndTrap();
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

// The destructor also calls this, so a trap still open when the edit goes is ended.
void TsaEdit::EndTrap() { fBinding.EndTrapLocal(fFieldKind, fFieldId); }

void TsaEdit::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  // Every wheel event moves by exactly one step: a delta of 240 still gives Increment(0, 1), and a
  // delta of -120 gives Increment(0, -1).
  if (!fWheelInc || dy == 0) {
    QLineEdit::wheelEvent(e);
    return;
  }
  Increment(0, dy > 0 ? 1 : -1);
  e->accept();
}

// The label and the up-down follow the edit's visibility; changeEvent makes the up-down follow its
// enabled state too.
void TsaEdit::showEvent(QShowEvent* e) {
  QLineEdit::showEvent(e);
  if (fLabel) fLabel->show();
  if (fUpDown) fUpDown->show();
}

void TsaEdit::hideEvent(QHideEvent* e) {
  QLineEdit::hideEvent(e);
  if (fLabel) fLabel->hide();
  if (fUpDown) fUpDown->hide();
}

void TsaEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange && fUpDown) fUpDown->setEnabled(isEnabled());
}

// ---------------------------------------------------------------------------

TVelaEdit::TVelaEdit(QWidget* Parent) : TsaEdit(Parent) { fLegacy = true; }

// The legacy write ignores OnSetField, the raw location and fFieldParam2.
bool TVelaEdit::WriteData(const TEditValue& Value) {
  const void* data = Value.Data(FieldKind());
  return MyObject() && MyObject()->DoSetField(true, FieldKind(), FieldId(), data, 0, 0);
}

void BindVelaEdit(QWidget* Control, TVelaObject* Obj) {
  if (auto* edit = dynamic_cast<TVelaEdit*>(Control)) edit->SetMyObject(Obj);
}

}  // namespace vela
