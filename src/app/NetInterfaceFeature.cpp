/*
 * Ties the choice of network interface into the main window. PrepareNet settles the start
 * interface from the command line's value, the saved setting and the interfaces present, and keeps
 * any notice about that choice. The File menu entry runs the dialog, and Use restarts the box
 * manager's network on the result and saves it under Network/Interface. UpdateStatus writes
 * InterfaceText, plus the notice, to a permanent status bar label that AddStatusParts creates.
 * ListeningOn and AddressesOf format the interface, or the interfaces the system may choose from,
 * with their IPv4 addresses.
 */
#include "app/NetInterfaceFeature.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

#include "app/NetInterfaceDialog.h"
#include "app/TyxBoxesMain.h"
#include "netif/NetInterfaces.h"
#include "platform/AppSettings.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {
// The interface chosen in the window (its name; empty: the system's choice).
const QString kInterfaceKey = QStringLiteral("Network/Interface");
}  // namespace

void TNetInterfaceFeature::PrepareNet(TTyxNetOptions& Net) {
  // ChooseStartInterface weighs Net.Interface against the saved name and the interfaces present.
  // Its Notice says why a saved choice is not used, and it stays in the status bar until Use
  // clears it.
  const TStartInterface start =
      ChooseStartInterface(Net.Interface, AppSettings().value(kInterfaceKey).toString(), NetInterfaceChoices());
  fNotice = start.Notice;
  Net.Interface = start.Interface;
}

void TNetInterfaceFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  window.NetworkInterface1 = new QAction(QStringLiteral("&Network Interface\u2026"), &window);
  window.NetworkInterface1->setToolTip(QStringLiteral("The network interface the boxes are found through"));
  // The entry and then a separator go in just above Quit1, so Quit stays last and set apart.
  window.MenuFile()->insertAction(window.Quit1, window.NetworkInterface1);
  window.MenuFile()->insertSeparator(window.Quit1);
  connect(window.NetworkInterface1, &QAction::triggered, this, &TNetInterfaceFeature::Choose);
}

void TNetInterfaceFeature::AddStatusParts() {
  TBasicVelaAppForm1& window = Window();
  window.InterfaceLabel = new QLabel(&window);
  window.InterfaceLabel->setObjectName(QStringLiteral("NetworkInterface"));
  window.statusBar()->addPermanentWidget(window.InterfaceLabel);
}

void TNetInterfaceFeature::UpdateStatus() {
  const TTyxBoxes* boxes = Window().BoxManager();
  QLabel* label = Window().InterfaceLabel;
  // There is nothing to show before the manager and the label both exist.
  if (!boxes || !label) return;
  QString network = InterfaceText(*boxes);
  if (!fNotice.isEmpty()) network += QStringLiteral(" \u2013 ") + fNotice;
  // Only changed text is set, so an unchanged status label is not touched on every update.
  if (label->text() != network) label->setText(network);
}

QString TNetInterfaceFeature::InterfaceText(const TTyxBoxes& Boxes) {
  const QString wanted = Boxes.NetOptions().Interface.trimmed();
  // An open error wins over the interface, even when one is named.
  if (Boxes.OpenError()) return QStringLiteral("Network: not started");
  if (wanted.isEmpty()) return QStringLiteral("Network: the system's choice");
  QString error;
  const std::optional<QNetworkInterface> iface = FindNetInterface(wanted, &error);
  // A named interface that cannot be found shows with the lookup's error text in place of its
  // addresses.
  if (!iface) return QStringLiteral("Network: %1 (%2)").arg(wanted, error);
  return QStringLiteral("Network: %1 (%2)").arg(iface->humanReadableName(), AddressesOf(*iface));
}

QString TNetInterfaceFeature::AddressesOf(const QNetworkInterface& Interface) {
  QStringList addresses;
  for (const QNetworkAddressEntry& entry : Interface.addressEntries())
    if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) addresses << entry.ip().toString();
  return addresses.join(QStringLiteral(", "));
}

QString TNetInterfaceFeature::ListeningOn(const TTyxBoxes& Boxes) {
  const QString wanted = Boxes.NetOptions().Interface.trimmed();
  if (!wanted.isEmpty()) {
    if (const std::optional<QNetworkInterface> iface = FindNetInterface(wanted))
      return QStringLiteral("%1 (%2)").arg(iface->humanReadableName(), AddressesOf(*iface));
    // A name that no longer resolves is returned as given.
    return wanted;
  }
  // The system's choice: every interface that is up and has an IPv4 address.
  QStringList up;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const QString addresses = AddressesOf(iface);
    // An interface must be both up and hold an IPv4 address, so a loopback interface that is up is
    // listed too.
    if (iface.flags().testFlag(QNetworkInterface::IsUp) && !addresses.isEmpty())
      up << QStringLiteral("%1 (%2)").arg(iface.humanReadableName(), addresses);
  }
  return up.isEmpty() ? QStringLiteral("the system's choice of interface (none is up)")
                      : QStringLiteral("the system's choice of %1").arg(up.join(QStringLiteral(", ")));
}

void TNetInterfaceFeature::Choose() {
  const TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes) return;
  // The dialog starts on the interface in use. A cancel changes nothing, while the system's choice
  // arrives as an empty name and is applied.
  if (const std::optional<QString> name = TNetInterfaceDialog::Choose(&Window(), boxes->NetOptions().Interface))
    Use(*name);
}

bool TNetInterfaceFeature::Use(const QString& Name) {
  TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes) return false;
  TTyxNetOptions options = boxes->NetOptions();
  options.Interface = Name;
  boxes->SetNetOptions(options);
  fNotice.clear();
  // The choice is saved before the restart, so it is kept for the next start even when the network
  // fails to start now.
  AppSettings().setValue(kInterfaceKey, Name);
  // New sockets on the new interface at once; the boxes stay in the list and
  // their next reports come in through the new sockets.
  const bool started = boxes->StartNet();
  // A failed start leaves the manager's name and error text in the status line; a good one clears
  // any older message.
  if (started)
    Window().statusBar()->clearMessage();
  else
    Window().statusBar()->showMessage(boxes->Name() + QStringLiteral(": ") + boxes->OpenErrorText());
  Window().UpdateStatusBar();
  return started;
}

}  // namespace vela
