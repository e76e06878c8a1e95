// The port setup frame: what it shows for each mode and protocol, and what
// the operator's changes send to the box (and what they do not send).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "DialogTestSupport.h"
#include "FrameFixtures.h"
#include "boxsetup/TyxPortFrm.h"
#include "boxsetup/UnicastForm.h"
#include "browser/VelaControls.h"
#include "browser/VelaEdit.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "tyx/TyxCommands.h"

namespace vela::test {
namespace {

// Each Show replaces the previous frame: the unique_ptr deletes it, so a reference returned
// earlier must not be used after the next Show. Sent, Confirmed, Report and SetupCommand come from
// FrameTest. Here Confirmed gives the records the box last confirmed, and Report feeds in new
// records as if the box had answered.
class PortFrameTest : public FrameTest {
 protected:
  // A frame on port Port of Box, shown.
  TTyxPortFrame& Show(TTyxBox* Box, int Port) {
    // The box is set before the port, and the frame is shown and exposed so that isVisible checks
    // on its groups hold.
    frame = std::make_unique<TTyxPortFrame>();
    frame->SetMyBox(Box);
    frame->SetPort(static_cast<uint8_t>(Port));
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    return *frame;
  }
  std::unique_ptr<TTyxPortFrame> frame;
};

// Own visibility: what the frame decided, whether or not it is on screen.
bool Shown(const QWidget* w) { return !w->isHidden(); }

TEST_F(PortFrameTest, EachModeShowsItsGroup) {
  struct TCase {
    TEboxPortMode Mode;
    bool Output, Input;
  };
  for (const TCase c :
       {TCase{P_Disabled, false, false}, TCase{P_Dmx_Out, true, false}, TCase{P_Dmx_In, false, true},
        TCase{P_MidiOut, false, false}, TCase{P_Midi_In, false, false}, TCase{P_DmxFromEther, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.Mode));
    // The frame looks at port 1, the second record; the first port is an Art-Net output. The group
    // title counts ports from one, so it reads "Port 2".
    TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet), PortRecord(c.Mode, tyxp_VelaPool)});
    TTyxPortFrame& f = Show(box, 1);
    EXPECT_EQ(f.GroupBox1->title(), "Port 2");
    // The mode list is in the enum's order, so its index equals the mode's value.
    EXPECT_EQ(f.PM1->currentIndex(), int(c.Mode));
    EXPECT_EQ(Shown(f.DMXOut1), c.Output);
    EXPECT_EQ(Shown(f.DMXIn1), c.Input);
    EXPECT_EQ(Shown(f.T1), c.Input) << "termination belongs to an input";
    EXPECT_TRUE(f.PM1->isVisible());
  }
}

