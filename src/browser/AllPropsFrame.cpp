/*
 * Shows one row frame per field definition of an object, stacked in a scroll area. SetProps reuses
 * the existing rows in order, deletes the surplus and creates the missing ones. It then gives
 * every caption the width of the widest one and restacks the rows top to bottom. A data change
 * that is no increment asks the object for its definitions again, and a layout string names the
 * object class to find under a top object.
 */
#include "browser/AllPropsFrame.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "browser/OnePropFrame.h"
#include "framework/velaobject.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TallPropsFrm, TPropsFrame)

TallPropsFrm::TallPropsFrm(QWidget* AOwner) : TPropsFrame(AOwner) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QScrollArea(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);
  // Not resizable: SetProps sizes the row panel itself to the stacked rows, so a long list scrolls
  // instead of being squeezed.
  Panel1->setWidgetResizable(false);
  fRowPanel = new QWidget;
  fRowPanel->setObjectName(QStringLiteral("RowPanel"));
  fRowPanel->resize(0, 0);
  Panel1->setWidget(fRowPanel);
  layout->addWidget(Panel1);
}

TallPropsFrm::~TallPropsFrm() { BeginDestroy(); }

QList<TOnePropFrm*> TallPropsFrm::Rows() const {
  QList<TOnePropFrm*> rows;
  for (QObject* child : fRowPanel->children())
    if (auto* row = qobject_cast<TOnePropFrm*>(child)) rows << row;
  return rows;
}

void TallPropsFrm::SetProps(const TLParamDef& Value, int Count) {
  fProps = Value;
  // Count is clamped to 0..number of definitions: Count 7 with 5 definitions gives 5 rows, and a
  // negative Count gives none.
  fNumProps = std::max(0, std::min(Count, static_cast<int>(fProps.size())));
  QList<QWidget*> controls;
  for (QObject* child : fRowPanel->children())
    if (child->isWidgetType()) controls << static_cast<QWidget*>(child);
  // The scroll area is hidden only while the number of panel widgets must change, e.g. 3 shown and
  // 5 needed; a rebuild with the same count updates in place.
  const bool hideWhileBuilding = controls.size() != fNumProps;
  if (hideWhileBuilding) Panel1->hide();

  int reused = 0;
  int rowHeight = 0;
  int rowWidth = 0;
  for (QWidget* control : controls) {
    auto* row = qobject_cast<TOnePropFrm*>(control);
    if (row && reused < fNumProps) {
      row->SetParam(fProps[reused]);
      rowHeight = row->height();
      rowWidth = row->width();
      ++reused;
    } else {
      delete control;  // surplus rows and anything else
    }
  }
  for (int i = reused; i < fNumProps; ++i) {
    auto* row = new TOnePropFrm(this, fProps[i]);
    const int h = row->height();
    const int w = row->width();
    row->setGeometry(0, i * h + 2, w, h);
    // Reparented into the row panel, so Rows() finds it in the caption and stacking pass below.
    row->setParent(fRowPanel);
    row->show();
    rowHeight = h;
    rowWidth = w;
  }
  // Every caption is read whole: the captions take the width of the
  // longest one. Rows that changed their height (choice boxes) stack
  // without gaps.
  const QList<TOnePropFrm*> rows = Rows();
  int captionWidth = 0;
  for (TOnePropFrm* row : rows) captionWidth = std::max(captionWidth, row->NeededCaptionWidth());
  int top = 2;
  for (TOnePropFrm* row : rows) {
    row->SetCaptionWidth(captionWidth);
    row->move(0, top);
    top += row->height();
    rowWidth = row->width();
  }
  // Two pixels of margin at top and bottom; with no rows the panel shrinks to zero height.
  fRowPanel->resize(rowWidth, fNumProps > 0 ? top + 2 : 0);
  Q_UNUSED(rowHeight);
  if (hideWhileBuilding) Panel1->show();
}

void TallPropsFrm::MyobjectDataChanged(TVelaObject* Obj, TSFieldKind, uint32_t, bool IsIncrement) {
  if (IsIncrement) return;
  if (!Obj) {
    SetProps({}, 0);
    return;
  }
  TLParamDef defs;
  TParamsOpt opt;
  InitParamsOpt(opt);
  const int count = Obj->DefaultPDef(defs, opt);
  SetProps(defs, count);
}

void TallPropsFrm::CreateFromStrings(const QStringList& aString, TVelaObject* TopObject) {
  const uint32_t type = LayoutValue(aString, QStringLiteral("ObjectClass")).toUInt();
  if (!TopObject || type == 0) return;
  TVelaObject* obj = TopObject->Objtype() == type ? TopObject : TopObject->FindSubType(type, true);
  if (obj) SetMyobject(obj);
}

}  // namespace vela
