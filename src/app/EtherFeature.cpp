#include "app/EtherFeature.h"

#include <QStatusBar>

#include "app/BoxListFeature.h"
#include "app/LogDock.h"
#include "app/ProblemsFeature.h"
#include "app/TyxBoxesMain.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SacnProtocol.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"
#include "tyx/TyxProblems.h"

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
  if (!Window().Options().WatchDmx) return;
  fContainer = TDmxEtherOutputs::Create();
  fContainer->AddProtocol(kArtNetProtocolType);
  fContainer->AddProtocol(kSacnProtocolType);
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()})
    if (receiver) receiver->OnNetError = [this](const QString& Text) { SayNetError(Text); };
  fOverview.SetBoxes(&Boxes);
  fOverview.SetArtNet(ArtNet());
  fOverview.SetSacn(Sacn());
  const TPortDataProvider portData = [this](const TTyxBox& Box, int Port) { return fOverview.DataOf(Box, Port); };
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->PortList())
    list->PortList()->SetPortData(portData);
  if (TProblemsFeature* problems = Window().Feature<TProblemsFeature>()) problems->Problems().PortData = portData;
  // The Data column follows a source that stops within a quarter second of
  // its time-out, not only with the next status update.
  fDataRefresh.setInterval(kEtherHousekeepingMs);
  connect(&fDataRefresh, &QTimer::timeout, this, &TEtherFeature::RefreshDataStates);
  fDataRefresh.start();
  StartReceivers();
}

void TEtherFeature::RefreshDataStates() {
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->PortList())
    list->PortList()->RefreshDataStates();
}

void TEtherFeature::StartReceivers() {
  TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !fContainer) return;
  fInterface = boxes->NetOptions().Interface;
  TEtherReceiveOptions options;
  if (!fInterface.isEmpty()) options.Interface = FindNetInterface(fInterface);
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()}) {
    if (!receiver) continue;
    options.Port = receiver == ArtNet() ? Window().Options().ArtNetPort : Window().Options().SacnPort;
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
  fDataRefresh.stop();
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->PortList())
    list->PortList()->SetPortData(nullptr);
  if (TProblemsFeature* problems = Window().Feature<TProblemsFeature>()) problems->Problems().PortData = nullptr;
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()})
    if (receiver) receiver->OnNetError = nullptr;
  FreeObj(fContainer);
  fContainer = nullptr;
}

}  // namespace vela