TEST_F(PortFrameTest, AnOutputShowsTheFieldsAndRangesOfItsSourceProtocol) {
  struct TCase {
    TTyxProts Protocol;
    bool Setup;               // the protocol's setup group
    const char* Group;        // caption of the subnet-like field; null: hidden
    int GroupMin, GroupMax;   // its range as the up-down shows it
    const char* Universe;     // caption of the universe-like field; null: hidden
    int UniverseMax;          // shown from one
    bool Patch = false;       // "Edit patch" instead
    bool OffsetMode = false;  // AVAB IPX counting channels
  };
  // The ranges are given as the up-down shows them: a universe shown from 1 up to UniverseMax
  // means stored values 0 to UniverseMax − 1.
  const TCase cases[] = {
      {tyxp_internal, true, nullptr, 0, 0, "Universe", 512},
      {tyxp_HorizonWyg, true, nullptr, 0, 0, "Universe", 512},
      {tyxp_ColorNet, true, nullptr, 0, 0, "Universe", 512},
      {tyxp_VelaPool, true, "Group", 0, 255, "Universe", 256},
      {tyxp_VelaIpx, true, "Group", 0, 255, "Universe", 256},
      {tyxp_ArtNet, true, "SubNet", 0, 15, "Universe", 16},
      {tyxp_Compulite, true, "VC", 1, 16, nullptr, 0},
      {tyxp_AvabIpx, true, "Logical Net", 0, 9, "Universe", 12},
      {tyxp_AvabIpx, true, "Logical Net", 0, 9, "Universe", 6145, false, true},
      {tyxp_Pathport, true, nullptr, 0, 0, "Universe", 128},
      {tyxp_ShowNet, true, "Slot/512", 0, 31, "Offset", 512},
      {tyxp_Hydra, true, "Hydra Net#", 0, 9, "Universe", 8},
      {tyxp_ACNLite, true, nullptr, 0, 0, "Universe", 32767},
      {tyxp_none, false, nullptr, 0, 0, nullptr, 0},
      {tyxp_VelaNetNode, false, nullptr, 0, 0, nullptr, 0},
      {tyxp_Thru, false, nullptr, 0, 0, nullptr, 0},
      {tyxp_ACNLiteFinal, false, nullptr, 0, 0, nullptr, 0},
      {tyxp_Patched1, false, nullptr, 0, 0, nullptr, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "protocol " << int(c.Protocol) << (c.OffsetMode ? " in offset mode" : ""));
    // Every case starts at subnet 0 and universe 0. With fUniverseIsChannel set, AVAB IPX counts
    // channels, so its universe range grows.
    TOnePortSetup record = PortRecord(P_Dmx_Out, c.Protocol, 0, 0);
    record.fUniverseIsChannel = c.OffsetMode ? 1 : 0;
    TTyxPortFrame& f = Show(MakeBox(E_Tyx2_10, {record}), 0);
    EXPECT_EQ(f.ComboBox1->currentData().toInt(), int(c.Protocol)) << "the list shows the port's protocol";
    EXPECT_EQ(Shown(f.ArtSetup1), c.Setup);
    EXPECT_EQ(Shown(f.Patch1Button), c.Patch);
    if (c.Setup) {
      // '*' marks a protocol the box cannot run, as the list test shows; the setup group title
      // drops it.
      QString name = TTyxBox::GetEProtocolName(true, c.Protocol);
      EXPECT_EQ(f.ArtSetup1->title(), name.remove('*') + " Setup");
    }
    // Protocols without a setup group have no numeric fields to check.
    if (!c.Setup) continue;
    EXPECT_EQ(Shown(f.SubNetFrame1), c.Group != nullptr);
    if (c.Group) {
      EXPECT_EQ(f.SubLabel1->text(), c.Group);
      EXPECT_EQ(f.Subnet1->Min(), c.GroupMin);
      EXPECT_EQ(f.Subnet1->Max(), c.GroupMax);
      // Stored subnet 0 shows as the range's minimum: "0" for most protocols and "1" for
      // Compulite's VC.
      EXPECT_EQ(f.Edit1->text(), QString::number(c.GroupMin)) << "subnet 0 as the up-down shows it";
    }
    EXPECT_EQ(Shown(f.DMXOutU1), c.Universe != nullptr);
    if (c.Universe) {
      EXPECT_EQ(f.Ulabel1->text(), c.Universe);
      EXPECT_EQ(f.Universe1->Min(), 1);
      EXPECT_EQ(f.Universe1->Max(), c.UniverseMax);
      EXPECT_EQ(f.Edit2->text(), "1") << "universe 0 shows as 1";
    }
  }
}

