// The box setup window end to end: opened from a box's context menu in the
// real main window, driven by mouse and keys, against the box simulator on
// loopback. Every change is checked in the bytes that reached the simulated
// box and in what the frame shows once the box has reported again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <algorithm>

#include "SimulatedNetwork.h"
#include "app/BoxSetupWindows.h"
#include "app/NoNameForm.h"
#include "app/ToolWindows.h"
#include "boxsetup/ComLed.h"
#include "boxsetup/TyxPortFrm.h"
#include "boxsetup/TyxSetup.h"
#include "browser/VelaEdit.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "dmx/DeviceClock.h"
#include "tyx/TyxCommands.h"

namespace vela::testing {
namespace {

using test::ChooseItem;
using test::ClickArrow;

// A port record written out field by field, as the box reads it.
QByteArray RecordBytes(const TOnePortSetup& r) {
  QByteArray b;
  b.append(char(r.EProtocol));                                                    // 0: protocol
  b.append(char(r.Direction));                                                    // 1: mode
  b.append(char(r.Termination));                                                  // 2: termination
  b.append(char(r.DmxSpeed));                                                     // 3: DMX speed
  b.append(char(r.SubNet));                                                       // 4: subnet
  b.append(char(r.Universe & 0xFF)).append(char(r.Universe >> 8));                // 5: universe, little-endian
  b.append(char(r.fUniverseIsChannel));                                           // 7: offset mode
  for (int shift : {24, 16, 8, 0}) b.append(char((r.SourceIP >> shift) & 0xFF));  // 8: source, first octet first
  b.append(char(r.Unicast));                                                      // 12: unicast
  b.append(char(r.DSize & 0xFF)).append(char(r.DSize >> 8));                      // 13: channel count, little-endian
  b.append(char(r.Timeout));                                                      // 15: time-out
  b.append(reinterpret_cast<const char*>(r.SourceName.data()), 43);               // 16: source name
  return b;
}

class BoxSetup : public SimulatedNetwork {
 protected:
  void TearDown() override {
    SetDeviceClock({});
    SimulatedNetwork::TearDown();
  }

  // Opens the setup window of sim box Box from its row's context menu.
  TNoNameWindow* OpenSetup(int Box) {
    if (!Window().isActiveWindow()) {
      Window().activateWindow();
      if (!QTest::qWaitForWindowActive(&Window())) return nullptr;
    }
    const QModelIndex cell = CellOf(RowOfBox(Box), QStringLiteral("Name"));
    if (!cell.isValid()) return nullptr;
    QWidget* viewport = View().viewport();
    const QPoint at = View().visualRect(cell).center();
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &e);
    QMenu* menu = Browser().PopupMenu2();
    if (!WaitUntil([&] { return menu->isVisible(); }, 1000)) return nullptr;
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("Advanced Setup\u2026") && a->isVisible()) entry = a;
    if (!entry) {
      menu->close();
      return nullptr;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    WaitUntil([&] { return !menu->isVisible(); }, 1000);
    auto* window =
        qobject_cast<TNoNameWindow*>(Window().ToolWindows()->Find(kBoxSetupWindowKind, BoxSetupKey(*BoxOf(Box))));
    if (window && !QTest::qWaitForWindowExposed(window)) return nullptr;
    return window;
  }
  static TTyxFrame* FrameIn(TNoNameWindow* Window) {
    return Window ? qobject_cast<TTyxFrame*>(Window->Content()) : nullptr;
  }
  // The box setup windows open now.
  static int SetupWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TNoNameWindow*>(w) && qobject_cast<TTyxFrame*>(static_cast<TNoNameWindow*>(w)->Content()) &&
          w->isVisible())
        ++n;
    return n;
  }

  // The port frame of Port, scrolled into sight.
  static TTyxPortFrame* PortFrame(TTyxFrame* Frame, int Port) {
    TTyxPortFrame* pf = Frame->PortFrames().at(static_cast<size_t>(Port));
    Frame->ScrollBox1->ensureWidgetVisible(pf);
    return pf;
  }
};

