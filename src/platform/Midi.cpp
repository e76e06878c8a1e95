/*
 * Holds one MIDI system for the whole process and creates the RtMidi one on first use unless
 * another was set.
 */
#include "platform/Midi.h"

namespace vela {

namespace {
std::shared_ptr<IMidiSystem>& CurrentSystem() {
  static std::shared_ptr<IMidiSystem> system;
  return system;
}
}  // namespace

IMidiSystem& TheMidiSystem() {
  auto& system = CurrentSystem();
  if (!system) system = CreateRtMidiSystem();
  return *system;
}

void SetMidiSystem(std::shared_ptr<IMidiSystem> System) { CurrentSystem() = std::move(System); }

}  // namespace vela
