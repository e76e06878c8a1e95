#pragma once
// The port setup frame: one port of one box. Its mode, the protocol that
// feeds a DMX output or that a DMX input is distributed as, the protocol's
// subnet-like and universe-like numbers, the termination of an input and,
// for the pool protocol, unicast or multicast distribution.
//
// The frame holds no copy of the setup: every control shows the port's
// confirmed setup (what the box last reported), and every operator action
// goes at once to the box model, which sends it. A change therefore shows
// once the box has confirmed it and the frame is refreshed (UpDateData).
#include <QFrame>
#include <QString>
#include <cstdint>

#include "browser/UpDown.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace vela {

class TTyxBox;
class TVelaControl;
class TsaEdit;

class TTyxPortFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TTyxPortFrame(QWidget* Parent = nullptr);

  // The box (not owned). Setting it fills the protocol lists; a frame that
  // had another box shows the new one at once.
  TTyxBox* MyBox() const { return fMyBox; }
  void SetMyBox(TTyxBox* Box);
  // The port index, from 0; setting it captions the frame and shows the port.
  uint8_t Port() const { return fPort; }
  void SetPort(uint8_t Port);
  // Shows every control from the port's confirmed setup; the frame's height
  // follows what its mode shows.
  void UpDateData();
  // The height of the frame with its tallest mode shown.
  int TallestHeight() const { return fTallest; }
  // The distribute-mode dialog for the pool output; its result goes to the box.
  void EditUnicast();
  // 1 while the subnet-like number is shown counted from one (Compulite's
  // "VC"), else 0.
  uint8_t SubInc() const { return fSubInc; }

  // ---- controls (the names the frame's layout gives them)
  QGroupBox* GroupBox1;
  QLabel* Label8;
  QComboBox* PM1;  // mode; item index = port mode
  QGroupBox* DMXOut1;
  QComboBox* ComboBox1;  // source protocol of an output; item data = protocol
  QGroupBox* ArtSetup1;
  QWidget* SubNetFrame1;
  QLabel* SubLabel1;
  TsaEdit* Edit1;
  TUpDown* Subnet1;
  QWidget* DMXOutU1;
  QLabel* Ulabel1;
  TsaEdit* Edit2;
  TUpDown* Universe1;
  QPushButton* Patch1Button;
  QGroupBox* DMXIn1;
  QComboBox* OutProto1;  // protocol an input is distributed as; item data = protocol
  QCheckBox* T1;
  QWidget* DMXInU1;
  QLabel* OutUniverse1;
  TsaEdit* Edit5;
  TUpDown* InU1;
  QWidget* DMXInG1;
  QLabel* OutGroup1;
  TsaEdit* Edit6;
  TUpDown* InG1;
  QFrame* DMXPoolProps;
  QCheckBox* UnicastCheck;
  TVelaControl* UnicastIp;

 private:
  // The operator's actions; none reaches the box while the frame fills its
  // controls or has no box.
  bool Accepting() const { return fMyBox && fInternalUpdating <= 0; }
  void PM1Change();
  void ComboBox1Change(QComboBox* List);
  bool SubnetChanging(TUpDown* Sender, int NewValue);
  bool UniverseChanging(TUpDown* Sender, int NewValue);
  void T1Click();
  void UnicastCheckClick();
  void UnicastIpclick();

  void FillProtocolLists();
  void SelectProtocolItem(QComboBox* List);
  void SetGroupCaption(QLabel* Label);
  void SetUniverseCaption(QLabel* Label);
  // The up-downs' ranges and positions for the port's protocol.
  void ShowNumbers(TUpDown* Group, TUpDown* Universe, int Protocol);
  // The tool tip of a universe panel: for Art-Net the number as sent and its Port-Address.
  void ShowUniverseTip(QWidget* Panel, int Protocol);
  // Both the output and the input group share one place: the frame is as
  // wide as the wider of them needs.
  void FixSize();
  void FitHeight();

  TTyxBox* fMyBox = nullptr;
  uint8_t fPort = 0;
  int fInternalUpdating = 0;
  uint8_t fSubInc = 0;
  int fTallest = 0;
  QString fUnicastText;
};

}  // namespace vela