TEST_F(PortFrameTest, AStepSendsTheNewNumberAndTheUpDownMovesOnlyWithTheConfirmation) {
  // An Art-Net output at subnet 3 and universe 0, which shows as "1".
  TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet, 3, 0)});
  TTyxPortFrame& f = Show(box, 0);
  ASSERT_EQ(f.Edit1->text(), "3");
  ASSERT_EQ(f.Edit2->text(), "1");

  // The copy is taken before any click, so it holds what the box last confirmed.
  std::vector<TOnePortSetup> expected = Confirmed(box);
  expected[0].Universe = 1;
  // A step up sends universe 1, that is, the shown 2 minus one. The field keeps "1" until Report
  // and UpDateData bring the confirmed value.
  ClickArrow(f.Universe1, true);
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], SetupCommand(box, expected));
  EXPECT_EQ(f.Edit2->text(), "1") << "the frame shows what the box confirmed";
  Report(box, expected);
  f.UpDateData();
  EXPECT_EQ(f.Edit2->text(), "2");

  // The edit's Up key steps the subnet.
  expected[0].SubNet = 4;
  // The key step sends subnet 4 together with the confirmed universe 1, while the field still
  // shows 3.
  f.Edit1->setFocus();
  QTest::keyClick(f.Edit1, Qt::Key_Up);
  ASSERT_EQ(Sent.Packets.size(), 2u);
  EXPECT_EQ(Sent.Packets[1], SetupCommand(box, expected));
  EXPECT_EQ(f.Edit1->text(), "3");
}

// Art-Net counts its universe from 0 while the frame shows it from 1: the
// universe's tip names the number sent and the Port-Address; other protocols
// count alike everywhere and have no such tip.
TEST_F(PortFrameTest, AnArtNetUniverseSaysWhatIsSent) {
  // The output at sub-net 10, universe 7 shows as 8. The tip gives the 7 that is actually sent.
  TTyxBox* box =
      MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet, 10, 7), PortRecord(P_Dmx_In, tyxp_ArtNet, 2, 0)});
  const QString sent =
      QStringLiteral("Universe 8 \u2014 sent as 7\nArt-Net universe 7 (Sub-Net 10, Port-Address 0:10:7)");
  TTyxPortFrame& out = Show(box, 0);
  EXPECT_EQ(out.Edit2->text(), "8");
  EXPECT_EQ(out.Universe1->toolTip(), sent);
  EXPECT_EQ(out.Edit2->toolTip(), sent);
  // This Show deletes the frame behind out, which is not used again.
  TTyxPortFrame& in = Show(box, 1);
  EXPECT_EQ(in.Edit5->toolTip(),
            QStringLiteral("Universe 1 \u2014 sent as 0\nArt-Net universe 0 (Sub-Net 2, Port-Address 0:2:0)"));

  // A pool port at universe 4 shows 5 but has no tip, since it counts the same way on both sides.
  TTyxBox* pool = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_VelaPool, 3, 4)});
  TTyxPortFrame& f = Show(pool, 0);
  EXPECT_EQ(f.Edit2->text(), "5");
  EXPECT_TRUE(f.Universe1->toolTip().isEmpty());
}

TEST_F(PortFrameTest, ACompuliteInputCountsItsVirtualConsoleFromOne) {
  // Stored subnet 4 shows as VC 5; SubInc gives this offset of one.
  TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet), PortRecord(P_Dmx_In, tyxp_Compulite, 4, 2)});
  TTyxPortFrame& f = Show(box, 1);
  EXPECT_EQ(f.OutGroup1->text(), "VC");
  EXPECT_EQ(f.Edit6->text(), "5");
  EXPECT_EQ(f.SubInc(), 1);
  EXPECT_FALSE(Shown(f.DMXInU1)) << "Compulite has no universe-like field";
  ClickArrow(f.InG1, true);
  // Confirmed still returns the old records after the click, because nothing was reported. The
  // step sends the stored 4 plus one, not the shown 5 plus one.
  std::vector<TOnePortSetup> expected = Confirmed(box);
  expected[1].SubNet = 5;
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], SetupCommand(box, expected));
}

