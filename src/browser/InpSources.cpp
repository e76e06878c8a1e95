/*
 * A property frame listing sources in a browser, set up in list view with columns and its
 * parameter bar hidden. The browser's OnChange callback keeps "Remove Source" enabled only while
 * an object is selected. The remove button asks for confirmation and then frees the selected
 * object through its owner. "Add Source" is connected but performs nothing. Setting the frame's
 * object clears the browser's root rather than showing the object.
 */
#include "browser/InpSources.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/Browser.h"
#include "browser/ParamFilter.h"
#include "framework/velaobject.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TSourceFrame, TPropsFrame)

TSourceFrame::TSourceFrame(QWidget* AOwner) : TPropsFrame(AOwner) {
  resize(351, 528);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  TopPanel = new QFrame(this);
  TopPanel->setObjectName(QStringLiteral("TopPanel"));
  TopPanel->setFixedHeight(25);
  layout->addWidget(TopPanel);
  VelaBrowser1 = new TVelaBrowser(this);
  VelaBrowser1->setObjectName(QStringLiteral("VelaBrowser1"));
  VelaBrowser1->SetHideParamsBar(true);  // the group band only
  layout->addWidget(VelaBrowser1, 1);
  BottomPanel = new QFrame(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFixedHeight(40);
  layout->addWidget(BottomPanel);
  Button1 = new QPushButton(QStringLiteral("Add Source"), BottomPanel);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(8, 8, 81, 25);
  DelSource = new QPushButton(QStringLiteral("Remove Source"), BottomPanel);
  DelSource->setObjectName(QStringLiteral("DelSource"));
  DelSource->setGeometry(104, 8, 97, 25);
  // Disabled until OnChange reports a selection.
  DelSource->setEnabled(false);
  connect(Button1, &QPushButton::clicked, this, &TSourceFrame::Button1Click);
  connect(DelSource, &QPushButton::clicked, this, &TSourceFrame::DelSourceClick);

  // The other callback arguments are ignored; a null object disables removal again.
  VelaBrowser1->OnChange = [this](TVelaObject* S, int, TColumnDef*, const QModelIndex&) {
    DelSource->setEnabled(S != nullptr);
  };
  VelaBrowser1->SetWithColumns(true);
  VelaBrowser1->SetAsListView(true);
}

TSourceFrame::~TSourceFrame() {
  // BeginDestroy comes first; SetMyobject checks Destroying and stops after the base step during
  // teardown. The browser's root is then detached.
  BeginDestroy();
  VelaBrowser1->SetRootObject(nullptr);
}

void TSourceFrame::SetMyobject(TVelaObject* Value) {
  TPropsFrame::SetMyobject(Value);
  if (Destroying()) return;
  // Columns are restored if something turned them off; the root is always cleared, whatever Value
  // is.
  if (!VelaBrowser1->WithColumns()) VelaBrowser1->SetWithColumns(true);
  VelaBrowser1->SetRootObject(nullptr);
}

void TSourceFrame::Button1Click() {}

void TSourceFrame::DelSourceClick() {
  TVelaObject* obj = VelaBrowser1->Selected();
  // Objects without an owner cannot be freed this way, so the click does nothing for them.
  if (!obj || !obj->SOwner()) return;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm delete"), obj->NodeText(),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("ConfirmDeleteSource"));
  // Cancel or closing the dialog leaves the object in place.
  if (box.exec() != QMessageBox::Ok) return;
  obj->SOwner()->SFree(obj, true);
}

}  // namespace vela
