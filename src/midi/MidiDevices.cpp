/*
 * Keeps the MIDI in and out port collections in step with the devices the system lists, and drives
 * the ports with a timer. Refresh matches each listed device to a known port of the same name or
 * adds a new one, and marks the ports left over as not detected. Tick sends each port a periodic
 * step and, at most once per idle interval, an alive check. It shortens the timer's interval while
 * an output port follows a time-code source. Create puts both collections in as subs and starts
 * the timer; InPorts and OutPorts find them again among the subs.
 */
#include "midi/MidiDevices.h"

#include <vector>

#include "framework/ObjectMenus.h"

namespace vela {

namespace {

// Matches the ports of a collection to the devices listed now, by name; a
// name listed twice takes the known ports of that name in their order.
template <class TPort, class TPorts>
void MatchPorts(TPorts& Ports, const std::vector<TMidiDeviceInfo>& Devices) {
  std::vector<TPort*> known;
  for (int i = 0; i < Ports.Subcount(); ++i)
    if (TPort* port = Ports.Port(i)) known.push_back(port);
  // found keeps a port from being matched twice, so two devices of one name take two ports in
  // their order.
  std::vector<bool> found(known.size(), false);
  for (const TMidiDeviceInfo& device : Devices) {
    TPort* port = nullptr;
    for (size_t i = 0; i < known.size() && !port; ++i) {
      if (found[i]) continue;
      // A port read from a stream knows its device by its own name only.
      QString name = known[i]->DeviceInfo().Name;
      // The port's device name is used when it has one, else the port's own name.
      if (name.isEmpty()) name = known[i]->NameIfName();
      if (name == device.Name) {
        found[i] = true;
        port = known[i];
      }
    }
    if (port) {
      port->AssignDevice(device);
      port->SetIsDetected(true);
      continue;
    }
    // A device with no unmatched port of its name gets a new port in the collection.
    port = SNew<TPort>();
    port->AssignDevice(device);
    port->SetIsDetected(true);
    Ports.AddPort(port);
  }
  // Ports whose device is gone stay in the collection, marked not detected.
  for (size_t i = 0; i < known.size(); ++i)
    if (!found[i]) known[i]->SetIsDetected(false);
}

template <class TPorts>
TPorts* SubOfClass(const TVelaObject& Owner) {
  for (int i = 0; i < Owner.Subcount(); ++i)
    if (TVelaObject* sub = Owner.Sub(i); sub && sub->InheritsFrom(TPorts::StaticClass()))
      return static_cast<TPorts*>(sub);
  return nullptr;
}

}  // namespace

VELA_CLASS_IMPL(TMidiDevices, TVelanetObject)

TMidiDevices::TMidiDevices() {
  // The timer starts at the idle interval; Tick changes it later.
  fTimer.setInterval(kIdleIntervalMs);
  QObject::connect(&fTimer, &QTimer::timeout, [this] { Tick(); });
  fSinceAliveCheck.start();
}

TMidiDevices::~TMidiDevices() { fTimer.stop(); }

TMidiDevices* TMidiDevices::Create() {
  auto* devices = SNew<TMidiDevices>();
  devices->SetName(DevicesName());
  // The sub lists are created before the collections are inserted into them.
  devices->CreateStdSubs();
  auto* in = SNew<TMidiInPorts>();
  in->SetName(InPortsName());
  in->CreateStdSubs();
  devices->SInsert(in, false);
  auto* out = SNew<TMidiOutPorts>();
  out->SetName(OutPortsName());
  out->CreateStdSubs();
  devices->SInsert(out, false);
  devices->SetMidiInPorts(in);
  devices->SetMidiOutPorts(out);
  // The timer runs only for objects made by Create.
  devices->fTimer.start();
  return devices;
}

TMidiInPorts* TMidiDevices::InPorts() const { return SubOfClass<TMidiInPorts>(*this); }

TMidiOutPorts* TMidiDevices::OutPorts() const { return SubOfClass<TMidiOutPorts>(*this); }

void TMidiDevices::Refresh() {
  IMidiSystem& system = TheMidiSystem();
  // Inputs are matched before outputs; OnRefreshed hears of it after both.
  if (TMidiInPorts* in = InPorts()) MatchPorts<tMidiInPort>(*in, system.Inputs());
  if (TMidiOutPorts* out = OutPorts()) MatchPorts<tMidiOutPort>(*out, system.Outputs());
  if (OnRefreshed) OnRefreshed();
}

namespace {
int Detected(const TVelaObject* Ports) {
  int count = 0;
  // A missing collection counts 0.
  for (int i = 0; Ports && i < Ports->Subcount(); ++i)
    if (TVelaObject* port = Ports->Sub(i); port && port->InheritsFrom(tCustomMidiPort::StaticClass()))
      count += static_cast<tCustomMidiPort*>(port)->IsDetected() ? 1 : 0;
  return count;
}
}  // namespace

int TMidiDevices::DetectedInputs() const { return Detected(InPorts()); }

int TMidiDevices::DetectedOutputs() const { return Detected(OutPorts()); }

int32_t TMidiDevices::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  // A delete of a direct sub, such as a port collection, is refused.
  if (ARQ == RQ_DeleteDenied && S && S->SOwner() == this) return 1;
  return TVelanetObject::RQ(ARQ, S, Param1, Param2);
}

void TMidiDevices::Tick() {
  // The alive check waits for a full idle interval, whatever the timer interval is.
  const bool aliveCheck = fSinceAliveCheck.elapsed() >= kIdleIntervalMs;
  if (aliveCheck) fSinceAliveCheck.restart();
  bool following = false;
  // A port's step may change the lists through its notifications: look each port up again.
  for (TVelanetObject* ports : {static_cast<TVelanetObject*>(InPorts()), static_cast<TVelanetObject*>(OutPorts())}) {
    for (int i = 0; ports && i < ports->Subcount(); ++i) {
      TVelaObject* port = ports->Sub(i);
      if (!port || !port->InheritsFrom(tCustomMidiPort::StaticClass())) continue;
      auto* midi = static_cast<tCustomMidiPort*>(port);
      // Any output port with a time-code source switches to the follow interval.
      following = following || (midi->TCSource() != nullptr && midi->InheritsFrom(tMidiOutPort::StaticClass()));
      TMessage step{VM_Periodic, 0, 0, 0};
      midi->Dispatch(step);
      if (aliveCheck) {
        TMessage check{VM_AliveCheck, 0, 0, 0};
        midi->Dispatch(check);
      }
    }
  }
  const int interval = following ? kFollowIntervalMs : kIdleIntervalMs;
  // The interval is set only when it changes.
  if (fTimer.interval() != interval) fTimer.setInterval(interval);
}

void TMidiDevices::AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind,
                                uint32_t AFid, TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                                TVelaObject* ParamObj) {
  TVelanetObject::AddMenuItems(Caller, Kind, Menu, AFkind, AFid, Initiator, ParentLevel, DropParams, ParamObj);
  // Only the click menu gets the Refresh item.
  if (Menu && Kind == Pop_Click) {
    TVelaMenuItem* item = CreateMenuItem(Caller, Menu, 0, QStringLiteral("Refresh"), Menu, nullptr,
                                         TMenuClick(this, &TMidiDevices::RefreshClick));
    item->RefVelaObject = this;
  }
}

void TMidiDevices::RefreshClick(TVelaMenuItem*) { Refresh(); }

}  // namespace vela
