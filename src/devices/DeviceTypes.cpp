#include "devices/DeviceTypes.h"

#include "devices/DMX.h"
#include "devices/DmxArea.h"
#include "devices/DmxBlock.h"
#include "devices/DmxEther.h"
#include "devices/DmxSources.h"
#include "devices/MM_Midi.h"
#include "devices/TyxBox.h"
#include "devices/TyxBoxes.h"
#include "devices/VelaProtocol.h"
#include "devices/VelanetObject.h"
#include "framework/sobjects.h"

namespace vela {

void RegisterDeviceTypes() {
  RegisterObjType(kVelanetObjectType, TVelanetObject::StaticClass());
  RegisterObjType(kDmxBlockType, TDmxBlock::StaticClass(), QStringLiteral("DMX Block"));
  RegisterObjType(kDmxAreaType, TDmxArea::StaticClass());
  RegisterObjType(kAcnDevsType, TAcnDevs::StaticClass());
  RegisterObjType(kDeviceRefType, TDeviceRef::StaticClass());
  RegisterObjType(kTyxBoxType, TTyxBox::StaticClass());
  RegisterObjType(kTyxBoxesType, TTyxBoxes::StaticClass());
  RegisterObjType(kMidiOutPortType, tMidiOutPort::StaticClass());
  RegisterObjType(kMidiInPortsType, TMidiInPorts::StaticClass());
  RegisterObjType(kMidiInPortType, tMidiInPort::StaticClass());
  RegisterObjType(kMidiOutPortsType, TMidiOutPorts::StaticClass());
  RegisterObjType(kDmxEtherOutputsType, TDmxEtherOutputs::StaticClass());
  RegisterObjType(kEtherOutputProtocolType, TEtherOutputProtocol::StaticClass());
  RegisterObjType(kVelaPoolProtocolType, TVelaPoolProtocol::StaticClass());
  RegisterObjType(kDmxTargetType, TDmxTarget::StaticClass(), QStringLiteral("DMX Target"));
}

}  // namespace vela
