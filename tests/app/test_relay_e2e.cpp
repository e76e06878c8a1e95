// Relaying DMX to a WAN box from the Object Explorer, against the simulator
// on loopback: the DMX pool protocol and the boxes' DMX blocks are rows of
// the tree, a pool block dragged onto a WAN box's in block becomes its
// source, and the pool's output switch in the property frame decides
// whether the box hears it (and is remembered).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "SimulatedNetwork.h"
#include "app/BrowserForm.h"
#include "app/LogDock.h"
#include "app/RoutingStore.h"
#include "browser/AllPropsFrame.h"
#include "browser/ObjectDragData.h"
#include "browser/OnePropFrame.h"
#include "browser/VelaCheckBox.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "dmx/DeviceSettings.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "platform/Storage.h"
#include "pool/VelaPoolPackets.h"
#include "pool/VelaProtocol.h"

namespace vela::testing {
namespace {

class RelayExplorer : public SimulatedNetwork {
 protected:
  void SetUp() override {
    SimulatedNetwork::SetUp();
    VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
    // The device settings (the pool's output switch) in a file of the test's own.
    fSettings = TSettingsStorage::OpenIni(fDir.filePath(QStringLiteral("devices.ini")));
    SetDeviceSettings(fSettings.get());
    fConfig.PoolInputs = true;
    fConfig.PoolIntervalMs = 50;
    fConfig.WanBoxes = 1;
    // Box 1 stands behind a router, as the demo's WAN box does: heard only
    // when polled, entered by hand at its address, ports sending channels 11
    // to 20 only.
    OnOptions = [this](TMainWindowOptions& Options) {
      const QString ip = boxsim::BoxAddress(fConfig, 1).toString();
      QFile file(Options.PredefinedFile);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(
          QStringLiteral("[%1]\n%2=Stage\n[%2]\nMin1=11\nMax1=20\n").arg(Options.PredefinedSection, ip).toUtf8());
      fPredefinedFile = Options.PredefinedFile;
    };
  }
  void TearDown() override {
    ObjectDragRunner() = nullptr;
    SimulatedNetwork::TearDown();
    SetDeviceSettings(nullptr);
    if (!fPredefinedFile.isEmpty()) QFile::remove(fPredefinedFile);
  }

  // Starts two two-port boxes and the window, and opens the explorer.
  void StartExplorer() {
    ASSERT_TRUE(Start({E_Tyx2_10}, 2, 100));
    ASSERT_TRUE(WaitUntil([&] { return BoxOf(1) && BoxOf(1)->WanBox() && BoxOf(1)->SetupReceived; }))
        << "the WAN box entered by hand is heard";
    fPool = Boxes().PoolProtocol();
    ASSERT_NE(fPool, nullptr);
    fExplorer = Window().OpenObjectExplorer();
    ASSERT_NE(fExplorer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fExplorer));
    fTree = fExplorer->VelaBrowser1->TreeView();
  }