TEST_F(PortFrameTest, AStepPastTheEndOfTheRangeWrapsInTheFieldsWidthOrIsRefused) {
  struct TCase {
    const char* What;
    TOnePortSetup Record;
    bool Universe;  // else the subnet-like field
    bool Up;
    const char* Shows;
    int Sends;  // the number the box is sent, -1 for nothing
  };
  // Art-Net universe 15 and Hydra universe 7 are already at the top of their range, and Art-Net
  // subnet 15 at its maximum, so a step up is refused. Universe 0 down would become 65535 in 16
  // bits, past every limit, and is refused. The pool group is 8 bits wide, so it wraps 0 → 255 and
  // 255 → 0 and is sent.
  const TCase cases[] = {
      {"Art-Net universe 15 up", PortRecord(P_Dmx_Out, tyxp_ArtNet, 0, 15), true, true, "16", -1},
      {"Art-Net subnet 15 up", PortRecord(P_Dmx_Out, tyxp_ArtNet, 15, 0), false, true, "15", -1},
      {"universe 0 down: 65535, beyond the limit", PortRecord(P_Dmx_Out, tyxp_ArtNet, 0, 0), true, false, "1", -1},
      {"pool group 0 down: 255 in 8 bits", PortRecord(P_Dmx_Out, tyxp_VelaPool, 0, 0), false, false, "0", 255},
      {"pool group 255 up: 0 in 8 bits", PortRecord(P_Dmx_Out, tyxp_VelaPool, 255, 0), false, true, "255", 0},
      {"input Hydra universe 7 up", PortRecord(P_Dmx_In, tyxp_Hydra, 0, 7), true, true, "8", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTyxBox* box = MakeBox(E_Tyx2_10, {c.Record});
    TTyxPortFrame& f = Show(box, 0);
    const bool output = c.Record.Direction == P_Dmx_Out;
    // The up-down and the edit are picked by the port's direction: the output group or the input
    // group.
    TUpDown* updown = c.Universe ? (output ? f.Universe1 : f.InU1) : (output ? f.Subnet1 : f.InG1);
    QLineEdit* edit = c.Universe ? (output ? f.Edit2 : f.Edit5) : (output ? f.Edit1 : f.Edit6);
    // Clearing first means only packets from the click are counted.
    Sent.Packets.clear();
    ClickArrow(updown, c.Up);
    EXPECT_EQ(edit->text(), c.Shows) << "the up-down moves only with the confirmation";
    if (c.Sends < 0) {
      EXPECT_TRUE(Sent.Packets.empty());
      // A refused step also leaves the port's pending setup equal to the starting record.
      EXPECT_EQ(*box->PendingSetup(0), c.Record) << "nothing is waiting to be sent either";
      continue;
    }
    std::vector<TOnePortSetup> expected = Confirmed(box);
    if (c.Universe)
      expected[0].Universe = static_cast<uint16_t>(c.Sends);
    else
      expected[0].SubNet = static_cast<uint8_t>(c.Sends);
    ASSERT_EQ(Sent.Packets.size(), 1u);
    EXPECT_EQ(Sent.Packets[0], SetupCommand(box, expected));
  }
}

TEST_F(PortFrameTest, AProtocolPickedFromTheListIsSentOnceAndShownOnceConfirmed) {
  // Subnet 20 and universe 200 fit the pool's ranges but exceed Art-Net's.
  TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_VelaPool, 20, 200)});
  TTyxPortFrame& f = Show(box, 0);
  ASSERT_EQ(f.ComboBox1->currentText(), "VelaNet DMX Pool");
  // Every output protocol, alphabetical; those the box cannot run are shown but cannot be picked.
  QStringList names;
  // Items marked '*' are disabled in the combo's model but still listed.
  for (int i = 0; i < f.ComboBox1->count(); ++i) {
    names << f.ComboBox1->itemText(i);
    auto* model = qobject_cast<QStandardItemModel*>(f.ComboBox1->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->item(i)->isEnabled(), !names.back().contains('*')) << names.back().toStdString();
  }
  QStringList sorted = names;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(names.size(), 17);

  ASSERT_TRUE(ChooseItem(f.ComboBox1, "Art-Net"));
  std::vector<TOnePortSetup> expected = Confirmed(box);
  expected[0].EProtocol = tyxp_ArtNet;
  // Switching to Art-Net clamps both numbers to its maximum of 15, so the universe later shows as
  // 16.
  expected[0].SubNet = 15;  // cut to Art-Net's limits
  expected[0].Universe = 15;
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], SetupCommand(box, expected));
  EXPECT_EQ(f.ComboBox1->currentText(), "VelaNet DMX Pool") << "until the box confirms";
  Report(box, expected);
  f.UpDateData();
  EXPECT_EQ(f.ComboBox1->currentText(), "Art-Net");
  EXPECT_EQ(f.SubLabel1->text(), "SubNet");
  EXPECT_EQ(f.Edit2->text(), "16");
  // The refresh after the confirmation sends nothing further.
  EXPECT_EQ(Sent.Packets.size(), 1u);
}