// The setup command's bytes: code and MAC, four reserved bytes, then every
// port's record; Changed's record as expected, the others as confirmed.
void ExpectSetupBytes(const QByteArray& Sent, TTyxBox* Box, int Changed, const TOnePortSetup& Expected) {
  const bool eight = Box->NumPorts() == 8;
  ASSERT_EQ(Sent.size(), 8 + 4 + Box->NumPorts() * TOnePortSetup::kSize);
  EXPECT_EQ(uint8_t(Sent[0]), eight ? 102 : 2) << "command code, low byte";
  EXPECT_EQ(uint8_t(Sent[1]), 0) << "command code, high byte";
  EXPECT_EQ(Sent.mid(2, 6), QByteArray(reinterpret_cast<const char*>(Box->BoxMac().data()), 6)) << "MAC";
  EXPECT_EQ(Sent.mid(8, 4), QByteArray(4, '\0')) << "reserved";
  for (int p = 0; p < Box->NumPorts(); ++p) {
    SCOPED_TRACE(::testing::Message() << "record of port " << p + 1);
    const QByteArray record = Sent.mid(12 + p * TOnePortSetup::kSize, TOnePortSetup::kSize);
    EXPECT_EQ(record, RecordBytes(p == Changed ? Expected : *Box->PortSetup(p)));
  }
}

TEST_F(BoxSetup, AProtocolChosenInTheFrameIsSentOnceAndShownAfterTheReportAndABeyondLimitStepIsNot) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx8_10}, 2));
  for (int b = 0; b < 2; ++b) {
    TTyxBox* box = BoxOf(b);
    SCOPED_TRACE(box->KindText().toStdString());
    TNoNameWindow* window = OpenSetup(b);
    ASSERT_NE(window, nullptr) << "no setup window opened";
    TTyxFrame* frame = FrameIn(window);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->MyBox(), box);
    ASSERT_EQ(int(frame->PortFrames().size()), box->NumPorts());

    // An output port; the first port becomes one when the box has none.
    int port = 0;
    while (port < box->NumPorts() && box->PortMode(port) != P_Dmx_Out) ++port;
    if (port == box->NumPorts()) {
      port = 0;
      ASSERT_TRUE(ChooseItem(PortFrame(frame, 0)->PM1, "DMX Out"));
      ASSERT_TRUE(WaitUntil([&] { return box->PortMode(0) == P_Dmx_Out; }, 3000));
    }
    TTyxPortFrame* pf = PortFrame(frame, port);
    SCOPED_TRACE(::testing::Message() << "port " << port + 1);
    ASSERT_EQ(pf->PM1->currentText(), "DMX Out");
    ASSERT_EQ(pf->ComboBox1->currentData().toInt(), int(box->PortProtocol(port)));

    // Hydra cuts most universes to its limit of 8 (shown from one).
    const TTyxProts target = box->PortProtocol(port) == tyxp_Hydra ? tyxp_ArtNet : tyxp_Hydra;
    TOnePortSetup expected = *box->PortSetup(port);
    expected.EProtocol = target;
    expected.Universe = uint16_t(std::min<int>(expected.Universe, box->MaxUniverse(port, target)));
    expected.SubNet = uint8_t(std::min<int>(expected.SubNet, box->MaxSubNet(port, target)));
    const TOnePortSetup before = *box->PortSetup(port);
    Commands.clear();
    ASSERT_TRUE(ChooseItem(pf->ComboBox1, TTyxBox::GetEProtocolName(true, target)));
    // Until the box confirms the list shows what the box runs.
    EXPECT_EQ(pf->ComboBox1->currentData().toInt(), int(before.EProtocol));
    ASSERT_TRUE(WaitUntil([&] { return !Sent().empty(); }, 1000)) << "nothing reached the box";
    ASSERT_EQ(Sent().size(), 1u) << "one pick, one command";
    ExpectSetupBytes(Sent()[0], box, port, expected);
    EXPECT_TRUE(WaitUntil([&] { return pf->ComboBox1->currentData().toInt() == int(target); }, 3000));
    EXPECT_TRUE(Sim().Box(b).Ports[size_t(port)] == expected) << "the box runs what was chosen";
    EXPECT_EQ(pf->ArtSetup1->title(), TTyxBox::GetEProtocolName(true, target) + " Setup");
    EXPECT_EQ(pf->Edit2->text(), QString::number(expected.Universe + 1));
    WaitReports(b, 2);
    EXPECT_EQ(Sent().size(), 1u) << "nothing follows the confirmation";

    // Up to the protocol's last universe, one confirmed step at a time.
    const int top = box->MaxUniverse(port, target) + 1;
    for (int shown = pf->Edit2->text().toInt(); shown < top; ++shown) {
      ClickArrow(pf->Universe1, true);
      ASSERT_TRUE(WaitUntil([&] { return pf->Edit2->text().toInt() == shown + 1; }, 3000));
    }
    // One step beyond is refused: nothing sent, the old value stays.
    Commands.clear();
    ClickArrow(pf->Universe1, true);
    EXPECT_EQ(pf->Edit2->text(), QString::number(top));
    WaitReports(b, 2);
    EXPECT_TRUE(Sent().empty()) << "a universe beyond the limit reached the box";
    EXPECT_EQ(pf->Edit2->text(), QString::number(top));
    EXPECT_EQ(Sim().Box(b).Ports[size_t(port)].Universe, top - 1);
    window->close();
  }
}

