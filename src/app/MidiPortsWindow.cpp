/*
 * Builds the MIDI Ports window: a general browser over the MIDI object, sized and fully expanded,
 * with a TMidiPortsBar inserted on top. The bar's Refresh asks the MIDI object to list its devices
 * again. The object's OnRefreshed callback, set by the bar and cleared in its destructor, then
 * updates the Found label. FoundText depends only on its arguments.
 */
#include "app/MidiPortsWindow.h"

#include <QBoxLayout>

#include "app/BrowserForm.h"
#include "browser/Browser.h"
#include "browser/BrowserView.h"
#include "midi/MidiDevices.h"
#include "platform/Midi.h"

namespace vela {

namespace {
// Count(1, "input", "inputs") gives "1 input", and Count(0, …) gives "0 inputs".
QString Count(int n, const char* One, const char* Many) {
  return QString::number(n) + ' ' + QString::fromLatin1(n == 1 ? One : Many);
}
}  // namespace

TMidiPortsBar::TMidiPortsBar(TMidiDevices* Midi, QWidget* Parent) : QToolBar(Parent), fMidi(Midi) {
  setObjectName(QStringLiteral("MidiPortsBar"));
  setMovable(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  Refresh1 = addAction(QStringLiteral("Refresh"));
  Refresh1->setObjectName(QStringLiteral("Refresh1"));
  Refresh1->setToolTip(QStringLiteral("List the computer's MIDI devices again (after plugging one in or out)"));
  connect(Refresh1, &QAction::triggered, this, [this] {
    if (fMidi) fMidi->Refresh();
  });
  addSeparator();
  Found = new QLabel(this);
  Found->setObjectName(QStringLiteral("Found"));
  Found->setContentsMargins(6, 0, 6, 0);
  addWidget(Found);
  // This assignment replaces any OnRefreshed set before, and the label is filled once right away.
  if (fMidi) fMidi->OnRefreshed = [this] { UpdateFound(); };
  UpdateFound();
}

TMidiPortsBar::~TMidiPortsBar() {
  // Clearing the callback keeps later refreshes from reaching a destroyed bar.
  if (fMidi) fMidi->OnRefreshed = nullptr;
}

QString TMidiPortsBar::FoundText(int Inputs, int Outputs, const QString& Unavailable) {
  if (Inputs == 0 && Outputs == 0) {
    const QString none = QStringLiteral("No MIDI devices found");
    // FoundText(0, 0, "") gives "No MIDI devices found"; a reason is appended after a colon.
    return Unavailable.isEmpty() ? none : none + QStringLiteral(": ") + Unavailable;
  }
  // FoundText(2, 1, "") gives "2 inputs, 1 output. Double-click …".
  return Count(Inputs, "input", "inputs") + QStringLiteral(", ") + Count(Outputs, "output", "outputs") +
         QStringLiteral(". Double-click \"Port Open\" to open or close a port.");
}

void TMidiPortsBar::UpdateFound() {
  if (!fMidi) return;
  const int inputs = fMidi->DetectedInputs();
  const int outputs = fMidi->DetectedOutputs();
  // The MIDI system is asked for its reason only when nothing was found.
  Found->setText(FoundText(inputs, outputs, inputs + outputs == 0 ? TheMidiSystem().Unavailable() : QString()));
}

TGeneralBrowser* OpenMidiPortsWindow(TMidiDevices* Midi) {
  if (!Midi) return nullptr;
  TGeneralBrowser* window = TGeneralBrowser::Open(Midi, GB_NotModal);
  window->setObjectName(QStringLiteral("MidiPorts"));
  window->resize(900, 420);
  // The bar is added only when the window's layout is a QBoxLayout; index 0 places it above the
  // list.
  if (auto* layout = qobject_cast<QBoxLayout*>(window->layout())) {
    auto* bar = new TMidiPortsBar(Midi, window);
    layout->insertWidget(0, bar);
    bar->show();
  }
  // Both collections open: every port is one row.
  window->VelaBrowser1->TreeView()->expandAll();
  return window;
}

}  // namespace vela
