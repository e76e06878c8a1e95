/*
 * Runs the real main window against the box simulator on loopback ports. Start and StartReporting
 * create the simulator before the window, and TearDown destroys them in reverse order. The lookups
 * walk the list models row by row, matching boxes by MAC and cells by column title. The waiting
 * helpers poll with WaitUntil until the simulator's state and the window's model agree.
 */
#include "SimulatedNetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QUdpSocket>

#include "AppTestSupport.h"
#include "boxsim/CommandText.h"
#include "tyx/TyxPortList.h"

namespace vela::testing {

// A default QSettings is cleared, so that values stored by an earlier test cannot change this one.
void SimulatedNetwork::SetUp() { QSettings().clear(); }

void SimulatedNetwork::TearDown() {
  // Objects are released in the reverse of the order Start creates them, so the window goes first.
  fWindow.reset();
  fSim.reset();
  fImages.reset();
}

::testing::AssertionResult SimulatedNetwork::Start(std::vector<TTyxKind> Kinds, int Count, int IntervalMs,
                                                   bool CreateDummy) {
  fOptions = LoopbackOptions();
  TMainWindowOptions& options = fOptions;
  fConfig.Kinds = std::move(Kinds);
  fConfig.Boxes = Count;
  fConfig.IntervalMs = IntervalMs;
  fConfig.RestartMs = 300;
  // The simulator gets the window's own ports, so its reports reach this window and the window's
  // commands reach the simulator.
  fConfig.StatusPort = options.Net.StatusPort;
  fConfig.AnnouncePort = options.Net.AnnouncePort;
  fConfig.PoolPort = options.Net.PoolPort;
  fSim = std::make_unique<boxsim::TBoxSimulator>(fConfig, fLog);
  // This is connected before the simulator starts, so no command it handles is missed.
  QObject::connect(fSim.get(), &boxsim::TBoxSimulator::CommandHandled,
                   [this](int, const QByteArray& datagram, const QString&) { Commands.push_back(datagram); });
  if (!fSim->Start()) return ::testing::AssertionFailure() << fSim->ErrorText().toStdString();
  options.CreateDummy = CreateDummy;
  // The hook runs after CreateDummy is set and before the window exists, so a test can override
  // any option.
  if (OnOptions) OnOptions(options);
  fImages = std::make_unique<TImagedata>();
  fWindow = std::make_unique<TBasicVelaAppForm1>(options);
  fWindow->show();
  if (Boxes().OpenError()) return ::testing::AssertionFailure() << Boxes().OpenErrorText().toStdString();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SimulatedNetwork::StartReporting(std::vector<TTyxKind> Kinds, int Count, int IntervalMs) {
  if (auto started = Start(std::move(Kinds), Count, IntervalMs); !started) return started;
  if (auto rows = WaitForRows(Count); !rows) return rows;
  // Boxes the simulator keeps uninitialised are skipped; only the others must have had their port
  // setup received.
  const bool reported = WaitUntil([&] {
    for (int i = 0; i < Count; ++i)
      if (!Sim().Box(i).Uninitialised() && (!BoxOf(i) || !BoxOf(i)->SetupReceived)) return false;
    return true;
  });
  if (!reported) return ::testing::AssertionFailure() << "not every box has reported its ports";
  Window().activateWindow();
  // Tests that send keys or clicks need the window to be active, not just shown.
  if (!QTest::qWaitForWindowActive(&Window())) return ::testing::AssertionFailure() << "the window is not active";
  return ::testing::AssertionSuccess();
}

void SimulatedNetwork::StartWindowOnly(bool CreateDummy) {
  // No simulator is made, so Sim() and every helper that uses it must not be called after this.
  fOptions = LoopbackOptions();
  fOptions.CreateDummy = CreateDummy;
  if (OnOptions) OnOptions(fOptions);
  fImages = std::make_unique<TImagedata>();
  fWindow = std::make_unique<TBasicVelaAppForm1>(fOptions);
  fWindow->show();
}

void SimulatedNetwork::NextRun() {
  // The old window is destroyed before the new one is made, so the two never exist at the same
  // time on the same ports and files.
  fWindow.reset();
  fWindow = std::make_unique<TBasicVelaAppForm1>(fOptions);
  fWindow->show();
}

int SimulatedNetwork::RowCount() { return Model().rowCount(View().rootIndex()); }

::testing::AssertionResult SimulatedNetwork::WaitForRows(int Count, int Ms) {
  if (WaitUntil([&] { return RowCount() >= Count; }, Ms)) return ::testing::AssertionSuccess();
  // The manager's count shows whether boxes are missing from the manager or only from the list.
  return ::testing::AssertionFailure() << "the list shows " << RowCount() << " rows, not " << Count
                                       << " (the manager holds " << Boxes().BoxCount() << " boxes)";
}

QModelIndex SimulatedNetwork::RowOf(const TEmac& Mac) {
  const QModelIndex root = View().rootIndex();
  for (int r = 0; r < Model().rowCount(root); ++r) {
    const QModelIndex row = Model().index(r, 0, root);
    TVelaObject* obj = Model().ObjectOf(row);
    // The class is checked before the static_cast, because rows can also hold objects other than
    // boxes.
    if (obj && obj->InheritsFrom(TCustomTyxBox::StaticClass()) && static_cast<TCustomTyxBox*>(obj)->BoxMac() == Mac)
      return row;
  }
  return {};
}

QModelIndex SimulatedNetwork::CellOf(TVelaBrowser& List, const QModelIndex& Row, const QString& Title) {
  if (!Row.isValid()) return {};
  TBrowserModel& m = *List.Model();
  for (int c = 0; c < m.columnCount(Row.parent()); ++c) {
    const QModelIndex cell = m.index(Row.row(), c, Row.parent());
    // Columns are looked up under the row's parent and must have a definition for that row, since
    // each row has its own column titles.
    if (m.data(cell, BR_HasDefinition).toBool() && m.data(cell, BR_ColumnTitle).toString() == Title) return cell;
  }
  return {};
}

QPoint SimulatedNetwork::Reveal(TVelaBrowser& List, const QModelIndex& Cell) {
  TBrowserView& view = *List.TreeView();
  QRect r = view.visualRect(Cell);
  // The scrolled columns begin right of the main column where that stays.
  const int left = Cell.column() == 0 ? 0 : view.FrozenRight(view.RowSet(Cell, false), view.RowIndent(Cell));
  if (r.left() < left || r.right() >= view.viewport()->width()) {
    QScrollBar* bar = view.horizontalScrollBar();
    // The cell's left edge ends up 20 px right of the frozen edge. For example, with left = 150,
    // r.left() = 400 and the bar at 0, the bar moves to 230.
    bar->setValue(bar->value() + r.left() - left - 20);
    // The rectangle is fetched again because scrolling moved the cell.
    r = view.visualRect(Cell);
  }
  return r.center();
}

QModelIndex SimulatedNetwork::PortRow(int Box, int Port) {
  TBrowserModel& m = *Ports().Model();
  const QModelIndex root = Ports().TreeView()->rootIndex();
  for (int r = 0; r < m.rowCount(root); ++r) {
    const QModelIndex row = m.index(r, 0, root);
    TVelaObject* obj = m.ObjectOf(row);
    if (!obj || !obj->InheritsFrom(TTyxPortRow::StaticClass())) continue;
    auto* port = static_cast<TTyxPortRow*>(obj);
    // A row matches only when it has a box whose MAC is that of the simulated box, and only when
    // the port number matches too.
    if (port->Box() && port->Box()->BoxMac() == Sim().Box(Box).Mac() && port->Port() == Port) return row;
  }
  return {};
}

QString SimulatedNetwork::PortCell(int Box, int Port, const QString& Title) {
  const QModelIndex cell = CellOf(Ports(), PortRow(Box, Port), Title);
  return cell.isValid() ? cell.data().toString() : QStringLiteral("<no column>");
}

QString SimulatedNetwork::Cell(const QModelIndex& Row, const QString& Title) {
  const QModelIndex cell = CellOf(Row, Title);
  return cell.isValid() ? Model().data(cell, Qt::DisplayRole).toString() : QStringLiteral("<no column>");
}

TTyxBox* SimulatedNetwork::BoxOf(int SimBox) {
  TCustomTyxBox* box = Boxes().GetBox(Sim().Box(SimBox).Mac());
  // The result is null both when the manager knows no box with this MAC and when the box it holds
  // is not a TTyxBox.
  return box && box->InheritsFrom(TTyxBox::StaticClass()) ? static_cast<TTyxBox*>(box) : nullptr;
}

::testing::AssertionResult SimulatedNetwork::SetPort(int Box, int Port, TEboxPortMode Mode, TTyxProts Protocol,
                                                     int SubNet, int Universe) {
  TTyxBox* box = BoxOf(Box);
  if (!box) return ::testing::AssertionFailure() << "no box " << Box;
  box->SetPortMode(Port, Mode);
  box->SetPortProtocol(Port, Protocol);
  box->SetPortSubNet(Port, SubNet);
  box->SetPortUniverse(Port, Universe);
  // The port only counts as confirmed when both sides agree: the simulated box's record, and the
  // box model as updated by later reports.
  const bool confirmed = WaitUntil([&] {
    const TOnePortSetup& p = Sim().Box(Box).Ports[static_cast<size_t>(Port)];
    return p.Direction == Mode && p.EProtocol == Protocol && p.SubNet == SubNet && p.Universe == Universe &&
           BoxOf(Box)->PortMode(Port) == Mode && BoxOf(Box)->PortProtocol(Port) == Protocol &&
           BoxOf(Box)->PortUniverse(Port) == Universe && BoxOf(Box)->PortSubNet(Port) == SubNet;
  });
  if (!confirmed) return ::testing::AssertionFailure() << "box " << Box << " port " << Port << " not confirmed";
  return ::testing::AssertionSuccess();
}

bool SimulatedNetwork::WaitReports(int Box, int N) {
  // The count starts from the reports already sent, so only reports sent after this call are
  // counted.
  const int since = Sim().Box(Box).ReportsSent();
  return WaitUntil([&] { return Sim().Box(Box).ReportsSent() >= since + N; }, 3000);
}

std::vector<QByteArray> SimulatedNetwork::Sent() const {
  std::vector<QByteArray> out;
  for (const QByteArray& d : Commands)
    if (!boxsim::IsPoll(d)) out.push_back(d);
  return out;
}

int SimulatedNetwork::CommandCount(const std::vector<QByteArray>& Commands, uint16_t Code) {
  int n = 0;
  for (const QByteArray& d : Commands)
    if (d.size() >= 2 && uint8_t(d[0]) == (Code & 0xFF) && uint8_t(d[1]) == (Code >> 8)) ++n;
  return n;
}

}  // namespace vela::testing
