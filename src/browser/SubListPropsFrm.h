#pragma once
// TSubListPropsFrame: two pages, "Output" and "Input", each with a browser
// frame in list mode with columns. Its host (the Ethernet output protocol
// object) sets the browsers' roots from OnMyobjectChanged.
#include "browser/PropertiesFrame.h"

class QTabWidget;

namespace vela {

class TVelaBrowser;

class TSubListPropsFrame : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TSubListPropsFrame)

 public:
  explicit TSubListPropsFrame(QWidget* AOwner = nullptr);
  ~TSubListPropsFrame() override;

  QTabWidget* PageControl1 = nullptr;
  QWidget* OutputSheet = nullptr;
  QWidget* InputSheet = nullptr;
  TVelaBrowser* OutputBrowser = nullptr;
  TVelaBrowser* InputBrowser = nullptr;
};

}  // namespace vela
