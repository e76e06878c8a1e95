#pragma once
// "File" -> "Network Interface...": the machine's interfaces by name with
// their IPv4 addresses, the unusable ones shown greyed with the reason
// (down, no IPv4 address, no multicast), and "The system's choice" on top.
#include <QDialog>
#include <optional>
#include <vector>

#include "netif/NetInterfaces.h"

class QDialogButtonBox;
class QLabel;
class QListWidget;

namespace vela {

class TNetInterfaceDialog : public QDialog {
  Q_OBJECT

 public:
  // Current: the interface in use (a name or an address; empty: the system's choice).
  TNetInterfaceDialog(const std::vector<TNetInterfaceChoice>& Choices, const QString& Current,
                      QWidget* parent = nullptr);

  // The chosen interface's name; empty for the system's choice.
  QString Chosen() const;

  // Runs the dialog over the machine's interfaces; none when cancelled.
  static std::optional<QString> Choose(QWidget* Parent, const QString& Current);

  QListWidget* List1 = nullptr;
  QDialogButtonBox* Buttons1 = nullptr;

 private:
  QLabel* fNote = nullptr;
};

}  // namespace vela
