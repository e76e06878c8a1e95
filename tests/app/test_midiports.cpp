// The MIDI ports in the program, over a fake MIDI system: "Tools" -> "MIDI
// Ports..." opens a browser over the MIDI object, a port opens and closes by
// its "Port Open" cell, time code arriving on the driver's thread shows in
// the port's row, "Refresh" lists new devices, the Object Explorer shows the
// MIDI object beside the box manager, and a computer without devices gets an
// empty MIDI object and no error.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <thread>

#include "AppTestSupport.h"
#include "app/BrowserForm.h"
#include "app/ExplorerRoot.h"
#include "app/MidiPortsWindow.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaImages.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/PropertiesFrame.h"
#include "common/FakeMidi.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "framework/StatusList.h"
#include "midi/MidiDevices.h"
#include "tyx/TyxBoxes.h"

namespace vela::testing {
namespace {

enum { kColPort = 0, kColOpen = 1, kColTime = 2, kColFrames = 3 };

class MidiPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    midi->InputList = {{0, "Lighting Desk Timecode"}};
    midi->OutputList = {{0, "USB MIDI Interface"}, {1, "Midi Through"}};
  }
  void TearDown() override {
    QList<QPointer<TGeneralBrowser>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<TGeneralBrowser*>(w)) open << b;
    for (const QPointer<TGeneralBrowser>& b : open) delete b.data();
    form.reset();
  }
  TBasicVelaAppForm1& Form() {
    if (!form) form = std::make_unique<TBasicVelaAppForm1>(options);
    return *form;
  }
  // Opens the window by mouse through the menu bar.
  TGeneralBrowser* OpenByMenu() {
    Form().show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    if (!test::ChooseFromMenuBar(form->MainMenu1, form->MenuTools(), form->MidiPorts1)) return nullptr;
    return qobject_cast<TGeneralBrowser*>(form->ToolWindows()->Find(QStringLiteral("MidiPorts")));
  }
  static QModelIndex Cell(TGeneralBrowser* Window, TVelaObject* Obj, int Column) {
    const QModelIndex row = Window->VelaBrowser1->SearchForNode(Obj);
    return row.isValid() ? row.sibling(row.row(), Column) : QModelIndex();
  }
  static QString Text(TGeneralBrowser* Window, TVelaObject* Obj, int Column) {
    return Cell(Window, Obj, Column).data().toString();
  }
  // Activates a cell as a user does: a double click on it, or a click and Return.
  static void Activate(TGeneralBrowser* Window, const QModelIndex& Cell, bool ByReturn = false) {
    TBrowserView* view = Window->VelaBrowser1->TreeView();
    const QPoint at = view->visualRect(Cell).center();
    if (ByReturn) {
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
      QTest::keyClick(view, Qt::Key_Return);
    } else {
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
  }

  TFakeMidiScope midi;
  // The program's image data module: the tree's notifications reach the views through it.
  TImagedata images;
  TMainWindowOptions options = LoopbackOptions();
  std::unique_ptr<TBasicVelaAppForm1> form;
};

TEST_F(MidiPortsTest, ToolsMenuOpensABrowserOverTheMidiObjectWithARowPerPort) {
  TGeneralBrowser* window = OpenByMenu();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(form->MidiPorts1->text(), QStringLiteral("&MIDI Ports..."));
  TMidiDevices* devices = form->MidiDevices();
  EXPECT_EQ(window->BrowserObject(), static_cast<TVelaObject*>(devices));
  ASSERT_EQ(devices->InPorts()->Subcount(), 1);
  ASSERT_EQ(devices->OutPorts()->Subcount(), 2);
  // Both collections are open: every port has its row with its columns.
  for (TVelaObject* port : {devices->InPorts()->Sub(0), devices->OutPorts()->Sub(0), devices->OutPorts()->Sub(1)}) {
    EXPECT_TRUE(window->VelaBrowser1->TreeView()->visualRect(Cell(window, port, kColPort)).isValid())
        << port->Name().toStdString();
    EXPECT_EQ(Text(window, port, kColPort), port->Name());
    EXPECT_EQ(Text(window, port, kColTime), QStringLiteral("00:00:00:00"));
  }
  auto* bar = window->findChild<TMidiPortsBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Found->text(),
            QStringLiteral("1 input, 2 outputs. Double-click \"Port Open\" to open or close a port."));
  // The box manager knows the port collections.
  EXPECT_EQ(form->BoxManager()->MidiInPorts(), devices->InPorts());
  EXPECT_EQ(form->BoxManager()->MidiOutPorts(), devices->OutPorts());
}

