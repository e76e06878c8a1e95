#include "app/EtherFeature.h"

#include <QStatusBar>

#include "app/LogDock.h"
#include "app/TyxBoxesMain.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SacnProtocol.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

TDmxEtherReceiver* ReceiverOfKind(TDmxEtherOutputs* Container, uint32_t TypeCode) {
  TEtherOutputProtocol* wrapper = Container ? Container->WrapperOfKind(TypeCode) : nullptr;
  TDmxEtherProtocol* protocol = wrapper ? wrapper->RefObject() : nullptr;
  return protocol && protocol->InheritsFrom(TDmxEtherReceiver::StaticClass())
             ? static_cast<TDmxEtherReceiver*>(protocol)
             : nullptr;
}

}  // namespace

TDmxEtherReceiver* TEtherFeature::ArtNet() const { return ReceiverOfKind(fContainer, kArtNetProtocolType); }
TDmxEtherReceiver* TEtherFeature::Sacn() const { return ReceiverOfKind(fContainer, kSacnProtocolType); }

void TEtherFeature::Start(TTyxBoxes& Boxes) {
  fContainer = TDmxEtherOutputs::Create();
  fContainer->AddProtocol(kArtNetProtocolType);
  fContainer->AddProtocol(kSacnProtocolType);
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()})
    if (receiver) receiver->OnNetError = [this](const QString& Text) { SayNetError(Text); };
  fOverview.SetBoxes(&Boxes);
  fOverview.SetArtNet(ArtNet());
  fOverview.SetSacn(Sacn());
  StartReceivers();
}

void TEtherFeature::StartReceivers() {
  TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !fContainer) return;
  fInterface = boxes->NetOptions().Interface;
  TEtherReceiveOptions options;
  if (!fInterface.isEmpty()) options.Interface = FindNetInterface(fInterface);
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()}) {
    if (!receiver) continue;
    receiver->SetNetOptions(options);
    receiver->DoStartNet();
  }
  fOverview.ListenForUsedUniverses();
}

void TEtherFeature::UpdateStatus() {
  TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !fContainer) return;
  if (boxes->NetOptions().Interface != fInterface)
    StartReceivers();
  else
    fOverview.ListenForUsedUniverses();
}

void TEtherFeature::SayNetError(const QString& Text) {
  Window().statusBar()->showMessage(Text, 10000);
  if (TLogDock* log = Window().LogDock1) log->AddLine(Text);
}

void TEtherFeature::Stop() {
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()})
    if (receiver) receiver->OnNetError = nullptr;
  FreeObj(fContainer);
  fContainer = nullptr;
}

}  // namespace vela
