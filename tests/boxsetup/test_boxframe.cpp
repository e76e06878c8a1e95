// The box setup frame: one port frame per port, the box's values, what the
// operator's actions send, the activity LED and the state line, and letting
// go of a box that is deleted.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "DialogTestSupport.h"
#include "FrameFixtures.h"
#include "boxsetup/BoxSetupHooks.h"
#include "boxsetup/ComLed.h"
#include "boxsetup/SetIp.h"
#include "boxsetup/TyxPortFrm.h"
#include "boxsetup/TyxSetup.h"
#include "boxsetup/TyxSetupProps.h"
#include "boxsetup/UnicastForm.h"
#include "browser/PropertiesFrame.h"
#include "browser/VelaControls.h"
#include "browser/VelaEdit.h"
#include "common/AccessibleNames.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "framework/SConstants.h"
#include "framework/velaobject.h"
#include "tyx/TyxCommands.h"

namespace vela::test {
namespace {

class BoxFrameTest : public FrameTest {
 protected:
  void TearDown() override {
    frame.reset();
    FrameTest::TearDown();
  }
  TTyxFrame& Show(TTyxBox* Box) {
    frame = std::make_unique<TTyxFrame>();
    frame->SetMyBox(Box);
    frame->resize(frame->sizeHint().width(), 600);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Sent.Packets.clear();
    return *frame;
  }
  // The box's activity notice, as the box manager's alive check raises it.
  void Activity(TTyxBox* Box) { Box->AliveCheck(); }

  std::unique_ptr<TTyxFrame> frame;
};

TEST_F(BoxFrameTest, EveryPortGetsAFrameStackedInTheScrollArea) {
  for (const TTyxKind kind : {E_Tyx2_10, E_Tyx2_100, E_Tyx8_10}) {
    SCOPED_TRACE(TyxKindText(kind).toStdString());
    TTyxBox* box = MakeBox(kind, {});
    TTyxFrame& f = Show(box);
    const std::vector<TTyxPortFrame*> ports = f.PortFrames();
    ASSERT_EQ(int(ports.size()), box->NumPorts());
    EXPECT_EQ(ports[0], f.TyxPortFrame1);
    EXPECT_EQ(f.TyxPortFrame1->pos(), QPoint(5, 1));
    for (int i = 0; i < box->NumPorts(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ports[size_t(i)]->Port(), i);
      EXPECT_EQ(ports[size_t(i)]->MyBox(), box);
      EXPECT_EQ(ports[size_t(i)]->GroupBox1->title(), QStringLiteral("Port %1").arg(i + 1));
      EXPECT_TRUE(f.ScrollBox1->widget()->isAncestorOf(ports[size_t(i)]));
      if (i == 0) continue;
      EXPECT_EQ(ports[size_t(i)]->objectName(), QStringLiteral("PF%1").arg(i));
      EXPECT_EQ(ports[size_t(i)]->pos(), ports[size_t(i) - 1]->geometry().bottomLeft() + QPoint(0, 1));
    }
  }
}

TEST_F(BoxFrameTest, PortFramesAreAsTallAsTheirModeAndTheWindowOpensWithTwoWholeFrames) {
  TTyxBox* box = MakeBox(E_Tyx8_10, {PortRecord(P_MidiOut, tyxp_ArtNet), PortRecord(P_Dmx_Out, tyxp_ArtNet, 10, 16),
                                     PortRecord(P_Dmx_In, tyxp_VelaPool, 4, 1)});
  TTyxFrame& f = Show(box);
  const std::vector<TTyxPortFrame*> ports = f.PortFrames();
  ASSERT_EQ(ports.size(), 8u);
  // The MIDI port's frame ends just below its mode list: no empty area.
  const TTyxPortFrame* midi = ports[0];
  const int modeBottom = midi->PM1->mapTo(midi, QPoint(0, midi->PM1->height())).y();
  EXPECT_LT(midi->height() - modeBottom, 16);
  EXPECT_LT(midi->height(), ports[1]->height());

  // The operator turns the MIDI port into a DMX output; once the box confirms,
  // the frame grows and the frames below it move down with it.
  const int below = ports[1]->y();
  ASSERT_TRUE(ChooseItem(midi->PM1, QStringLiteral("DMX Out")));
  Report(box, {PortRecord(P_Dmx_Out, tyxp_ArtNet), PortRecord(P_Dmx_Out, tyxp_ArtNet, 10, 16),
               PortRecord(P_Dmx_In, tyxp_VelaPool, 4, 1)});
  f.UpdateFromBox();
  QCoreApplication::processEvents();
  EXPECT_EQ(midi->height(), ports[1]->height());
  EXPECT_GT(ports[1]->y(), below);
  for (size_t i = 1; i < ports.size(); ++i) EXPECT_EQ(ports[i]->y(), ports[i - 1]->y() + ports[i - 1]->height());

  // At its own size the window shows the whole header and two whole port
  // frames, however tall their modes make them.
  f.resize(f.sizeHint());
  QCoreApplication::processEvents();
  const QWidget* viewport = f.ScrollBox1->viewport();
  EXPECT_GE(f.ScrollBox1->y(), f.Panel1->geometry().bottom());
  EXPECT_GE(viewport->height(), ports[1]->y() + ports[1]->height());
}

TEST_F(BoxFrameTest, EveryControlHasAnAccessibleName) {
  // Every mode and every protocol's numbers shown somewhere: an output, a pool
  // input with its distribution, a MIDI port.
  TTyxBox* box =
      MakeBox(E_Tyx8_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet, 2, 5), PortRecord(P_Dmx_In, tyxp_VelaPool, 4, 1),
                          PortRecord(P_MidiOut, tyxp_ArtNet), PortRecord(P_Dmx_Out, tyxp_VelaPool, 1, 3)});
  TTyxFrame& f = Show(box);
  EXPECT_EQ(ControlsWithoutAccessibleName(&f), QStringList());
}

