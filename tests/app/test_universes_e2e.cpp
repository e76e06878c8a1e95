// End to end: the Universes view (Ctrl+3), "Watch Universe…" and the DMX
// monitor on one Art-Net or sACN universe, against senders in this test
// (unicast to 127.0.0.1, their own encoders) and a simulated box whose ports
// use the universes sent.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <vector>

#include "SimulatedNetwork.h"
#include "app/ToolWindows.h"
#include "app/WatchUniverseDialog.h"
#include "boxsetup/Channelmap.h"
#include "boxsetup/DmxMonitor.h"
#include "channels/VelaChanViewFrame.h"
#include "common/EtherTestSenders.h"
#include "common/WidgetInput.h"
#include "devices/UniverseList.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "pool/VelaProtocol.h"

namespace vela::testing {
namespace {

class UniversesView : public SimulatedNetwork {
 protected:
  void SetUp() override {
    SimulatedNetwork::SetUp();
    OnOptions = [](TMainWindowOptions& Options) { Options.WatchDmx = true; };
  }

  TVelaBrowser& Universes() { return *Window().UniversesBrowser1; }
  // The row of the universe at Address ("sacn:58"), invalid when none shows it.
  QModelIndex UniverseRow(const QString& Address) {
    TBrowserModel& m = *Universes().Model();
    const QModelIndex root = Universes().TreeView()->rootIndex();
    for (int r = 0; r < m.rowCount(root); ++r) {
      const QModelIndex row = m.index(r, 0, root);
      TVelaObject* obj = m.ObjectOf(row);
      if (obj && obj->InheritsFrom(TUniverseRow::StaticClass()) &&
          static_cast<TUniverseRow*>(obj)->Universe().Address() == Address)
        return row;
    }
    return {};
  }
  QString UniverseCell(const QString& Address, const QString& Title) {
    const QModelIndex cell = CellOf(Universes(), UniverseRow(Address), Title);
    return cell.isValid() ? cell.data().toString() : QStringLiteral("<no row>");
  }
  // The texts under Title of the rows the view shows, top to bottom.
  QStringList ShownColumn(const QString& Title) {
    QStringList out;
    TBrowserModel& m = *Universes().Model();
    const QModelIndex root = Universes().TreeView()->rootIndex();
    for (int r = 0; r < m.rowCount(root); ++r)
      if (!Universes().TreeView()->isRowHidden(r, root))
        out << CellOf(Universes(), m.index(r, 0, root), Title).data().toString();
    return out;
  }
  void ClickHeader(const QString& Title) {
    QHeaderView* h = Universes().TreeView()->header();
    const int column = CellOf(Universes(), UniverseRow("sacn:58"), Title).column();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
  }
  // Right-clicks the row of Address and picks Entry of its context menu.
  bool ChooseFromRowMenu(const QString& Address, const QString& Entry) {
    const QModelIndex cell = CellOf(Universes(), UniverseRow(Address), "Status");
    if (!cell.isValid()) return false;
    QWidget* viewport = Universes().TreeView()->viewport();
    const QPoint at = Reveal(Universes(), cell);
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &e);
    QMenu* menu = Universes().PopupMenu2();
    if (!WaitUntil([&] { return menu->isVisible(); }, 1000)) return false;
    for (QAction* a : menu->actions())
      if (a->text() == Entry && a->isVisible()) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
        return true;
      }
    menu->close();
    return false;
  }
  // The monitor's levels of the first Count channels of the universe it shows alone.
  static std::vector<uint8_t> Shown(TMonitorChoice& Choice, int Count) {
    std::vector<uint8_t> levels;
    for (int c = 1; c <= Count; ++c) levels.push_back(Choice.Block()->GetLevelOffs1(c));
    return levels;
  }
  void SaveScreenshot(QWidget& Widget, const char* Name) {
    const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(600);
    EXPECT_TRUE(Widget.grab().save(QDir(dir).filePath(QString::fromLatin1(Name))));
  }
};

