#pragma once
// The computer's MIDI ports (TMidiDevices), listed at start and handed to
// the box manager; "Tools" -> "MIDI Ports..." opens the general browser over
// them (MidiPortsWindow.h), a tool window of kind "MidiPorts".
#include "app/MainWindowFeature.h"

namespace vela {

class TGeneralBrowser;
class TMidiDevices;

class TMidiFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void Start(TTyxBoxes& Boxes) override;
  void AddMenuEntries() override;
  void RegisterToolWindowKinds(TToolWindows& Windows) override;
  void Stop() override;

  TMidiDevices* Devices() const { return fMidi; }
  // Opens (or brings forward) the MIDI Ports window.
  TGeneralBrowser* Open();

 private:
  TMidiDevices* fMidi = nullptr;
};

}  // namespace vela