TEST_F(BoxSetup, RenamingAndSwitchingTheLedsOffAreSentAsTheirCommands) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx8_10}, 1));
  TTyxFrame* frame = FrameIn(OpenSetup(0));
  ASSERT_NE(frame, nullptr);
  const TEmac mac = Sim().Box(0).Mac();

  Commands.clear();
  frame->BoxName->setFocus();
  frame->BoxName->selectAll();
  QTest::keyClicks(frame->BoxName, "  Truss 3 ");
  QTest::keyClick(frame->BoxName, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return !Sent().empty(); }, 1000)) << "nothing reached the box";
  ASSERT_EQ(Sent().size(), 1u);
  const QByteArray rename = Sent()[0];
  EXPECT_EQ(rename.left(2), QByteArray::fromHex("0400")) << "command 4";
  EXPECT_EQ(rename.mid(2, 6), QByteArray(reinterpret_cast<const char*>(mac.data()), 6));
  EXPECT_EQ(rename.mid(8), QByteArray("\x07Truss 3", 8) + QByteArray(24, '\0')) << "length byte, name, zeros";
  EXPECT_TRUE(WaitUntil([&] { return Sim().Box(0).Name == "Truss 3"; }, 3000));
  // The frame shows the name the box reports.
  EXPECT_TRUE(WaitUntil([&] { return frame->BoxName->text() == "Truss 3"; }, 3000))
      << frame->BoxName->text().toStdString();
  EXPECT_EQ(frame->window()->windowTitle(), BoxOf(0)->GetNodetext()) << "the window is named after the box";

  // LEDs on first when the box has them off, then off.
  if (!frame->LedsOn->isChecked()) {
    test::ClickCheckBox(frame->LedsOn);
    ASSERT_TRUE(WaitUntil([&] { return Sim().Box(0).LedsLevel != 0 && frame->LedsOn->isChecked(); }, 3000));
  }
  Commands.clear();
  test::ClickCheckBox(frame->LedsOn);
  ASSERT_TRUE(WaitUntil([&] { return !Sent().empty(); }, 1000)) << "nothing reached the box";
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], QByteArray::fromHex("0700") + QByteArray(reinterpret_cast<const char*>(mac.data()), 6) +
                           QByteArray(1, '\0'))
      << "command 7 with 0";
  EXPECT_TRUE(WaitUntil([&] { return Sim().Box(0).LedsLevel == 0; }, 3000));
  WaitReports(0, 2);
  EXPECT_FALSE(frame->LedsOn->isChecked());
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(BoxSetup, TheActivityLedBlinksWhileTheBoxIsAliveAndTheStateGreysOnceItIsNot) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // The device clock stands still unless the test moves it.
  TDateTime now = 45000.5;
  SetDeviceClock([&] { return now; });
  ASSERT_TRUE(StartReporting({E_Tyx8_10}, 1));
  TTyxFrame* frame = FrameIn(OpenSetup(0));
  ASSERT_NE(frame, nullptr);
  TTyxBox* box = BoxOf(0);
  TComLed* led = frame->ComLed1;
  EXPECT_TRUE(WaitUntil([&] { return led->Lit(); }, 3000)) << "the LED lights while the box reports";
  EXPECT_TRUE(WaitUntil([&] { return !led->Lit(); }, 3000)) << "and blinks";
  EXPECT_TRUE(WaitUntil([&] { return led->Lit(); }, 3000));
  EXPECT_EQ(frame->Status->text(), "Alive");
  EXPECT_TRUE(frame->Status->isEnabled());

  // Silent for three seconds: the manager still counts the box alive, and the LED blinks on.
  Sim().Stop();
  QTest::qWait(200);
  now += SecondsToDays(3);
  EXPECT_TRUE(WaitUntil([&] { return !led->Lit(); }, 2500));
  EXPECT_TRUE(WaitUntil([&] { return led->Lit(); }, 2500)) << "the LED stayed dark while the box was alive";
  EXPECT_TRUE(box->Alive());

  // Not alive after ten seconds: the state is greyed.
  now += SecondsToDays(11);
  ASSERT_TRUE(WaitUntil([&] { return frame->Status->text() == "Not Alive"; }, 3000))
      << frame->Status->text().toStdString();
  EXPECT_FALSE(frame->Status->isEnabled());
  EXPECT_FALSE(led->Lit());

  // Back: the frame follows.
  ASSERT_TRUE(Sim().Start());
  EXPECT_TRUE(WaitUntil([&] { return frame->Status->text() == "Alive" && frame->Status->isEnabled(); }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return led->Lit(); }, 3000));
  EXPECT_EQ(frame->MyBox(), box);
}