  QModelIndex Row(TVelaObject* Obj) { return fExplorer->VelaBrowser1->SearchForNode(Obj); }
  // The row of Obj, opened by a click on its expand mark.
  QModelIndex OpenRow(TVelaObject* Obj) {
    const QModelIndex row = Row(Obj);
    if (!row.isValid() || fTree->isExpanded(row)) return row;
    fTree->scrollTo(row);
    const QRect r = fTree->visualRect(row);
    QTest::mouseClick(fTree->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - fTree->indentation() / 2, r.center().y()));
    EXPECT_TRUE(fTree->isExpanded(row)) << Obj->NodeText().toStdString();
    return row;
  }
  // Clicks the row of Obj; its property frame shows beside the tree.
  TallPropsFrm* ClickRow(TVelaObject* Obj) {
    const QModelIndex row = Row(Obj);
    EXPECT_TRUE(row.isValid()) << Obj->NodeText().toStdString();
    fTree->scrollTo(row);
    QTest::mouseClick(fTree->viewport(), Qt::LeftButton, {}, fTree->visualRect(row).center());
    auto* frame = qobject_cast<TallPropsFrm*>(fExplorer->CurrentPropsFrame());
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(frame ? frame->Myobject() : nullptr, Obj);
    return frame;
  }
  // The editor of the frame's field with this caption.
  static QWidget* Field(TallPropsFrm* Frame, const QString& Caption) {
    for (TOnePropFrm* row : Frame ? Frame->Rows() : QList<TOnePropFrm*>{})
      if (row->Label1->text() == Caption) return row->Editor();
    ADD_FAILURE() << "no field " << Caption.toStdString();
    return nullptr;
  }
  // Types Text into the frame's field with this caption.
  void TypeInto(TallPropsFrm* Frame, const QString& Caption, const QString& Text) {
    QWidget* edit = Field(Frame, Caption);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, Text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Clicks a field's check box on its indicator.
  static void ClickCheckBox(QWidget* Box) {
    auto* check = qobject_cast<QCheckBox*>(Box);
    ASSERT_NE(check, nullptr);
    test::ClickCheckBox(check);
  }

  // Sets the pool's first out block, by the keyboard and mouse in its
  // property frame, to the universe the simulated box 0 sends on its DMX-In port.
  TDmxBlock* ListenToBox0() {
    int port = 0;
    while (port < int(Sim().Box(0).Ports.size()) && !Sim().Box(0).PoolInputPort(port)) ++port;
    EXPECT_LT(port, int(Sim().Box(0).Ports.size())) << "box 0 has a DMX input on the pool";
    const TOnePortSetup& setup = Sim().Box(0).Ports[size_t(port)];
    OpenRow(fPool);
    OpenRow(fPool->OutBlocks());
    TDmxBlock* heard = fPool->OutBlocks()->Block(0);
    TallPropsFrm* frame = ClickRow(heard);
    ClickCheckBox(Field(frame, QStringLiteral("Enabled")));
    TypeInto(frame, QStringLiteral("Group"), QString::number(setup.SubNet));
    // Universes are shown from one.
    TypeInto(frame, QStringLiteral("One based Universe"), QString::number(setup.Universe + 1));
    EXPECT_TRUE(heard->Enabled());
    EXPECT_EQ(heard->NetGroup(), setup.SubNet);
    EXPECT_EQ(heard->NetUniverse(), setup.Universe);
    fHeardLevels = [this, port] { return Sim().Box(0).PoolLevels(port); };
    return heard;
  }

  // Presses the mouse on From's row and moves it onto To's row: the drop
  // menu that opens there is answered with Pick.
  void DragRowOnto(TVelaObject* From, TVelaObject* To, const QString& Pick) {
    const QRect to = fTree->visualRect(Row(To));
    const QRect from = fTree->visualRect(Row(From));
    ASSERT_TRUE(to.isValid() && from.isValid());
    // The offscreen platform runs no drag loop: this one carries the drag
    // over the explorer's tree as the platform's would, to To's row.
    ObjectDragRunner() = [this, at = to.center()](QWidget*, TSDrag* Drag) {
      TObjectDragData data(Drag);
      QWidget* viewport = fTree->viewport();
      const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
      QApplication::sendEvent(viewport, &enter);
      QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
      QApplication::sendEvent(viewport, &move);
      if (!enter.isAccepted() || !move.isAccepted()) return false;
      QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
      QApplication::sendEvent(viewport, &drop);
      return drop.isAccepted();
    };
    QTimer::singleShot(0, [this, Pick] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions()) {
        if (a->isVisible()) fDropMenu << a->text();
        if (a->isVisible() && a->text() == Pick) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
          return;
        }
      }
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mousePress(fTree->viewport(), Qt::LeftButton, {}, from.center());
    const QPoint step(0, QApplication::startDragDistance() + 4);
    QTest::mouseMove(fTree->viewport(), from.center() + step / 2);
    QTest::mouseMove(fTree->viewport(), from.center() + step);
    QTest::mouseMove(fTree->viewport(), from.center() + step * 2);
    QTest::mouseRelease(fTree->viewport(), Qt::LeftButton, {}, to.center());
    ObjectDragRunner() = nullptr;
  }

  QTemporaryDir fDir;
  std::unique_ptr<TSettingsStorage> fSettings;
  QString fPredefinedFile;
  TVelaPoolProtocol* fPool = nullptr;
  TGeneralBrowser* fExplorer = nullptr;
  TBrowserView* fTree = nullptr;
  QStringList fDropMenu;
  std::function<TDmxOneBlock()> fHeardLevels;
};

