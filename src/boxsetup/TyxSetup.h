#pragma once
// The box setup frame: the editor of one box. Its name, current IP address
// (a click opens the Set IP dialog), firmware, kind, state, LEDs, web
// administration, whether it was entered by hand ("Predefined box"), an
// activity LED, and one port setup frame per port in a scroll area.
//
// Like the port frames it holds no copy of the box: every control shows what
// the box model holds, every operator action goes to the box model at once,
// and the frame redraws whenever the box or one of its parts reports a
// change through the object message component.
#include <QFrame>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace vela {

class TComLed;
class TTyxBox;
class TTyxPortFrame;
class TVelaControl;
class TVelaEdit;
class TVelaMess;
class TVelaObject;

class TTyxFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TTyxFrame(QWidget* Parent = nullptr);
  ~TTyxFrame() override;

  // The box (not owned). Binding builds one port frame per port and shows the
  // box; binding another box rebuilds them; null lets go of the box.
  TTyxBox* MyBox() const { return fMyBox; }
  void SetMyBox(TTyxBox* Box);
  // Shows every control, the port frames included, from the box.
  void UpdateFromBox();
  // The port frames in port order (TyxPortFrame1, PF1, PF2, ...).
  std::vector<TTyxPortFrame*> PortFrames() const;
  // Wide enough for a port frame, tall enough for the header and at least
  // two whole port frames.
  QSize sizeHint() const override;

  // Told once the bound box is being deleted, after the frame let go of it;
  // a host window closes then.
  std::function<void(TTyxFrame* Sender)> OnBoxGone;

  // ---- controls (the names the frame's layout gives them)
  QWidget* Panel1;
  TComLed* ComLed1;  // activity LED
  QLabel* Label2;    // product caption: the box's kind
  QLabel* Status;    // the box's state; greyed while the box is not alive
  QLabel* Label4;    // "Firmware " and the version
  QLabel* DEBUG;     // the debug word; hidden once a box is bound
  TVelaControl* IP;  // the current address; a click opens the Set IP dialog
  QPushButton* SetIp;
  QPushButton* Identify;
  QCheckBox* LedsOn;
  QCheckBox* CheckBox1;  // "Disable Web administration"
  QLabel* Predefined;
  QLabel* Label1;
  TVelaEdit* BoxName;
  QScrollArea* ScrollBox1;
  TTyxPortFrame* TyxPortFrame1;
  TVelaMess* VelaMess1;

 private:
  bool Accepting() const { return fMyBox && fInternalUpdating <= 0; }
  void VelaMess1DataChanged(uint32_t Amess, TVelaObject* RefPtr);
  void BoxGeneralMessage(uint32_t Amess, TVelaObject* RefPtr);
  void BoxStatusChanged(uint32_t Amess, TVelaObject* RefPtr);
  void ObjectToBeDeleted(uint32_t Amess, TVelaObject* RefPtr);
  void BoxReplaced(TVelaObject* Replacement);
  void IPclick();
  void IdentifyClick();
  void LedsOnClick();
  void CheckBox1Click();
  // The state line and the activity LED of a box that is or is not alive.
  void ShowState();
  // Places one port frame per port of the bound box in the scroll area.
  void BuildPortFrames();
  // Puts the port frames one below the other and sizes the scroll area's content.
  void StackPortFrames();
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  TTyxBox* fMyBox = nullptr;
  int fInternalUpdating = 0;
  bool fInIpDialog = false;
  QWidget* fPorts;  // the scroll area's content
};

}  // namespace vela
