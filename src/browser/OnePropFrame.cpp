/*
 * One parameter row: a caption label on the left and an editor widget chosen by field kind, placed
 * where the hidden Edit1 sits. SetParam stores the parameter and passes its Part to SetMyobject,
 * which calls ChooseEditor, or FreeEditor when there is no object. ChooseEditor reuses a
 * compatible editor or builds a new one. It binds the editor to the object, field kind and id. It
 * can also register the editor for status reports of the object's real-time source.
 * SetCaptionWidth widens the label and shifts the editor and row width by the same amount.
 */
#include "browser/OnePropFrame.h"

#include <QLabel>
#include <QLineEdit>

#include "browser/DropDownEditors.h"
#include "browser/VelaBitButton.h"
#include "browser/VelaCheckBox.h"
#include "browser/VelaComboBox.h"
#include "browser/VelaEdit.h"
#include "framework/RealTime.h"
#include "framework/StatusList.h"
#include "framework/velaobject.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TOnePropFrm, TPropsFrame)

namespace {
constexpr int kRowWidth = 308;
constexpr int kRowHeight = 23;
}  // namespace

TOnePropFrm::TOnePropFrm(QWidget* aOwner) : TPropsFrame(aOwner) {
  setFixedWidth(kRowWidth);
  resize(kRowWidth, kRowHeight);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  Label1->setFont(font);
  Label1->setGeometry(2, 3, 97, 17);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(101, 1, 204, 21);
  Edit1->hide();
}

int TOnePropFrm::NeededCaptionWidth() const {
  // The minimum of 97 matches the default label width; the 4 pixels leave room around the header
  // text.
  return std::max(97, Label1->fontMetrics().horizontalAdvance(fParam.FullHeader) + 4);
}

void TOnePropFrm::SetCaptionWidth(int Width) {
  fCaptionWidth = std::max(97, Width);
  // Extra width moves the editor right and widens the row. A width of 137 gives extra 40, the edit
  // at x 141 and a row of 348.
  const int extra = fCaptionWidth - 97;
  Label1->setGeometry(2, 3, fCaptionWidth, 17);
  Edit1->setGeometry(101 + extra, 1, 204, 21);
  // An existing editor is moved too, since it takes Edit1's geometry only when it is made.
  if (fEditor) fEditor->setGeometry(Edit1->geometry());
  setFixedWidth(kRowWidth + extra);
}

TOnePropFrm::TOnePropFrm(QWidget* aOwner, const TLParam& aParam) : TOnePropFrm(aOwner) { SetParam(aParam); }

TOnePropFrm::~TOnePropFrm() { BeginDestroy(); }

void TOnePropFrm::SetParam(const TLParam& Value) {
  fParam = Value;
  SetMyobject(fParam.Part);
}

void TOnePropFrm::ObjectExchanged(TVelaObject* Replaced, TVelaObject* Replacement) {
  if (fParam.Part == Replaced) fParam.Part = Replacement;
  // Part follows the replacement, but RefPart is cleared instead.
  if (fParam.RefPart == Replaced) fParam.RefPart = nullptr;
  TPropsFrame::ObjectExchanged(Replaced, Replacement);
}

// Kinds not listed get a display-only edit.
TOnePropFrm::TEditorKind TOnePropFrm::EditorKindFor(TSFieldKind Kind) {
  switch (Kind) {
    case FK_Bool: return ek_CheckBox;
    case FK_WordKind:
    case FK_ByteKind:
    case FK_IntegerKind: return ek_ComboBox;
    case Fk_LongBits:
    case FK_ByteBits:
    case FK_WordBits: return ek_CheckList;
    case FK_Date: return ek_Calendar;
    case FK_UniqueId: return ek_BitButton;
    case FK_Text:
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_TimeDate:
    case FK_Single:
    case FK_Pros1000:
    case FK_ProsWord:
    case FK_ShortInt: return ek_Edit;
    default: return ek_Display;
  }
}

void TOnePropFrm::SetMyobject(TVelaObject* Value) {
  TPropsFrame::SetMyobject(Value);
  if (Destroying()) return;
  if (Myobject())
    ChooseEditor();
  else
    FreeEditor();
}

void TOnePropFrm::FreeEditor() {
  // The editor is deleted and the kind reset, so the next ChooseEditor always builds a fresh one.
  delete fEditor.data();
  fEditor = nullptr;
  fEditorKind = ek_None;
}

QWidget* TOnePropFrm::MakeEditor(TEditorKind Kind) {
  switch (Kind) {
    case ek_CheckBox: return new TsaCheckBox(this);
    case ek_ComboBox: return new TsaComboBox(this);
    case ek_CheckList: return new TLMDVelaCheckListCombo(this);
    case ek_Calendar: return new TLmdVelaCalendarEdit(this);
    case ek_BitButton: return new TSaBitButton(this);
    case ek_Edit:
    case ek_Display: return new TsaEdit(this);
    case ek_None: break;
  }
  return nullptr;
}

