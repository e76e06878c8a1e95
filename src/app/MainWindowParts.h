#pragma once
// The parts of the main window that code and tests reach by name, as the
// fields of a form: each is made and owned by the window (through Qt's
// parent) and filled in by the feature named beside it when the window is
// made. Null while that feature is not part of the window.
class QAction;
class QLabel;

namespace vela {

class TLogDock;
class TVelaBrowser;

struct TMainWindowParts {
  // TBoxListFeature: the Ports view, a row per port of every box, the same
  // columns in every row; "View" -> "Boxes" / "Ports" switch the lists.
  TVelaBrowser* PortsBrowser1 = nullptr;
  QAction* ViewBoxes1 = nullptr;
  QAction* ViewPorts1 = nullptr;
  // TBoxListFeature: the Universes view, a row per universe used, heard or
  // watched ("View" -> "Universes"); TEtherFeature fills it and adds
  // "View" -> "Watch Universe...".
  TVelaBrowser* UniversesBrowser1 = nullptr;
  QAction* ViewUniverses1 = nullptr;
  QAction* WatchUniverse1 = nullptr;
  // TBoxMenuFeature: "Box" -> "Identify" (Ctrl+I) flashes the LEDs of the
  // selected boxes.
  QAction* Identify1 = nullptr;
  // TBoxCountsFeature: "N boxes · A alive · S not alive · R need restart".
  QLabel* CountsLabel = nullptr;
  // TProblemsFeature: the count of setup problems, each in the tool tip.
  QLabel* ProblemsLabel = nullptr;
  // TNetInterfaceFeature: "File" -> "Network Interface..." and the
  // interface in use.
  QAction* NetworkInterface1 = nullptr;
  QLabel* InterfaceLabel = nullptr;
  // TExplorerFeature: "View" -> "Object Explorer...".
  QAction* ObjectExplorer1 = nullptr;
  // TLogFeature: the box manager's events; "View" -> "Log" shows it.
  TLogDock* LogDock1 = nullptr;
  // TMidiFeature: "Tools" -> "MIDI Ports...".
  QAction* MidiPorts1 = nullptr;
  // TWanBoxesFeature: "Tools" -> "WAN Boxes...".
  QAction* WanBoxes1 = nullptr;
  // TDmxMonitorFeature: "Tools" -> "DMX Monitor...".
  QAction* DmxMonitor1 = nullptr;
};

}  // namespace vela
