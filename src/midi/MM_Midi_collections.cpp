// The two collections of MIDI ports.
#include "midi/MM_Midi.h"

namespace vela {

namespace {
// The sub at Index if it belongs to TPort's class, else null.
template <class TPort>
TPort* PortAt(const TVelaObject& Ports, int Index) {
  TVelaObject* sub = Ports.Sub(Index);
  return sub && sub->InheritsFrom(TPort::StaticClass()) ? static_cast<TPort*>(sub) : nullptr;
}
}  // namespace

VELA_CLASS_IMPL(TMidiInPorts, TVelanetObject)

TMidiInPorts::TMidiInPorts() = default;

void TMidiInPorts::AddPort(tMidiInPort* Port) {
  // A null port is ignored.
  if (!Port) return;
  // The sub list is created with the first port added.
  if (!Hassubs()) CreateStdSubs();
  SInsert(Port, true);
}

tMidiInPort* TMidiInPorts::Port(int Index) const { return PortAt<tMidiInPort>(*this, Index); }

VELA_CLASS_IMPL(TMidiOutPorts, TVelanetObject)

TMidiOutPorts::TMidiOutPorts() = default;

void TMidiOutPorts::AddPort(tMidiOutPort* Port) {
  if (!Port) return;
  if (!Hassubs()) CreateStdSubs();
  SInsert(Port, true);
}

tMidiOutPort* TMidiOutPorts::Port(int Index) const { return PortAt<tMidiOutPort>(*this, Index); }

}  // namespace vela
