/*
 * Wraps one box setup frame as a property frame. The setup frame fills the property frame edge to
 * edge. Each object bound here is passed on to it when it inherits from the box class; any other
 * object, or none, makes the setup frame let go of its box.
 */
#include "boxsetup/TyxSetupProps.h"

#include <QVBoxLayout>

#include "boxsetup/TyxSetup.h"
#include "tyx/TyxBox.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TTyxSetupPropsFrame, TPropsFrame)

TTyxSetupPropsFrame::TTyxSetupPropsFrame(QWidget* AOwner) : TPropsFrame(AOwner), fSetup(new TTyxFrame(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fSetup);
}

TTyxSetupPropsFrame::~TTyxSetupPropsFrame() { BeginDestroy(); }

void TTyxSetupPropsFrame::SetMyobject(TVelaObject* Value) {
  TPropsFrame::SetMyobject(Value);
  TVelaObject* obj = Myobject();
  fSetup->SetMyBox(obj && obj->InheritsFrom(TTyxBox::StaticClass()) ? static_cast<TTyxBox*>(obj) : nullptr);
}

}  // namespace vela
