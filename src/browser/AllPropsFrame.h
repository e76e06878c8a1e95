#pragma once
// TallPropsFrm: the all-rows property editor, one TOnePropFrm per field
// definition of the object (its DefaultPDef), in a scroll box. It is the
// framework's default editor class.
#include <QList>

#include "browser/PropertiesFrame.h"

class QScrollArea;

namespace vela {

class TOnePropFrm;

class TallPropsFrm : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TallPropsFrm)

 public:
  explicit TallPropsFrm(QWidget* AOwner = nullptr);
  ~TallPropsFrm() override;

  const TLParamDef& Props() const { return fProps; }
  int NumProps() const { return fNumProps; }
  // Rebuilds the rows: existing rows are reused in order, surplus rows
  // freed, missing rows made.
  void SetProps(const TLParamDef& Value, int Count);

  // Not for increments: the object's definitions again (no object: no rows).
  void MyobjectDataChanged(TVelaObject* Obj, TSFieldKind FieldKind, uint32_t FieldId, bool IsIncrement) override;
  // Restores the object of the layout string: the first object of its type
  // at or under TopObject.
  void CreateFromStrings(const QStringList& aString, TVelaObject* TopObject) override;

  // The scroll box and the rows it holds, in order.
  QScrollArea* Panel1 = nullptr;
  QWidget* RowPanel() const { return fRowPanel; }
  QList<TOnePropFrm*> Rows() const;

 private:
  QWidget* fRowPanel = nullptr;
  TLParamDef fProps;
  int fNumProps = 0;
};

}  // namespace vela
