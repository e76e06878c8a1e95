#pragma once
// End-to-end fixture: the box simulator and the real main window, both on
// free ports of the loopback interface, and ways to find a box's row and read
// its cells as the operator sees them.
#include <gtest/gtest.h>

#include <QModelIndex>
#include <functional>
#include <memory>
#include <vector>

#include "app/TyxBoxesMain.h"
#include "app/VelaImages.h"
#include "boxsim/BoxSimulator.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "common/LoopbackNet.h"
#include "tyx/TyxBoxes.h"

namespace vela::testing {

class SimulatedNetwork : public ::testing::Test {
 protected:
  // Every test starts from empty settings (remembered widths, sort, window place).
  void SetUp() override;
  void TearDown() override;

  // Starts Count simulated boxes of the given kinds (in turn), reporting every
  // IntervalMs, then the main window; with CreateDummy as "/TEST" does.
  ::testing::AssertionResult Start(std::vector<TTyxKind> Kinds, int Count, int IntervalMs = 200,
                                   bool CreateDummy = false);
  // Start, then waits until the list shows every box with its port records
  // and the main window is active.
  ::testing::AssertionResult StartReporting(std::vector<TTyxKind> Kinds, int Count, int IntervalMs = 100);
  // The main window only, on ports no simulator uses.
  void StartWindowOnly(bool CreateDummy);
  // The next run of the program: the window closes and a new one starts
  // with the same options (the same boxes, the same settings file).
  void NextRun();
  // Waits until the list shows Count rows.
  ::testing::AssertionResult WaitForRows(int Count, int Ms = 5000);

  TBasicVelaAppForm1& Window() { return *fWindow; }
  boxsim::TBoxSimulator& Sim() { return *fSim; }
  TTyxBoxes& Boxes() { return *fWindow->BoxManager(); }
  TVelaBrowser& Browser() { return *fWindow->VelaBrowser1; }
  TBrowserView& View() { return *Browser().TreeView(); }
  TBrowserModel& Model() { return *Browser().Model(); }

  int RowCount();
  // The row (column 0) showing the box with this MAC; invalid when none does.
  QModelIndex RowOf(const TEmac& Mac);
  QModelIndex RowOfBox(int SimBox) { return RowOf(Sim().Box(SimBox).Mac()); }
  // The cell of Row under the row's own column titled Title (in the box list,
  // or in List); invalid when the row has none.
  QModelIndex CellOf(const QModelIndex& Row, const QString& Title) { return CellOf(Browser(), Row, Title); }
  static QModelIndex CellOf(TVelaBrowser& List, const QModelIndex& Row, const QString& Title);
  // Scrolls the box list (or List) sideways until Cell is on screen, as the
  // operator would; its centre in viewport coordinates.
  QPoint Reveal(const QModelIndex& Cell) { return Reveal(Browser(), Cell); }
  static QPoint Reveal(TVelaBrowser& List, const QModelIndex& Cell);
  // The text shown in that cell; "<no column>" when the row has no such column.
  QString Cell(const QModelIndex& Row, const QString& Title);
  // The Ports view, the row of port Port of sim box Box in it (invalid when
  // none), and the text of that row's cell under Title ("<no column>").
  TVelaBrowser& Ports() { return *fWindow->PortsBrowser1; }
  QModelIndex PortRow(int Box, int Port);
  QString PortCell(int Box, int Port, const QString& Title);
  // The box model of simulated box i, as the manager holds it.
  TTyxBox* BoxOf(int SimBox);
  // Sets a port of sim box Box through the box model (the commands the list
  // sends) and waits until the simulated box holds it and its report confirms it.
  ::testing::AssertionResult SetPort(int Box, int Port, TEboxPortMode Mode, TTyxProts Protocol, int SubNet = 0,
                                     int Universe = 1);
  // Waits until sim box Box has sent N more reports (false when it has not within 3 s).
  bool WaitReports(int Box, int N);
  // The commands the simulator received since Spy began, with this code.
  static int CommandCount(const std::vector<QByteArray>& Commands, uint16_t Code);
  // Every datagram other than a report that reached the simulator, in order,
  // the WAN polls included.
  std::vector<QByteArray> Commands;
  // Commands without the polls: what the tool sent on the operator's behalf.
  std::vector<QByteArray> Sent() const;
  // Told the window's options before the window is made (a predefined boxes file to write, ...).
  std::function<void(TMainWindowOptions& Options)> OnOptions;

  // The options the window runs with.
  TMainWindowOptions fOptions;
  boxsim::TBoxSimConfig fConfig;
  boxsim::TSimLog fLog;
  std::unique_ptr<TImagedata> fImages;
  std::unique_ptr<boxsim::TBoxSimulator> fSim;
  std::unique_ptr<TBasicVelaAppForm1> fWindow;
};

}  // namespace vela::testing