TEST_F(BoxFrameTest, ShowsTheBoxsValues) {
  LedsLevel = 0;
  WebDisabled = true;
  TTyxBox* box = MakeBox(E_Tyx8_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet, 2, 5)});
  box->SetWanBox(true);
  TTyxFrame& f = Show(box);
  EXPECT_EQ(f.Label2->text(), "TYX8");
  EXPECT_EQ(f.Label4->text(), "Firmware 1.6.0.0");
  EXPECT_EQ(f.IP->Text(), box->IpStr());
  EXPECT_EQ(f.Status->text(), "Alive");
  EXPECT_TRUE(f.Status->isEnabled());
  EXPECT_FALSE(f.LedsOn->isChecked());
  EXPECT_TRUE(f.CheckBox1->isChecked());
  EXPECT_TRUE(f.Predefined->isVisible());
  EXPECT_FALSE(f.DEBUG->isVisible());
  EXPECT_EQ(f.BoxName->text(), "Stage");
  EXPECT_EQ(f.TyxPortFrame1->Edit1->text(), "2");

  // A report that changes the box redraws the frame and every port.
  LedsLevel = 255;
  WebDisabled = false;
  std::vector<TOnePortSetup> ports = Confirmed(box);
  ports[7] = PortRecord(P_Dmx_In, tyxp_ArtNet, 1, 9);
  Report(box, ports);
  EXPECT_TRUE(f.LedsOn->isChecked());
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_EQ(f.PortFrames()[7]->PM1->currentText(), "DMX In");
  EXPECT_EQ(f.PortFrames()[7]->Edit5->text(), "10");
  EXPECT_TRUE(Sent.Packets.empty()) << "redrawing sends nothing";
}

