#pragma once
// The "MIDI Ports" window: a general browser over the MIDI object with both
// port collections open, one row per port with its columns (open, time code,
// frame type, last message), and above it a bar with "Refresh" and what the
// last listing of the system's devices found.
#include <QLabel>
#include <QPointer>
#include <QToolBar>

namespace vela {

class TGeneralBrowser;
class TMidiDevices;

class TMidiPortsBar : public QToolBar {
  Q_OBJECT

 public:
  TMidiPortsBar(TMidiDevices* Midi, QWidget* Parent);
  ~TMidiPortsBar() override;

  QAction* Refresh1 = nullptr;
  QLabel* Found = nullptr;

  // "2 inputs, 1 output", or "No MIDI devices found" with the system's reason.
  static QString FoundText(int Inputs, int Outputs, const QString& Unavailable);
  void UpdateFound();

 private:
  TMidiDevices* fMidi = nullptr;
};

// Opens the window over Midi (shown, not modal).
TGeneralBrowser* OpenMidiPortsWindow(TMidiDevices* Midi);

}  // namespace vela
