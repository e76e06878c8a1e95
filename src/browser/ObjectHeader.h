#pragma once
// The header line of the general browser window: a property frame with a
// read-only combo edit and a back button (neither performs anything) that
// shows the object it stands for.
#include "browser/PropertiesFrame.h"

class QComboBox;
class QToolButton;

namespace vela {

class TObjectBrowserHeader : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TObjectBrowserHeader)

 public:
  explicit TObjectBrowserHeader(QWidget* parent = nullptr);
  ~TObjectBrowserHeader() override;

  // Stored only.
  TVelaObject* MyNoname() const { return fMyNoname; }
  void SetMyNoname(TVelaObject* Value) { fMyNoname = Value; }
  // The combo edit shows the object's node text (Myobject, OnMyobjectChanged
  // and the rest come with the property frame).
  void MyobjectDataChanged(TVelaObject* Obj, TSFieldKind FieldKind, uint32_t FieldId, bool IsIncrement) override;

  QFrame* Panel = nullptr;
  QComboBox* sComboEdit1 = nullptr;
  QToolButton* BackBtn = nullptr;

 private:
  TVelaObject* fMyNoname = nullptr;
};

}  // namespace vela
