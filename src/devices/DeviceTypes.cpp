/*
 * Registers each device, DMX, network protocol and MIDI class with the object framework under its
 * type constant. main calls it after the framework types have been registered and before any
 * command runs. RoutingFile stamps the device references it streams with kDmxBlockType, one of the
 * constants registered here.
 */
#include "devices/DeviceTypes.h"

#include "dmx/DMX.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "dmx/VelanetObject.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SacnProtocol.h"
#include "framework/sobjects.h"
#include "midi/MM_Midi.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void RegisterDeviceTypes() {
  RegisterObjType(kVelanetObjectType, TVelanetObject::StaticClass());
  // Only DMX Block and DMX Target are registered with a display name as well.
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
  RegisterObjType(kArtNetProtocolType, TArtNetProtocol::StaticClass());
  RegisterObjType(kSacnProtocolType, TSacnProtocol::StaticClass());
}

}  // namespace vela