TEST_F(PortFrameTest, TheInputListOffersTheInputProtocols) {
  TTyxPortFrame& f = Show(MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_In, tyxp_ArtNet)}), 0);
  QStringList names;
  for (int i = 0; i < f.OutProto1->count(); ++i) names << f.OutProto1->itemText(i);
  // The list begins with a "--------" entry; the others are in alphabetical order.
  EXPECT_EQ(names, (QStringList{"--------", "Art-Net", "ColorNet", "Compulite", "E1.31-2009 sACN", "E1.31-Draft sACN",
                                "Hydra Network", "Pathport", "ShowNet", "VelaNet DMX Pool", "VelaNet IPX"}));
  EXPECT_EQ(f.OutProto1->currentText(), "Art-Net");
}

TEST_F(PortFrameTest, ModeAndTerminationChangesAreSentAndShownOnceConfirmed) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet, 1, 2)});
  TTyxPortFrame& f = Show(box, 0);
  // The mode is sent at once but shown only after the box confirms it. Termination belongs to an
  // input, so the tick appears only then.
  ASSERT_TRUE(ChooseItem(f.PM1, "DMX In"));
  std::vector<TOnePortSetup> expected = Confirmed(box);
  expected[0].Direction = P_Dmx_In;
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], SetupCommand(box, expected));
  EXPECT_EQ(f.PM1->currentText(), "DMX Out");
  Report(box, expected);
  f.UpDateData();
  EXPECT_EQ(f.PM1->currentText(), "DMX In");
  ASSERT_TRUE(f.T1->isVisible());
  EXPECT_FALSE(f.T1->isChecked());

  // The click sends Termination 1, yet the tick stays off until that value is reported back.
  ClickCheckBox(f.T1);
  expected[0].Termination = 1;
  ASSERT_EQ(Sent.Packets.size(), 2u);
  EXPECT_EQ(Sent.Packets[1], SetupCommand(box, expected));
  EXPECT_FALSE(f.T1->isChecked()) << "the tick follows the box";
  Report(box, expected);
  f.UpDateData();
  EXPECT_TRUE(f.T1->isChecked());
}

TEST_F(PortFrameTest, AnOpenListKeepsTheOperatorsHighlightThroughRefreshes) {
  TTyxBox* box = MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_Out, tyxp_ArtNet)});
  TTyxPortFrame& f = Show(box, 0);
  // While the list is open the box reports another mode and protocol.
  std::vector<TOnePortSetup> changed = Confirmed(box);
  changed[0].Direction = P_Disabled;
  changed[0].EProtocol = tyxp_VelaPool;
  // For each list, the popup is opened and the highlight is moved one row down. The box then
  // reports a changed mode and protocol.
  for (QComboBox* list : {f.PM1, f.ComboBox1}) {
    list->showPopup();
    ASSERT_TRUE(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Down);
    const int highlighted = list->view()->currentIndex().row();
    const QString shown = list->currentText();
    // The highlight must differ from the current item, or a reset by the refresh would go
    // unnoticed.
    ASSERT_NE(highlighted, list->currentIndex());
    Report(box, changed);
    f.UpDateData();
    // While the popup is open, the refresh moves neither the highlight nor the current text.
    EXPECT_EQ(list->view()->currentIndex().row(), highlighted);
    EXPECT_EQ(list->currentText(), shown);
    list->hidePopup();
    // The original record is reported back after closing, so the next list starts from the same
    // state.
    Report(box, {PortRecord(P_Dmx_Out, tyxp_ArtNet)});
    f.UpDateData();
  }
  // Highlighting alone sends nothing to the box.
  EXPECT_TRUE(Sent.Packets.empty());
}

