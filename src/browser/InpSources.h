#pragma once
// TSourceFrame: a list of sources in a browser frame with "Add Source" and
// "Remove Source" buttons.
#include "browser/PropertiesFrame.h"

class QPushButton;

namespace vela {

class TVelaBrowser;

class TSourceFrame : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TSourceFrame)

 public:
  explicit TSourceFrame(QWidget* AOwner = nullptr);
  ~TSourceFrame() override;

  // The base step; the browser keeps its columns and shows no root.
  void SetMyobject(TVelaObject* Value) override;

  // Does nothing.
  void Button1Click();
  // Frees the selected object through its owner after "Confirm delete" (OK/Cancel).
  void DelSourceClick();

  QFrame* TopPanel = nullptr;
  TVelaBrowser* VelaBrowser1 = nullptr;
  QFrame* BottomPanel = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* DelSource = nullptr;
};

}  // namespace vela