TEST_F(RelayExplorer, ThePoolAndAWanBoxsBlocksAreRowsOfTheTree) {
  StartExplorer();
  TTyxBox* wan = BoxOf(1);
  // Below the manager: the boxes, then the pool.
  const QModelIndex root = Row(&Boxes());
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(fTree->isExpanded(root));
  ASSERT_EQ(fTree->model()->rowCount(root), 3);
  EXPECT_EQ(fTree->model()->index(2, 0, root), Row(fPool));
  EXPECT_EQ(fTree->model()->index(2, 0, root).data().toString(), "VelaNet DMX Pool");
  // Below the WAN box, its in area with one block per port; below the pool its 16 out blocks.
  OpenRow(wan);
  ASSERT_NE(wan->InBlocks(), nullptr);
  const QModelIndex in = OpenRow(wan->InBlocks());
  ASSERT_TRUE(in.isValid());
  EXPECT_EQ(fTree->model()->rowCount(in), wan->InBlocks()->Numblocks());
  EXPECT_EQ(Row(wan->InBlocks()->Block(0)).parent(), in);
  EXPECT_EQ(in.data().toString(), "DMX Output");
  OpenRow(fPool);
  const QModelIndex out = OpenRow(fPool->OutBlocks());
  EXPECT_EQ(out.data().toString(), "DMX Input");
  EXPECT_EQ(fTree->model()->rowCount(out), 16);

  // The pool's output switch is a check box in its property frame; a click
  // reaches the protocol and the device settings.
  TallPropsFrm* frame = ClickRow(fPool);
  auto* output = dynamic_cast<TsaCheckBox*>(Field(frame, QStringLiteral("Output Enabled")));
  ASSERT_NE(output, nullptr);
  EXPECT_FALSE(output->isChecked());
  EXPECT_FALSE(fPool->OutputEnabled());
  ClickCheckBox(output);
  EXPECT_TRUE(fPool->OutputEnabled());
  EXPECT_TRUE(output->isChecked());
  EXPECT_EQ(fSettings->ReadInteger(fPool->RegistryName(), QStringLiteral("OutputEnabled"), -1), 1);

  // Remembered: the next run starts with the output on, and its check box shows it.
  fExplorer = nullptr;
  NextRun();
  fPool = Boxes().PoolProtocol();
  ASSERT_NE(fPool, nullptr);
  EXPECT_TRUE(fPool->OutputEnabled());
  fExplorer = Window().OpenObjectExplorer();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fExplorer));
  fTree = fExplorer->VelaBrowser1->TreeView();
  output = dynamic_cast<TsaCheckBox*>(Field(ClickRow(fPool), QStringLiteral("Output Enabled")));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->isChecked());
  ClickCheckBox(output);
  EXPECT_FALSE(fPool->OutputEnabled());
  EXPECT_EQ(fSettings->ReadInteger(fPool->RegistryName(), QStringLiteral("OutputEnabled"), -1), 0);
}

