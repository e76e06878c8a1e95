#pragma once
// TOnePropFrm: one row of a property editor, a caption and the field-bound
// editor that suits the row's field kind.
#include <QPointer>

#include "browser/PropertiesFrame.h"

class QLabel;
class QLineEdit;

namespace vela {

class TOnePropFrm : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TOnePropFrm)

 public:
  explicit TOnePropFrm(QWidget* aOwner = nullptr);
  TOnePropFrm(QWidget* aOwner, const TLParam& aParam);
  ~TOnePropFrm() override;

  const TLParam& Param() const { return fParam; }
  // Copies the record and binds its Part.
  void SetParam(const TLParam& Value);

  // The base step, then the editor for the record's field kind.
  void SetMyobject(TVelaObject* Value) override;
  // An exchanged Part is replaced in the record as well.
  void ObjectExchanged(TVelaObject* Replaced, TVelaObject* Replacement) override;

  // The caption's width: the label takes it and the editor follows. The
  // width a caption needs in the label's font (never below the design's 97).
  int CaptionWidth() const { return fCaptionWidth; }
  void SetCaptionWidth(int Width);
  int NeededCaptionWidth() const;

  // The editor made for the row (owned by the row), or null.
  QWidget* Editor() const { return fEditor; }

  QLabel* Label1 = nullptr;
  // Hidden; its bounds serve as the template for the editor.
  QLineEdit* Edit1 = nullptr;

  // The kinds of editor a row makes.
  enum TEditorKind { ek_None, ek_CheckBox, ek_ComboBox, ek_CheckList, ek_Calendar, ek_BitButton, ek_Edit, ek_Display };
  static TEditorKind EditorKindFor(TSFieldKind Kind);
  TEditorKind EditorKind() const { return fEditorKind; }

 private:
  void ChooseEditor();
  QWidget* MakeEditor(TEditorKind Kind);
  void FreeEditor();

  TLParam fParam;
  QPointer<QWidget> fEditor;
  TEditorKind fEditorKind = ek_None;
  int fCaptionWidth = 97;
};

}  // namespace vela
