/*
 * Adds a "Poll Art-Net nodes" action to the Tools menu that sends one poll through the running
 * Art-Net receiver and reports who replied. Poll checks in turn that the receiver runs and is a
 * TArtNetProtocol, that the box manager names an interface, that the interface is found, and that
 * it has an IPv4 broadcast route; each failure goes to Say and returns false. On success the
 * receiver's OnPollReply feeds the poller, the receiver is kept in fReceiver and the action stays
 * disabled until the poller's OnFinished runs Finished. Finished and Stop both clear that hook and
 * fReceiver.
 */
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
  // The poller calls back here when its poll ends; Stop clears this so no call reaches the feature
  // after it stops.
  fPoller.OnFinished = [this] { Finished(); };
}

bool TArtPollFeature::Poll() {
  const TEtherFeature* ether = Window().Feature<TEtherFeature>();
  TDmxEtherReceiver* receiver = ether ? ether->ArtNet() : nullptr;
  // The class check is what lets the static_cast further down treat the receiver as a
  // TArtNetProtocol.
  if (!receiver || !receiver->NetStarted() || !receiver->InheritsFrom(TArtNetProtocol::StaticClass())) {
    Say(QStringLiteral("Art-Net poll: the Art-Net receiver does not run"));
    return false;
  }
  const TTyxBoxes* boxes = Window().BoxManager();
  const QString interfaceText = boxes ? boxes->NetOptions().Interface : QString();
  // The system's choice of interface is not known here: a broadcast could leave by another one.
  if (interfaceText.isEmpty()) {
    Say(QStringLiteral("Art-Net poll: choose a network interface first"));
    return false;
  }
  QString error;
  const std::optional<QNetworkInterface> iface = FindNetInterface(interfaceText, &error);
  if (!iface) {
    Say(QStringLiteral("Art-Net poll: %1").arg(error));
    return false;
  }
  const std::optional<TArtPollRoute> route = ArtPollRouteOf(iface->addressEntries(), QHostAddress(interfaceText));
  if (!route) {
    Say(QStringLiteral("Art-Net poll: %1 has no IPv4 network with a broadcast address").arg(iface->name()));
    return false;
  }
  auto* artNet = static_cast<TArtNetProtocol*>(receiver);
  // Replies reach the poller only while this hook is set; it is reset on a failed start, in
  // Finished and in Stop.
  artNet->OnPollReply = [this](uint32_t SourceIp, const TArtPollReply& Reply) { fPoller.TakeReply(SourceIp, Reply); };
  fReceiver.Set(artNet);
  if (!fPoller.Start(*route, artNet->Port())) {
    // Undone so a failed start leaves the receiver as it was.
    artNet->OnPollReply = nullptr;
    Say(QStringLiteral("Art-Net poll: %1").arg(fPoller.ErrorText()));
    return false;
  }
  // Disabled so a second poll cannot start while one runs; Finished enables it again.
  fPollAction->setEnabled(false);
  Window().statusBar()->showMessage(QStringLiteral("Polling Art-Net nodes on %1\u2026").arg(iface->name()));
  return true;
}

void TArtPollFeature::Finished() {
  // The hook is cleared only through a receiver that fReceiver still yields.
  if (TArtNetProtocol* artNet = fReceiver.Get()) {
    artNet->OnPollReply = nullptr;
    // The receiver named them as they came; again for replies whose names changed since.
    for (const TArtNode& node : fPoller.Nodes()) artNet->Sources().NameArtNetNode(node.Ip, node.Name());
  }
  fReceiver.Clear();
  fPollAction->setEnabled(true);
  const std::vector<TArtNode>& nodes = fPoller.Nodes();
  // For example, zero nodes give "no node replied", one gives "1 node replied" and three give "3
  // nodes replied".
  const QString count = nodes.empty()       ? QStringLiteral("no node replied")
                        : nodes.size() == 1 ? QStringLiteral("1 node replied")
                                            : QStringLiteral("%1 nodes replied").arg(nodes.size());
  // The status bar has room for the count; the log names the nodes.
  Window().statusBar()->showMessage(QStringLiteral("Art-Net poll: %1").arg(count), 10000);
  // The log line is skipped when the window has no log dock.
  if (TLogDock* log = Window().LogDock1)
    log->AddLine(nodes.empty()
                     ? QStringLiteral("Art-Net poll on %1: %2").arg(fPoller.Route().Broadcast.toString(), count)
                     : QStringLiteral("Art-Net poll on %1: %2 (%3)")
                           .arg(fPoller.Route().Broadcast.toString(), count, NodeList(nodes)));
}

// Failure reasons show for 10 seconds in the status bar and stay in the log, if there is one.
void TArtPollFeature::Say(const QString& Text) {
  Window().statusBar()->showMessage(Text, 10000);
  if (TLogDock* log = Window().LogDock1) log->AddLine(Text);
}

// Drops both callbacks, so neither the receiver nor the poller calls into the feature after it
// stops.
void TArtPollFeature::Stop() {
  if (TArtNetProtocol* artNet = fReceiver.Get()) artNet->OnPollReply = nullptr;
  fReceiver.Clear();
  fPoller.OnFinished = nullptr;
}

}  // namespace vela