TEST_F(RelayExplorer, APoolBlockDroppedOnTheWanBoxsInBlockIsRelayedWhileTheOutputIsOn) {
  StartExplorer();
  TTyxBox* wan = BoxOf(1);
  TDmxBlock* heard = ListenToBox0();
  ASSERT_TRUE(WaitUntil([&] { return heard->Levels() == fHeardLevels(); })) << "the pool hears box 0";
  EXPECT_NE(heard->Levels(), TDmxOneBlock{});

  // The drag: from the pool's block onto the WAN box's block of port 0.
  OpenRow(wan);
  OpenRow(wan->InBlocks());
  TDmxBlock* in = wan->InBlocks()->Block(0);
  ASSERT_FALSE(in->Enabled());
  EXPECT_EQ(in->Name(), wan->Name() + ".DmxBlock.1") << "named after the box as heard, not as entered";
  DragRowOnto(heard, in, QStringLiteral("Fetch Reference"));
  EXPECT_EQ(fDropMenu, QStringList({"Cancel", "Fetch Reference"}));
  ASSERT_EQ(in->SingleSource(), heard);
  EXPECT_TRUE(in->Enabled()) << "the drop switches the WAN box's block on";
  EXPECT_EQ(wan->InBlocks()->Block(1)->NumSources(), 0);
  // The source is shown below the block.
  OpenRow(in);
  const QModelIndex sources = OpenRow(in->ACNDevs());
  ASSERT_TRUE(sources.isValid());
  ASSERT_EQ(fTree->model()->rowCount(sources), 1);
  EXPECT_EQ(fTree->model()->index(0, 0, sources).data().toString(), "SourceRef: " + heard->Name());
  // The in block follows its source.
  EXPECT_TRUE(WaitUntil([&] { return in->Levels() == heard->Levels(); }));

  // Nothing reaches the box while the output is off, and its row says so.
  QSignalSpy received(&Sim(), &boxsim::TBoxSimulator::PoolPacketReceived);
  QTest::qWait(400);
  EXPECT_EQ(received.count(), 0);
  EXPECT_EQ(Row(in).data().toString(), in->Name() + QStringLiteral(" \u2014 not sending: Output Enabled is off"));

  // Switched on from the pool's frame: the box hears channels 11 to 20 of its port 0 by unicast.
  ClickCheckBox(Field(ClickRow(fPool), QStringLiteral("Output Enabled")));
  ASSERT_TRUE(fPool->OutputEnabled());
  ASSERT_TRUE(WaitUntil([&] { return received.count() > 0; }));
  EXPECT_EQ(received.at(0).at(0).toInt(), 1) << "only the WAN box";
  const QByteArray datagram = received.at(0).at(1).toByteArray();
  const std::optional<TPoolPacket> packet =
      ParsePoolPacket(std::span(reinterpret_cast<const uint8_t*>(datagram.constData()), size_t(datagram.size())));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Type, PT_PartUniverse);
  EXPECT_EQ(packet->NetGroup, wan->PortSubNet(0));
  EXPECT_EQ(packet->Universe, wan->PortUniverse(0) & 0xFF);
  EXPECT_EQ(packet->Start, 10);
  EXPECT_EQ(packet->Count, 10);
  // The row and the block's frame say that it sends.
  EXPECT_TRUE(WaitUntil([&] { return Row(in).data().toString().contains(QStringLiteral("\u2014 sending, ")); }))
      << Row(in).data().toString().toStdString();
  auto* sending = qobject_cast<QLineEdit*>(Field(ClickRow(in), QStringLiteral("Sending")));
  ASSERT_NE(sending, nullptr);
  EXPECT_TRUE(sending->text().startsWith(QStringLiteral("sending, "))) << sending->text().toStdString();

  // A picture for the documentation when asked for: the pool beside the WAN box's blocks.
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    ClickRow(fPool);
    fTree->scrollTo(fTree->model()->index(0, 0));
    QTest::qWait(300);
    EXPECT_TRUE(fExplorer->grab().save(QDir(dir).filePath(QStringLiteral("relay.png"))));
  }

  // Switched off again: the box hears nothing more.
  ClickCheckBox(Field(ClickRow(fPool), QStringLiteral("Output Enabled")));
  ASSERT_FALSE(fPool->OutputEnabled());
  QTest::qWait(100);
  received.clear();
  QTest::qWait(600);
  EXPECT_EQ(received.count(), 0);
}