void TOnePropFrm::ChooseEditor() {
  const TEditorKind kind = EditorKindFor(fParam.FK);
  // Text edits serve both the editable and the display-only kinds.
  const bool reusable = fEditor && (kind == fEditorKind || ((kind == ek_Edit || kind == ek_Display) &&
                                                            (fEditorKind == ek_Edit || fEditorKind == ek_Display)));
  // A new editor is needed on the first call or when the kind changes across groups, for example
  // from check box to combo box.
  if (!reusable) {
    FreeEditor();
    // EditorKindFor never yields ek_None, so MakeEditor returns a widget here.
    fEditor = MakeEditor(kind);
    fEditorKind = kind;
    fEditor->setGeometry(Edit1->geometry());
    if (auto* edit = qobject_cast<QLineEdit*>(fEditor.data())) {
      // The edit selects its value whenever it shows it; in a row that does
      // not have the keyboard no selection stands out.
      connect(edit, &QLineEdit::selectionChanged, edit, [edit] {
        if (!edit->hasFocus() && edit->hasSelectedText()) edit->deselect();
      });
    }
    fEditor->show();
  }
  // Set again so a reused text edit records whether it now edits or only displays.
  fEditorKind = kind;
  TVelaObject* part = fParam.Part;
  const bool editable = fParam.LPEditMode.Has(LPE_Edit);
  TStatuslist* statusList = TheStatusList();
  // Null when the editor is not a message receiver; status registration is then skipped.
  auto* receiver = dynamic_cast<TMessageReceiver*>(fEditor.data());
  // Registrations for an earlier real-time object go before the new binding.
  if (statusList && receiver) statusList->RemoveStatusListener(receiver, false);

  switch (kind) {
    case ek_CheckBox: {
      auto* box = static_cast<TsaCheckBox*>(fEditor.data());
      box->setEnabled(editable);
      box->SetFieldKind(fParam.FK);
      box->SetFieldId(fParam.ID);
      box->SetMyObject(part);
      break;
    }
    case ek_ComboBox: {
      auto* box = static_cast<TsaComboBox*>(fEditor.data());
      box->setEnabled(editable);
      box->SetFieldKind(fParam.FK);
      box->SetDrawGr(fParam.LPEditMode.Has(LPE_Graphic));
      // The row height follows the combo's size hint, plus 2 pixels.
      setFixedHeight(box->sizeHint().height() + 2);
      box->SetFieldId(fParam.ID);
      box->SetMyObject(part);
      break;
    }
    case ek_CheckList: {
      auto* box = static_cast<TLMDVelaCheckListCombo*>(fEditor.data());
      box->SetFieldKind(fParam.FK);
      box->SetFieldId(fParam.ID);
      box->SetMyObject(part);
      break;
    }
    case ek_Calendar: {
      auto* edit = static_cast<TLmdVelaCalendarEdit*>(fEditor.data());
      edit->SetFieldKind(fParam.FK);
      edit->SetFieldId(fParam.ID);
      edit->SetMyObject(part);
      edit->setEnabled(editable);
      break;
    }
    case ek_BitButton: {
      auto* button = static_cast<TSaBitButton*>(fEditor.data());
      button->SetFieldKind(fParam.FK);
      button->SetFieldId(fParam.ID);
      button->setEnabled(editable);
      button->SetDoToggleStBits(false);  // its click does nothing
      button->SetListenData(true);
      button->SetAutoIcon(true);
      button->SetVlaObject(part);
      break;
    }
    case ek_Edit:
    case ek_Display: {
      auto* edit = static_cast<TsaEdit*>(fEditor.data());
      // Display-only values use the caption font; editable ones use the frame's font.
      edit->setFont(kind == ek_Display ? Label1->font() : font());
      if (edit->FieldKind() != fParam.FK) edit->SetFieldKind(fParam.FK);
      if (edit->FieldId() != fParam.ID) edit->SetFieldId(fParam.ID);
      edit->SetMyObject(part);
      edit->SetProsKind(fParam.LPEditMode.Has(LPE_Pros));
      edit->SetDivBy10Kind(fParam.LPEditMode.Has(LPE_Prs10));
      edit->SetWheelInc(fParam.LPEditMode.Has(LPE_Inc));
      edit->SetZeroAsOne(fParam.ZeroAsOne);
      // Display-only fields are always disabled, even when the parameter allows editing.
      edit->setEnabled(kind == ek_Edit && editable);
      edit->ShowValue();
      break;
    }
    case ek_None: break;
  }

  // Status reports of the real-time object behind the field refresh the editor.
  if (statusList && receiver && part && (!fParam.DStat.Empty() || !fParam.DDStat.Empty())) {
    // The part itself is used when it is a real-time object, otherwise the object from GetSRtl.
    // Nothing is registered unless that object is real-time too.
    TVelaObject* source = part->InheritsFrom(TRealTime::StaticClass()) ? part : part->GetSRtl();
    if (source && source->InheritsFrom(TRealTime::StaticClass()))
      statusList->AddStatusListener(static_cast<TRealTime*>(source), receiver, fParam.DDStat, fParam.DStat);
  }
  // The tooltip repeats the full header.
  Label1->setText(fParam.FullHeader);
  Label1->setToolTip(fParam.FullHeader);
}

}  // namespace vela
