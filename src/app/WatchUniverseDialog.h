#pragma once
// "Watch Universe…": asks for a universe to list and listen for although no
// port uses it: a protocol and its number ("58"), or a whole address typed
// into the field ("sacn:58", "artnet:19", "pool:3:10"). A text that names no
// universe keeps the dialog open and says why under the field.
#include <QDialog>
#include <optional>

#include "tyx/PortUniverse.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vela {

class TWatchUniverseDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TWatchUniverseDialog(QWidget* Parent = nullptr);

  QComboBox* ProtocolBox = nullptr;
  QLineEdit* UniverseEdit = nullptr;
  QLabel* ErrorLabel = nullptr;

  // The address the fields make: the field's own when it names a protocol.
  QString AddressText() const;
  // The universe taken by OK; none before.
  const std::optional<TPortUniverse>& Universe() const { return fUniverse; }

  void accept() override;

 private:
  std::optional<TPortUniverse> fUniverse;
};

}  // namespace vela