TEST_F(RelayExplorer, AWanBlockFedWhileItsPortIsNoPoolInputSaysWhyItDoesNotSend) {
  StartExplorer();
  // The WAN box's port 1 goes to Art-Net: the pool cannot feed it.
  ASSERT_TRUE(SetPort(1, 0, P_Dmx_Out, tyxp_ArtNet));
  TTyxBox* wan = BoxOf(1);
  TDmxBlock* heard = ListenToBox0();
  ClickCheckBox(Field(ClickRow(fPool), QStringLiteral("Output Enabled")));
  ASSERT_TRUE(fPool->OutputEnabled());
  OpenRow(wan);
  OpenRow(wan->InBlocks());
  TDmxBlock* in = wan->InBlocks()->Block(0);
  EXPECT_EQ(Row(in).data().toString(), in->Name()) << "a block without a source says nothing";
  DragRowOnto(heard, in, QStringLiteral("Fetch Reference"));
  ASSERT_EQ(in->SingleSource(), heard);

  const QString why = QStringLiteral("not sending: port 1 is not a pool input");
  EXPECT_TRUE(WaitUntil([&] { return Row(in).data().toString() == in->Name() + QStringLiteral(" \u2014 ") + why; }))
      << Row(in).data().toString().toStdString();
  auto* sending = qobject_cast<QLineEdit*>(Field(ClickRow(in), QStringLiteral("Sending")));
  ASSERT_NE(sending, nullptr);
  EXPECT_EQ(sending->text(), why);
  if (const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR"); !dir.isEmpty())
    fExplorer->grab().save(QDir(dir).filePath(QStringLiteral("relay-not-sending.png")));
  QSignalSpy received(&Sim(), &boxsim::TBoxSimulator::PoolPacketReceived);
  QTest::qWait(400);
  EXPECT_EQ(received.count(), 0);
}

TEST_F(RelayExplorer, TheRoutingComesBackAtTheNextStart) {
  // Box 0 feeds the pool's group 3, universe 5 (stored 4) on its DMX input.
  fConfig.PoolInputs = true;
  StartExplorer();
  for (TOnePortSetup& port : Sim().Box(0).Ports)
    if (port.Direction == P_Dmx_In) port.SubNet = 3, port.Universe = 4;
  TDmxBlock* heard = ListenToBox0();
  ASSERT_EQ(heard->NetGroup(), 3);
  ASSERT_EQ(heard->NetUniverse(), 4);
  ASSERT_TRUE(WaitUntil([&] { return heard->Levels() == fHeardLevels(); })) << "the pool hears box 0";
  TTyxBox* wan = BoxOf(1);
  OpenRow(wan);
  OpenRow(wan->InBlocks());
  DragRowOnto(heard, wan->InBlocks()->Block(0), QStringLiteral("Fetch Reference"));
  ASSERT_EQ(wan->InBlocks()->Block(0)->SingleSource(), heard);
  ClickCheckBox(Field(ClickRow(fPool), QStringLiteral("Output Enabled")));
  ASSERT_TRUE(fPool->OutputEnabled());

  // Quit, and start again with the same settings folder: nobody touches anything.
  const QString routingFile = TRoutingStore::FileFor(fOptions.SettingsFile);
  fExplorer = nullptr;
  Window().close();
  NextRun();
  EXPECT_EQ(QFileInfo(routingFile).dir(), QFileInfo(fOptions.SettingsFile).dir()) << "beside the settings";
  ASSERT_TRUE(QFile::exists(routingFile));
  QSignalSpy received(&Sim(), &boxsim::TBoxSimulator::PoolPacketReceived);
  ASSERT_TRUE(WaitUntil([&] { return received.count() > 0; }, 5000)) << "the WAN box hears the universe again";
  EXPECT_EQ(received.at(0).at(0).toInt(), 1) << "only the WAN box";
  fPool = Boxes().PoolProtocol();
  wan = BoxOf(1);
  TDmxBlock* block = wan->InBlocks()->Block(0);
  heard = fPool->OutBlocks()->Block(0);
  EXPECT_TRUE(heard->Enabled());
  EXPECT_EQ(heard->NetGroup(), 3);
  EXPECT_EQ(heard->NetUniverse(), 4);
  EXPECT_EQ(block->SingleSource(), heard);
  EXPECT_TRUE(WaitUntil([&] { return block->Levels() == fHeardLevels(); }));

  // The explorer shows the source under the WAN box's block.
  fExplorer = Window().OpenObjectExplorer();
  ASSERT_NE(fExplorer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fExplorer));
  fTree = fExplorer->VelaBrowser1->TreeView();
  OpenRow(wan);
  OpenRow(wan->InBlocks());
  OpenRow(block);
  const QModelIndex sources = OpenRow(block->ACNDevs());
  ASSERT_TRUE(sources.isValid());
  ASSERT_EQ(fTree->model()->rowCount(sources), 1);
  EXPECT_EQ(fTree->model()->index(0, 0, sources).data().toString(), "SourceRef: " + heard->Name());
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    fTree->scrollTo(sources);
    QTest::qWait(200);
    EXPECT_TRUE(fExplorer->grab().save(QDir(dir).filePath(QStringLiteral("routing-restart.png"))));
  }
}

TEST_F(RelayExplorer, ADamagedRoutingFileIsKeptAsideAndSaidOnce) {
  // Garbage where the routing file should be: the program starts all the same.
  const QString settings = QDir::temp().filePath(QStringLiteral("vela-damaged-%1.ini").arg(FreeUdpPort()));
  const QString routingFile = TRoutingStore::FileFor(settings);
  OnOptions = [&](TMainWindowOptions& Options) {
    Options.SettingsFile = settings;
    QFile file(routingFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("VELAROUT and then garbage"));
  };
  StartWindowOnly(false);
  const QStringList aside =
      QFileInfo(routingFile)
          .dir()
          .entryList({QFileInfo(routingFile).fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(Window().LogDock1->Lines().filter(QStringLiteral("could not be read")).size(), 1);
  EXPECT_EQ(Window().statusBar()->currentMessage(),
            QStringLiteral("Routing file damaged, kept aside: starting without routing"));
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    Window().LogDock1->show();
    QTest::qWait(200);
    EXPECT_TRUE(Window().grab().save(QDir(dir).filePath(QStringLiteral("routing-damaged.png"))));
  }
  fWindow.reset();
  for (const QString& name : aside) QFile::remove(QFileInfo(routingFile).dir().filePath(name));
  QFile::remove(routingFile);
  QFile::remove(settings);
}

}  // namespace
}  // namespace vela::testing
