#pragma once
// The network interface the boxes are found through: at start the one of
// --interface, else the one chosen in an earlier run (one that is gone leaves
// the choice to the system, and the status bar says so); "File" ->
// "Network Interface..." chooses another at once; the status bar names the
// interface in use with its addresses.
#include <QNetworkInterface>
#include <QString>

#include "app/MainWindowFeature.h"

namespace vela {

class TNetInterfaceFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void PrepareNet(TTyxNetOptions& Net) override;
  void AddMenuEntries() override;
  void AddStatusParts() override;
  void UpdateStatus() override;

  // Restarts the box manager's sockets (and its DMX pool's) at once on the
  // interface Name (empty: the system's choice) and remembers it for the
  // next start; false when the network did not start (the status line says why).
  bool Use(const QString& Name);
  // "File" -> "Network Interface...".
  void Choose();

  // The status bar's text: the interface the box manager uses.
  static QString InterfaceText(const TTyxBoxes& Boxes);
  // "lo (127.0.0.1)": the interface the manager listens on with its IPv4
  // addresses, or the interfaces up that the system may choose from.
  static QString ListeningOn(const TTyxBoxes& Boxes);
  // The IPv4 addresses of Interface, comma-separated.
  static QString AddressesOf(const QNetworkInterface& Interface);

 private:
  // Why the interface chosen in an earlier run is not used (shown in the status bar).
  QString fNotice;
};

}  // namespace vela