TEST_F(PortFrameTest, ThePoolInputsDistributionIsChangedOnlyThroughTheDialog) {
  // Firmware that cannot send by unicast shows no distribution panel.
  TTyxPortFrame& old = Show(MakeBox(E_Tyx2_10, {PortRecord(P_Dmx_In, tyxp_VelaPool)}, MakeFirmVersion(1, 5, 7, 0)), 0);
  EXPECT_FALSE(Shown(old.DMXPoolProps));

  TOnePortSetup record = PortRecord(P_Dmx_In, tyxp_VelaPool, 2, 3);
  record.SourceIP = 0xC000020A;  // 192.0.2.10, a documentation address: only data here
  TTyxBox* box = MakeBox(E_Tyx2_10, {record});
  TTyxPortFrame& f = Show(box, 0);
  ASSERT_TRUE(f.DMXPoolProps->isVisible());
  EXPECT_FALSE(f.UnicastCheck->isChecked());
  EXPECT_EQ(f.UnicastIp->Text(), "Multicast");

  // A click on the check box opens the dialog; cancelled, nothing changes.
  QString shownAddress;
  bool shownUnicast = true;
  // DriveModal runs the first callable, which opens the dialog, and passes the modal dialog to the
  // second callable. Here the dialog starts with the record's source address and unicast unticked,
  // and Button2 cancels it.
  DriveModal([&] { ClickCheckBox(f.UnicastCheck); },
             [&](QWidget* modal) {
               auto* dialog = qobject_cast<TUniMultiForm*>(modal);
               ASSERT_NE(dialog, nullptr);
               shownAddress = dialog->Edit1->text();
               shownUnicast = dialog->UnicastCheck->isChecked();
               QTest::mouseClick(dialog->Button2, Qt::LeftButton);
             });
  EXPECT_EQ(shownAddress, "192.0.2.10");
  EXPECT_FALSE(shownUnicast);
  EXPECT_FALSE(f.UnicastCheck->isChecked());
  EXPECT_TRUE(Sent.Packets.empty());

  // Unicast to an address, confirmed by OK, from a click on the address.
  DriveModal([&] { QTest::mouseClick(f.UnicastIp, Qt::LeftButton); },
             [&](QWidget* modal) {
               // A click on the address opens the same dialog. Ticking unicast, typing an address
               // and pressing Button1 sends Unicast 1 with the typed address in SourceIP, and the
               // panel's tick waits for the box's confirmation.
               auto* dialog = qobject_cast<TUniMultiForm*>(modal);
               ASSERT_NE(dialog, nullptr);
               ClickCheckBox(dialog->UnicastCheck);
               TypeInto(dialog->Edit1, "192.0.2.20");
               QTest::mouseClick(dialog->Button1, Qt::LeftButton);
             });
  std::vector<TOnePortSetup> expected = Confirmed(box);
  expected[0].Unicast = 1;
  expected[0].SourceIP = 0xC0000214;
  ASSERT_EQ(Sent.Packets.size(), 1u);
  EXPECT_EQ(Sent.Packets[0], SetupCommand(box, expected));
  EXPECT_FALSE(f.UnicastCheck->isChecked()) << "until the box confirms";
  Report(box, expected);
  f.UpDateData();
  EXPECT_TRUE(f.UnicastCheck->isChecked());
  EXPECT_EQ(f.UnicastIp->Text(), "192.0.2.20");
}

}  // namespace
}  // namespace vela::test
