#pragma once
// The box setup frame as a property frame: the editor a box offers to the
// general browser's editor pane. It holds one TTyxFrame bound to the object
// it edits when that is a box.
#include "browser/PropertiesFrame.h"

namespace vela {

class TTyxFrame;

class TTyxSetupPropsFrame : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TTyxSetupPropsFrame)

 public:
  explicit TTyxSetupPropsFrame(QWidget* AOwner = nullptr);
  ~TTyxSetupPropsFrame() override;

  // Binds the object, and the setup frame to it when it is a box.
  void SetMyobject(TVelaObject* Value) override;
  TTyxFrame* SetupFrame() const { return fSetup; }

 private:
  TTyxFrame* fSetup;
};

}  // namespace vela