TEST_F(BoxSetup, EachBoxHasOneWindowThatLetsGoOfItsBoxWhenClosedOrWhenTheBoxIsDeleted) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx8_10}, 2));
  TNoNameWindow* first = OpenSetup(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), BoxOf(0)->GetNodetext());
  EXPECT_EQ(FrameIn(first)->PortFrames().size(), 2u);
  // A second request brings the same window forward.
  EXPECT_EQ(OpenSetup(0), first);
  EXPECT_EQ(SetupWindows(), 1);
  TNoNameWindow* second = OpenSetup(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(FrameIn(second)->PortFrames().size(), 8u);
  EXPECT_EQ(SetupWindows(), 2);

  // Closed, the window goes with its frame; the box reports on, a new request opens a new window.
  QPointer<TTyxFrame> closedFrame = FrameIn(first);
  first->close();
  EXPECT_TRUE(WaitUntil([&] { return closedFrame.isNull(); }, 1000)) << "the frame outlived its window";
  WaitReports(0, 2);
  TNoNameWindow* again = OpenSetup(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(FrameIn(again)->MyBox(), BoxOf(0));

  // The eight-port box is deleted (silent, so no report brings it back): its
  // window closes, the other stays bound.
  TTyxBox* kept = BoxOf(0);
  TTyxBox* deleted = BoxOf(1);
  Sim().Stop();
  QPointer<TNoNameWindow> gone = second;
  Boxes().SFree(deleted);
  EXPECT_TRUE(WaitUntil([&] { return gone.isNull() || !gone->isVisible(); }, 1000));
  EXPECT_EQ(SetupWindows(), 1);
  EXPECT_EQ(FrameIn(again)->MyBox(), kept);
  EXPECT_EQ(Window().ToolWindows()->Find(kBoxSetupWindowKind, BoxSetupKey(*kept)), again);
}

TEST_F(BoxSetup, APictureOfTheSetupWindowOfAnEightPortBox) {
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "set VELA_SCREENSHOT_DIR for the picture";
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // The demo's boxes: two each of TYX2-10, TYX2-10/100, TYX8 and uninitialised.
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 8, 1000));
  TNoNameWindow* window = OpenSetup(2);
  ASSERT_NE(window, nullptr);
  // With its activity LED lit.
  EXPECT_TRUE(WaitUntil([&] { return FrameIn(window)->ComLed1->Lit(); }, 3000));
  EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QStringLiteral("boxsetup.png"))));
}

}  // namespace
}  // namespace vela::testing