TEST_F(BoxFrameTest, ChangesOfOtherObjectsDoNotRedrawTheFrame) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {});
  TTyxBox* other = MakeBox(E_Tyx2_10, {});
  TTyxFrame& f = Show(box);
  box->SetSVersion({0, 0, 7, 1});  // held without a notice
  other->SetDataChanged(FK_Undefined, 0, false);
  EXPECT_EQ(f.Label4->text(), "Firmware 1.6.0.0");
  box->SetDataChanged(FK_Undefined, 0, false);
  EXPECT_EQ(f.Label4->text(), "Firmware 1.7.0.0");
}

TEST_F(BoxFrameTest, TheLedCheckBoxSendsTheLevelOnlyWhenTheOperatorChangesIt) {
  LedsLevel = 255;
  TTyxBox* box = MakeBox(E_Tyx2_10, {});
  TTyxFrame& f = Show(box);
  ASSERT_TRUE(f.LedsOn->isChecked());
  ClickCheckBox(f.LedsOn);
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], BuildLedsCommand(box->BoxMac(), false));
  EXPECT_EQ(Sent.Packets[0].right(1), QByteArray(1, '\0'));
  EXPECT_FALSE(f.LedsOn->isChecked());
  ClickCheckBox(f.LedsOn);
  ASSERT_EQ(Sent.Packets.size(), 2u);
  EXPECT_EQ(Sent.Packets[1], BuildLedsCommand(box->BoxMac(), true));
  EXPECT_EQ(Sent.Packets[1].right(1), QByteArray(1, '\xFF'));
  // The box reports its LEDs off: the tick follows without a command.
  LedsLevel = 0;
  Report(box, Confirmed(box));
  EXPECT_FALSE(f.LedsOn->isChecked());
  EXPECT_EQ(Sent.Packets.size(), 2u);
}

TEST_F(BoxFrameTest, WebAdministrationFollowsTheBoxsAnswer) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {});
  TTyxFrame& f = Show(box);
  ClickCheckBox(f.CheckBox1);
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], BuildWebAdminCommand(box->BoxMac(), true));
  EXPECT_FALSE(f.CheckBox1->isChecked()) << "the box has not answered yet";
  WebDisabled = true;
  Report(box, Confirmed(box));
  EXPECT_TRUE(f.CheckBox1->isChecked());
}

TEST_F(BoxFrameTest, IdentifyAndRenameSendTheirCommands) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {});
  TTyxFrame& f = Show(box);
  QTest::mouseClick(f.Identify, Qt::LeftButton);
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], BuildIdentifyCommand(box->BoxMac()));
  EXPECT_EQ(f.Identify->toolTip(), "Flash all Leds");

  TypeInto(f.BoxName, "  Truss 2 ");
  QTest::keyClick(f.BoxName, Qt::Key_Return);
  ASSERT_EQ(Sent.Packets.size(), 2u);
  EXPECT_EQ(Sent.Packets[1], BuildSetNameCommand(box->BoxMac(), "Truss 2"));
}

