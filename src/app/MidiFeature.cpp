/*
 * Creates the MIDI object at start, lists its ports and hands them to the box manager. It then
 * offers the MIDI Ports tool window through the Tools menu and the tool-window registry. fMidi
 * lives from Start to Stop, and the registered factory reads it whenever the window opens.
 */
#include "app/MidiFeature.h"

#include <QAction>
#include <QMenu>

#include "app/BrowserForm.h"
#include "app/MidiPortsWindow.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "midi/MidiDevices.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TMidiFeature::Start(TTyxBoxes& Boxes) {
  // None is no error: the object is just empty.
  fMidi = TMidiDevices::Create();
  // The refresh comes before the hand-over, so the box manager gets the ports present now.
  fMidi->Refresh();
  Boxes.SetMidiInPorts(fMidi->InPorts());
  Boxes.SetMidiOutPorts(fMidi->OutPorts());
}

void TMidiFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  window.MidiPorts1 = window.MenuTools()->addAction(QStringLiteral("&MIDI Ports..."));
  window.MidiPorts1->setToolTip(QStringLiteral("The computer's MIDI inputs and outputs: open them, watch time code"));
  connect(window.MidiPorts1, &QAction::triggered, this, &TMidiFeature::Open);
}

void TMidiFeature::RegisterToolWindowKinds(TToolWindows& Windows) {
  Windows.RegisterWindowKind(QStringLiteral("MidiPorts"),
                             [this](const QString&) -> QWidget* { return OpenMidiPortsWindow(fMidi); });
}

void TMidiFeature::Stop() {
  FreeObj(fMidi);
  // Clearing the pointer makes any later open find null instead of a freed object.
  fMidi = nullptr;
}

TGeneralBrowser* TMidiFeature::Open() {
  // The result is null if the opened window is not a TGeneralBrowser.
  return qobject_cast<TGeneralBrowser*>(Window().ToolWindows()->Open(QStringLiteral("MidiPorts")));
}

}  // namespace vela