TEST_F(MidiPortsTest, PortOpenCellOpensAndClosesThePort) {
  TGeneralBrowser* window = OpenByMenu();
  ASSERT_NE(window, nullptr);
  tMidiOutPort* port = form->MidiDevices()->OutPorts()->Port(0);
  Activate(window, Cell(window, port, kColOpen));
  EXPECT_TRUE(port->Open());
  EXPECT_EQ(midi->OpenOutputs(), 1);
  EXPECT_EQ(Text(window, port, kColPort), QStringLiteral("USB MIDI Interface Port Open 1"));

  Activate(window, Cell(window, port, kColOpen), true);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(midi->OpenOutputs(), 0);
  EXPECT_EQ(Text(window, port, kColPort), QStringLiteral("USB MIDI Interface"));

  // A device that cannot be opened says why in its row.
  midi->FailWith[QStringLiteral("Midi Through")] = MIDIERR_Allocated;
  tMidiOutPort* busy = form->MidiDevices()->OutPorts()->Port(1);
  Activate(window, Cell(window, busy, kColOpen));
  EXPECT_FALSE(busy->Open());
  EXPECT_EQ(Text(window, busy, kColPort), QStringLiteral("Midi Through Err: Port already allocated"));
}

TEST_F(MidiPortsTest, TimeCodeFromTheDriversThreadShowsInThePortsRow) {
  TGeneralBrowser* window = OpenByMenu();
  ASSERT_NE(window, nullptr);
  tMidiInPort* port = form->MidiDevices()->InPorts()->Port(0);
  Activate(window, Cell(window, port, kColOpen));
  ASSERT_TRUE(port->Open());
  // 01:02:03:12 at 25 frames a second, from the driver's thread.
  std::thread driver([this] {
    for (uint8_t data : {0x0C, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72}) midi->Deliver(TBytes{0xF1, data});
  });
  driver.join();
  EXPECT_TRUE(WaitUntil([&] { return Text(window, port, kColTime) == QStringLiteral("01:02:03:12"); }, 3000))
      << Text(window, port, kColTime).toStdString();
  EXPECT_EQ(Text(window, port, kColFrames), QStringLiteral("25 Fps"));
  EXPECT_EQ(Text(window, port, 4), QStringLiteral("F1 72"));
  // The row on screen repaints with every status pass that follows a change.
  bool watched = false;
  for (TStatusDirty* entry : TheStatusList()->EntriesOf(window->VelaBrowser1))
    watched = watched || (entry->Source == port && entry->WantStatusData.Has(MPD_Time));
  EXPECT_TRUE(watched);

  // A picture for the documentation when asked for.
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    window->VelaBrowser1->FocusObject(port);
    QTest::qWait(300);
    EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QStringLiteral("midi.png"))));
  }
}

TEST_F(MidiPortsTest, RefreshListsDevicesPluggedInMeanwhile) {
  TGeneralBrowser* window = OpenByMenu();
  ASSERT_NE(window, nullptr);
  auto* bar = window->findChild<TMidiPortsBar*>();
  ASSERT_NE(bar, nullptr);
  midi->InputList.push_back({1, "Keyboard"});
  QTest::mouseClick(bar->widgetForAction(bar->Refresh1), Qt::LeftButton);
  TMidiInPorts* inputs = form->MidiDevices()->InPorts();
  ASSERT_EQ(inputs->Subcount(), 2);
  EXPECT_TRUE(WaitUntil([&] { return Cell(window, inputs->Sub(1), kColPort).isValid(); }, 3000));
  EXPECT_EQ(Text(window, inputs->Sub(1), kColPort), QStringLiteral("Keyboard"));
  EXPECT_EQ(bar->Found->text(),
            QStringLiteral("2 inputs, 2 outputs. Double-click \"Port Open\" to open or close a port."));
}