TEST_F(BoxFrameTest, TheAddressOpensTheSetIpDialogFilledFromTheBox) {
  struct TCase {
    uint8_t Dhcp;
    int Entry;
    bool Ticked;
  };
  for (const TCase c : {TCase{0, 0, false}, TCase{3, 3, true}, TCase{12, 2, true}}) {
    SCOPED_TRACE(int(c.Dhcp));
    UseDHCP = c.Dhcp;
    TTyxBox* box = MakeBox(E_Tyx2_10, {});
    TTyxFrame& f = Show(box);
    QString shown;
    int entry = -1;
    bool ticked = false;
    DriveModal([&] { QTest::mouseClick(f.IP, Qt::LeftButton); },
               [&](QWidget* modal) {
                 auto* dialog = qobject_cast<TSetIpCheck*>(modal);
                 ASSERT_NE(dialog, nullptr);
                 shown = dialog->Ip() + '/' + dialog->Mask();
                 entry = dialog->ComboBox1->currentIndex();
                 ticked = dialog->DHCP->isChecked();
                 TypeInto(dialog->MaskEdit(4), "9");
                 QTest::mouseClick(dialog->Button1, Qt::LeftButton);
               });
    EXPECT_EQ(shown, "10.0.1.5/255.255.0.0");
    EXPECT_EQ(entry, c.Entry);
    EXPECT_EQ(ticked, c.Ticked);
    ASSERT_EQ(Sent.Packets.size(), 1u);
    EXPECT_EQ(Sent.Packets[0], BuildSetIpCommand(box->BoxMac(), 0x0A000109, 0xFFFF0000, uint8_t(c.Entry)));
    EXPECT_EQ(f.Status->text(), "Rebooting") << "the box restarts with its new settings";
    EXPECT_FALSE(f.Status->isEnabled());
  }
  // The "Set IP…" button opens the same dialog; cancelled, it sends nothing.
  TTyxFrame& f = *frame;
  Sent.Packets.clear();
  DriveModal([&] { QTest::mouseClick(f.SetIp, Qt::LeftButton); },
             [&](QWidget* modal) { EXPECT_NE(qobject_cast<TSetIpCheck*>(modal), nullptr); });
  EXPECT_TRUE(Sent.Packets.empty());
}

TEST_F(BoxFrameTest, TheActivityLedBlinksWhileTheBoxIsAliveAndIsDarkWhileItIsNot) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {});
  TTyxFrame& f = Show(box);
  ASSERT_FALSE(f.ComLed1->Lit());
  Activity(box);
  EXPECT_TRUE(f.ComLed1->Lit());
  Activity(box);
  EXPECT_FALSE(f.ComLed1->Lit()) << "one change per activity notice";
  Activity(box);
  EXPECT_TRUE(f.ComLed1->Lit());

  // Silent for a while but still counted alive: the LED blinks on with every notice.
  AdvanceSeconds(3);
  Activity(box);
  EXPECT_FALSE(f.ComLed1->Lit());
  Activity(box);
  EXPECT_TRUE(f.ComLed1->Lit());
  EXPECT_EQ(f.Status->text(), "Alive");

  // A lit LED goes out at once when the box stops being alive, and the state is greyed.
  ASSERT_TRUE(f.ComLed1->Lit());
  AdvanceSeconds(11);
  Activity(box);
  EXPECT_FALSE(box->Alive());
  EXPECT_FALSE(f.ComLed1->Lit());
  EXPECT_EQ(f.Status->text(), "Not Alive");
  EXPECT_FALSE(f.Status->isEnabled());
  // Back: the state follows, the LED blinks again.
  Report(box, Confirmed(box));
  EXPECT_EQ(f.Status->text(), "Alive");
  EXPECT_TRUE(f.Status->isEnabled());
  Activity(box);
  EXPECT_TRUE(f.ComLed1->Lit());
}

TEST_F(BoxFrameTest, AFrameLetsGoOfADeletedBox) {
  TTyxBox* box = MakeBox(E_Tyx8_10, {});
  TTyxFrame& f = Show(box);
  int gone = 0;
  f.OnBoxGone = [&](TTyxFrame* Sender) {
    EXPECT_EQ(Sender, &f);
    ++gone;
  };
  // The box goes as the tree frees its objects: told first, then freed.
  fBoxes.erase(std::find(fBoxes.begin(), fBoxes.end(), box));
  box->SetTobeDeleted();
  FreeObj(box);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(f.MyBox(), nullptr);
  EXPECT_EQ(f.BoxName->MyObject(), nullptr);
  EXPECT_EQ(f.PortFrames().size(), 1u);
  EXPECT_EQ(f.TyxPortFrame1->MyBox(), nullptr);
  EXPECT_FALSE(f.Panel1->isEnabled());
  // Whatever arrives afterwards finds nothing to touch.
  TTyxBox* other = MakeBox(E_Tyx2_10, {});
  Activity(other);
  other->SetDataChanged(FK_Undefined, 0, false);
  QTest::mouseClick(f.Identify, Qt::LeftButton);
  EXPECT_TRUE(Sent.Packets.empty());
}