TEST_F(UniversesView, ListsTheUniversesHeardWithSourcesAndPortsAndOpensTheMonitorOnThem) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  // Port 1 puts out Art-Net 0:1:3 (Port-Address 0x13), port 2 sACN universe 58 (stored 57).
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_ArtNet, 1, 3));
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57));
  TEtherSender desk("127.0.0.2"), backup("127.0.0.3"), node("127.0.0.4");
  int sequence = 0;
  // Art-Net: a falling ramp over the first 40 channels.
  std::vector<uint8_t> ramp;
  for (int c = 0; c < 40; ++c) ramp.push_back(static_cast<uint8_t>(255 - c * 6));
  QTimer senders;
  senders.setInterval(40);
  QObject::connect(&senders, &QTimer::timeout, [&] {
    const uint16_t sacnPort = Window().Options().SacnPort;
    // A backup at a lower priority: listed, not merged, the universe still live.
    desk.SendTo(SacnDatagram('D', "Desk", 100, sequence, 58, {255, 10, 0, 40}), "127.0.0.1", sacnPort);
    backup.SendTo(SacnDatagram('B', "Backup", 50, sequence, 58, {1, 2, 3, 4}), "127.0.0.1", sacnPort);
    node.SendTo(ArtDmxDatagram(sequence % 255 + 1, 0x13, ramp), "127.0.0.1", Window().Options().ArtNetPort);
    ++sequence;
  });
  senders.start();

  QTest::keyClick(&Window(), Qt::Key_3, Qt::ControlModifier);
  ASSERT_EQ(Window().ListViews()->currentWidget(), &Universes());
  EXPECT_TRUE(Window().ViewUniverses1->isChecked());
  ASSERT_TRUE(WaitUntil(
      [&] { return UniverseCell("sacn:58", "Status") == "live" && UniverseCell("artnet:19", "Status") == "live"; },
      4000))
      << UniverseCell("sacn:58", "Status").toStdString() << " / " << UniverseCell("artnet:19", "Status").toStdString();
  ASSERT_TRUE(WaitUntil([&] {
    return UniverseCell("sacn:58", "Sources").contains("Backup") && UniverseCell("artnet:19", "Packets/s") != "0";
  }));
  const QString box = BoxOf(0)->Name();
  struct TRowCase {
    const char* Address;
    QStringList Cells;  // Protocol, Universe, Port Setting, Status, Sources, Ports
  };
  const TRowCase rows[] = {
      {"artnet:19", {"Art-Net", "19", "0:1:3", "live", "127.0.0.4", box + " port 1"}},
      {"sacn:58",
       {"sACN", "58", "58", "live", "Desk (127.0.0.2, priority 100), Backup (127.0.0.3, priority 50)",
        box + " port 2"}},
  };
  const QStringList titles{"Protocol", "Universe", "Port Setting", "Status", "Sources", "Ports"};
  for (const TRowCase& row : rows)
    for (int c = 0; c < titles.size(); ++c)
      EXPECT_EQ(UniverseCell(row.Address, titles[c]), row.Cells[c]) << row.Address << " " << titles[c].toStdString();
  // Two sources at up to 25 packets a second each, counted together (a loaded
  // machine's timer may send fewer).
  EXPECT_TRUE(WaitUntil([&] { return UniverseCell("sacn:58", "Packets/s").toInt() >= 10; }, 3000))
      << UniverseCell("sacn:58", "Packets/s").toStdString();

  // Sorting by a column, both ways; the search hides the rows without the text.
  ClickHeader("Universe");
  ASSERT_TRUE(Universes().RowSort().Active);
  EXPECT_EQ(ShownColumn("Universe"), (QStringList{"19", "58"}));
  ClickHeader("Universe");
  EXPECT_EQ(ShownColumn("Universe"), (QStringList{"58", "19"}));
  QTest::keyClicks(Universes().SearchField(), "desk");
  EXPECT_EQ(ShownColumn("Protocol"), QStringList{"sACN"});
  Universes().SearchField()->clear();
  EXPECT_EQ(ShownColumn("Protocol").size(), 2);
  Window().resize(1400, 360);
  SaveScreenshot(Window(), "universes.png");

  // A double-click opens the monitor on the universe, merged; then per source.
  const QModelIndex sacnCell = CellOf(Universes(), UniverseRow("sacn:58"), "Status");
  QWidget* viewport = Universes().TreeView()->viewport();
  const QPoint at = Reveal(Universes(), sacnCell);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  auto* monitor = qobject_cast<TOutputform*>(Window().ToolWindows()->Find(QStringLiteral("DmxMonitor")));
  ASSERT_NE(monitor, nullptr);
  auto* choice = monitor->findChild<TMonitorChoice*>();
  ASSERT_NE(choice, nullptr);
  ASSERT_TRUE(choice->Universe().has_value());
  EXPECT_EQ(choice->Universe()->Address(), "sacn:58");
  EXPECT_EQ(choice->UniverseBox->currentText(), "sACN universe 58");
  EXPECT_TRUE(WaitUntil([&] { return Shown(*choice, 4) == std::vector<uint8_t>{255, 10, 0, 40}; }, 5000));
  EXPECT_EQ(monitor->windowTitle().left(33), "From sACN universe 58 (merged) to");
  ASSERT_TRUE(WaitUntil([&] { return choice->SourceBox->count() == 3; }, 5000));
  ASSERT_TRUE(test::ChooseItem(choice->SourceBox, "Backup (127.0.0.3)"));
  EXPECT_TRUE(WaitUntil([&] { return Shown(*choice, 4) == std::vector<uint8_t>{1, 2, 3, 4}; }, 5000));
  ASSERT_TRUE(test::ChooseItem(choice->SourceBox, "Merged"));
  EXPECT_TRUE(WaitUntil([&] { return Shown(*choice, 4) == std::vector<uint8_t>{255, 10, 0, 40}; }, 5000));

  // The universe chooser goes to the Art-Net universe; the pool's view comes back as it was.
  ASSERT_TRUE(test::ChooseItem(choice->UniverseBox, "Art-Net 0:1:3"));
  EXPECT_TRUE(WaitUntil([&] { return Shown(*choice, 40) == ramp; }, 5000));
  EXPECT_EQ(monitor->TChanFrame1->DisplayBlock(), choice->Block());
  SaveScreenshot(*monitor, "monitor-artnet.png");
  ASSERT_TRUE(test::ChooseItem(choice->UniverseBox, "Pool: every universe heard"));
  EXPECT_FALSE(choice->Universe().has_value());
  EXPECT_EQ(monitor->TChanFrame1->OwnerObject(), Boxes().PoolProtocol()->OutBlocks());
  EXPECT_FALSE(choice->SourceBox->isEnabled());
  senders.stop();
}

