#include "app/ArtPollFeature.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

#include "app/EtherFeature.h"
#include "app/LogDock.h"
#include "app/TyxBoxesMain.h"
#include "ethernet/ArtNetProtocol.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

QString NodeList(const std::vector<TArtNode>& Nodes) {
  QStringList names;
  for (const TArtNode& node : Nodes) {
    const QString ip = QHostAddress(node.Ip).toString();
    names << (node.Name().isEmpty() ? ip : QStringLiteral("%1 at %2").arg(node.Name(), ip));
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

void TArtPollFeature::AddMenuEntries() {
  fPollAction = Window().MenuTools()->addAction(QStringLiteral("&Poll Art-Net nodes"));
  fPollAction->setToolTip(
      QStringLiteral("Asks the Art-Net nodes on the chosen network interface for their names, once"));
  connect(fPollAction, &QAction::triggered, this, &TArtPollFeature::Poll);
  fPoller.OnFinished = [this] { Finished(); };
}

bool TArtPollFeature::Poll() {
  const TEtherFeature* ether = Window().Feature<TEtherFeature>();
  TDmxEtherReceiver* receiver = ether ? ether->ArtNet() : nullptr;
  if (!receiver || !receiver->NetStarted() || !receiver->InheritsFrom(TArtNetProtocol::StaticClass())) {
    Say(QStringLiteral("Poll Art-Net nodes: the Art-Net receiver does not run"));
    return false;
  }
  const TTyxBoxes* boxes = Window().BoxManager();
  const QString interfaceText = boxes ? boxes->NetOptions().Interface : QString();
  // The system's choice of interface is not known here: a broadcast could leave by another one.
  if (interfaceText.isEmpty()) {
    Say(QStringLiteral("Poll Art-Net nodes: choose the network interface first (File \u2192 Network Interface\u2026)"));
    return false;
  }
  QString error;
  const std::optional<QNetworkInterface> iface = FindNetInterface(interfaceText, &error);
  if (!iface) {
    Say(QStringLiteral("Poll Art-Net nodes: %1").arg(error));
    return false;
  }
  const std::optional<TArtPollRoute> route = ArtPollRouteOf(iface->addressEntries(), QHostAddress(interfaceText));
  if (!route) {
    Say(QStringLiteral("Poll Art-Net nodes: %1 has no IPv4 network with a broadcast address").arg(iface->name()));
    return false;
  }
  auto* artNet = static_cast<TArtNetProtocol*>(receiver);
  artNet->OnPollReply = [this](uint32_t SourceIp, const TArtPollReply& Reply) { fPoller.TakeReply(SourceIp, Reply); };
  fReceiver.Set(artNet);
  if (!fPoller.Start(*route, artNet->Port())) {
    artNet->OnPollReply = nullptr;
    Say(QStringLiteral("Poll Art-Net nodes: %1").arg(fPoller.ErrorText()));
    return false;
  }
  fPollAction->setEnabled(false);
  Window().statusBar()->showMessage(
      QStringLiteral("Polling Art-Net nodes on %1 (%2)\u2026").arg(route->Broadcast.toString(), iface->name()));
  return true;
}

void TArtPollFeature::Finished() {
  if (TArtNetProtocol* artNet = fReceiver.Get()) {
    artNet->OnPollReply = nullptr;
    // The receiver named them as they came; again for replies whose names changed since.
    for (const TArtNode& node : fPoller.Nodes()) artNet->Sources().NameArtNetNode(node.Ip, node.Name());
  }
  fReceiver.Clear();
  fPollAction->setEnabled(true);
  const std::vector<TArtNode>& nodes = fPoller.Nodes();
  const QString where = fPoller.Route().Broadcast.toString();
  if (nodes.empty()) return Say(QStringLiteral("Art-Net poll on %1: no node replied").arg(where));
  Say(QStringLiteral("Art-Net poll on %1: %2 %3 replied (%4)")
          .arg(where)
          .arg(nodes.size())
          .arg(nodes.size() == 1 ? QStringLiteral("node") : QStringLiteral("nodes"), NodeList(nodes)));
}

void TArtPollFeature::Say(const QString& Text) {
  Window().statusBar()->showMessage(Text, 10000);
  if (TLogDock* log = Window().LogDock1) log->AddLine(Text);
}

void TArtPollFeature::Stop() {
  if (TArtNetProtocol* artNet = fReceiver.Get()) artNet->OnPollReply = nullptr;
  fReceiver.Clear();
  fPoller.OnFinished = nullptr;
}

}  // namespace vela