TEST_F(MidiPortsTest, ObjectExplorerShowsTheMidiObjectBesideTheBoxManager) {
  Form().show();
  TGeneralBrowser* explorer = form->OpenObjectExplorer();
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->BrowserObject(), static_cast<TVelaObject*>(form->ExplorerRoot()));
  EXPECT_EQ(form->ExplorerRoot()->NodeText(), QStringLiteral("Devices"));
  const QModelIndex boxes = explorer->VelaBrowser1->SearchForNode(form->BoxManager());
  const QModelIndex midiRow = explorer->VelaBrowser1->SearchForNode(form->MidiDevices());
  ASSERT_TRUE(boxes.isValid());
  ASSERT_TRUE(midiRow.isValid());
  EXPECT_EQ(boxes.parent(), midiRow.parent());
  EXPECT_EQ(explorer->FocusedObject(), form->BoxManager());
  // Below it the two collections, and their ports, each with its fields beside the tree.
  TVelaObject* port = form->MidiDevices()->OutPorts()->Sub(1);
  explorer->VelaBrowser1->FocusObject(port);
  EXPECT_TRUE(explorer->VelaBrowser1->SearchForNode(port).isValid());
  EXPECT_EQ(explorer->FocusedObject(), port);
  ASSERT_NE(explorer->CurrentPropsFrame(), nullptr);
  EXPECT_EQ(explorer->CurrentPropsFrame()->Myobject(), port);
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QTest::qWait(300);
    EXPECT_TRUE(explorer->grab().save(QDir(dir).filePath(QStringLiteral("explorer-midi.png"))));
  }
  // The showing root owns neither.
  EXPECT_EQ(form->BoxManager()->SOwner(), nullptr);
  EXPECT_EQ(form->MidiDevices()->SOwner(), nullptr);
  EXPECT_FALSE(form->ExplorerRoot()->DeleteOk(form->MidiDevices()));
}

TEST_F(MidiPortsTest, WithoutDevicesTheMidiObjectIsEmptyAndTheBarSaysWhy) {
  midi->InputList.clear();
  midi->OutputList.clear();
  midi->UnavailableText = QStringLiteral("no ALSA sequencer (/dev/snd/seq) on this computer");
  TGeneralBrowser* window = OpenByMenu();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(form->MidiDevices()->InPorts()->Subcount(), 0);
  EXPECT_EQ(form->MidiDevices()->OutPorts()->Subcount(), 0);
  const QModelIndex in = window->VelaBrowser1->SearchForNode(form->MidiDevices()->InPorts());
  ASSERT_TRUE(in.isValid());
  EXPECT_EQ(window->VelaBrowser1->Model()->rowCount(in), 0);
  auto* bar = window->findChild<TMidiPortsBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Found->text(),
            QStringLiteral("No MIDI devices found: no ALSA sequencer (/dev/snd/seq) on this computer"));
  EXPECT_TRUE(bar->Found->isVisible());
}

TEST_F(MidiPortsTest, TheWindowComesBackAtTheNextStart) {
  ASSERT_NE(OpenByMenu(), nullptr);
  form->close();
  form.reset();
  TBasicVelaAppForm1 second(options);
  auto* window = qobject_cast<TGeneralBrowser*>(second.ToolWindows()->Find(QStringLiteral("MidiPorts")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->BrowserObject(), static_cast<TVelaObject*>(second.MidiDevices()));
  EXPECT_NE(window->findChild<TMidiPortsBar*>(), nullptr);
  delete window;
}

}  // namespace
}  // namespace vela::testing