TEST_F(UniversesView, WatchUniverseAddsARowRememberedForTheNextStartAndRefusesWhatIsNoUniverse) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  QTest::keyClick(&Window(), Qt::Key_3, Qt::ControlModifier);

  // Each text typed in turn with the protocol chosen: refused ones keep the dialog open and say why.
  struct TCase {
    const char* Protocol;
    const char* Typed;
    const char* Error;  // empty: taken
  };
  const TCase cases[] = {
      {"sACN", "70000", "\"sacn:70000\" is not a universe: sACN universes are sacn:1 to sacn:63999."},
      {"Art-Net", "artnet:40000",
       "\"artnet:40000\" is not a universe: an Art-Net universe is its Port-Address, artnet:0 to artnet:32767."},
      {"sACN", "dmx:5", "\"dmx:5\" is not a universe: name its protocol, as in sacn:58, artnet:19 or pool:0:1."},
      {"sACN", "", "Enter a universe, such as sacn:58, artnet:19 or pool:0:1."},
      {"sACN", "77", ""},
  };
  bool finished = false;
  std::vector<QString> errors;
  // The dialog runs its own loop: it is driven from a timer once it shows.
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TWatchUniverseDialog*>(QApplication::activeModalWidget());
    if (!dialog || finished) return;
    poll.stop();
    for (const TCase& c : cases) {
      test::ChooseItem(dialog->ProtocolBox, QString::fromLatin1(c.Protocol));
      dialog->UniverseEdit->clear();
      QTest::keyClicks(dialog->UniverseEdit, QString::fromLatin1(c.Typed));
      QTest::keyClick(dialog->UniverseEdit, Qt::Key_Return);
      errors.push_back(dialog->isVisible() && dialog->ErrorLabel->isVisible() ? dialog->ErrorLabel->text() : QString());
      if (&c == &cases[0]) SaveScreenshot(*dialog, "watch-universe.png");
    }
    finished = true;
  });
  poll.start();
  ASSERT_TRUE(test::ChooseFromMenuBar(Window().MainMenu1, Window().MenuView(), Window().WatchUniverse1));
  ASSERT_TRUE(WaitUntil([&] { return finished; }, 3000));
  ASSERT_EQ(errors.size(), std::size(cases));
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i], QString::fromLatin1(cases[i].Error)) << i;

  // The universe is listed, listened for and remembered.
  ASSERT_TRUE(WaitUntil([&] { return UniverseRow("sacn:77").isValid(); }, 5000));
  EXPECT_EQ(UniverseCell("sacn:77", "Status"), "no data");
  EXPECT_EQ(UniverseCell("sacn:77", "Ports"), "watched");
  NextRun();
  EXPECT_TRUE(Window().ViewUniverses1->isChecked()) << "the view is remembered";
  ASSERT_TRUE(WaitUntil([&] { return UniverseRow("sacn:77").isValid(); }, 5000));

  // "Stop Watching" from the row's context menu lets it go, for the next start too.
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  ASSERT_TRUE(ChooseFromRowMenu("sacn:77", "Stop Watching"));
  EXPECT_TRUE(WaitUntil([&] { return !UniverseRow("sacn:77").isValid(); }, 5000));
  NextRun();
  QTest::qWait(300);
  EXPECT_FALSE(UniverseRow("sacn:77").isValid());
}

}  // namespace
}  // namespace vela::testing