TEST_F(BoxFrameTest, AFrameFreedWithItsBoxWhileAPortsDialogIsOpenIsNotTouchedAgain) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_In, tyxp_VelaPool)});
  TTyxFrame& f = Show(box);
  // As in its tool window, the frame goes once its box is gone.
  f.OnBoxGone = [this](TTyxFrame*) { frame.release()->deleteLater(); };
  QPointer<TTyxFrame> alive(&f);
  TTyxPortFrame* port = f.TyxPortFrame1;
  ASSERT_TRUE(port->DMXPoolProps->isVisible());
  bool opened = false;
  DriveModal([&] { ClickCheckBox(port->UnicastCheck); },
             [&](QWidget* modal) {
               opened = qobject_cast<TUniMultiForm*>(modal) != nullptr;
               fBoxes.erase(std::find(fBoxes.begin(), fBoxes.end(), box));
               box->SetTobeDeleted();
               FreeObj(box);
               // The frame, its port frames and the dialog go while the dialog runs.
               QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(Sent.Packets.empty());
}

TEST_F(BoxFrameTest, TheBoxMakesItsFrameThroughTheInstalledHook) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {});
  EXPECT_FALSE(box->CanAdvansedSetup());
  InstallBoxSetupHooks();
  EXPECT_TRUE(box->CanAdvansedSetup());
  QWidget host;
  QObject* made = box->AdvancedSetup(&host);
  auto* setup = qobject_cast<TTyxFrame*>(made);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->parentWidget(), &host);
  EXPECT_EQ(setup->MyBox(), box);
  UninstallBoxSetupHooks();
  EXPECT_FALSE(box->CanAdvansedSetup());
}

// The property editor of a box, as the general browser's editor pane shows
// it, is the same setup frame; it follows the focused box and lets go of a
// deleted one.
TEST_F(BoxFrameTest, ABoxsPropertyEditorIsItsSetupFrame) {
  TTyxBox* two = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet, 1, 2)});
  TTyxBox* eight = MakeBox(E_Tyx8_10, {});
  EXPECT_EQ(two->RQ(RQ_DefaultDoubleEditor), 0) << "without the setup library a box has the default editor";
  InstallBoxSetupHooks();
  struct TUninstall {
    ~TUninstall() { UninstallBoxSetupHooks(); }
  } uninstall;
  EXPECT_GE(two->RQ(RQ_DefaultDoubleEditor), 1) << "a box opens with its editor pane";
  QWidget pane;
  pane.resize(420, 700);
  pane.show();
  TPropsFrame* editor = ShowObjectEditor(two, &pane, &pane);
  auto* props = qobject_cast<TTyxSetupPropsFrame*>(editor);
  ASSERT_NE(props, nullptr);
  ASSERT_EQ(props->SetupFrame()->MyBox(), two);
  EXPECT_EQ(props->SetupFrame()->PortFrames().size(), 2u);
  EXPECT_EQ(props->SetupFrame()->TyxPortFrame1->Edit2->text(), "3");

  // The next focused box takes the same frame.
  EXPECT_EQ(ShowObjectEditor(eight, &pane, &pane), editor);
  EXPECT_EQ(props->SetupFrame()->MyBox(), eight);
  EXPECT_EQ(props->SetupFrame()->PortFrames().size(), 8u);
  Sent.Packets.clear();
  QTest::mouseClick(props->SetupFrame()->Identify, Qt::LeftButton);
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], BuildIdentifyCommand(eight->BoxMac()));

  fBoxes.erase(std::find(fBoxes.begin(), fBoxes.end(), eight));
  eight->SetTobeDeleted();
  FreeObj(eight);
  EXPECT_EQ(props->SetupFrame()->MyBox(), nullptr);
  EXPECT_EQ(props->Myobject(), nullptr);
}

}  // namespace
}  // namespace vela::test
