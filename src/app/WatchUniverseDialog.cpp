/*
 * Builds the Watch Universe dialog and checks its input on OK. The combo box's item data is a
 * protocol key that AddressText puts in front of a bare number, ParseUniverseAddress turns that
 * text into a universe, and accept closes the dialog only when parsing succeeds, otherwise showing
 * UniverseAddressError's text in the red label, which stays hidden until then.
 */
#include "app/WatchUniverseDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vela {

TWatchUniverseDialog::TWatchUniverseDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WatchUniverseDialog"));
  setWindowTitle(QStringLiteral("Watch Universe"));
  auto* layout = new QVBoxLayout(this);
  auto* intro =
      new QLabel(QStringLiteral("A universe to list and listen for, whether or not a box port uses it."), this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* form = new QFormLayout();
  ProtocolBox = new QComboBox(this);
  ProtocolBox->setObjectName(QStringLiteral("ProtocolBox"));
  // The item data is the address's protocol key.
  ProtocolBox->addItem(QStringLiteral("sACN"), QStringLiteral("sacn"));
  ProtocolBox->addItem(QStringLiteral("Art-Net"), QStringLiteral("artnet"));
  ProtocolBox->addItem(QStringLiteral("DMX Pool"), QStringLiteral("pool"));
  form->addRow(QStringLiteral("&Protocol:"), ProtocolBox);
  UniverseEdit = new QLineEdit(this);
  UniverseEdit->setObjectName(QStringLiteral("UniverseEdit"));
  UniverseEdit->setToolTip(
      QStringLiteral("sACN: the universe (1 to 63999); Art-Net: the Port-Address (0 to 32767); DMX Pool: "
                     "GROUP:UNIVERSE. Or a whole address such as sacn:58 or artnet:19."));
  // The placeholder hint follows the chosen protocol: it is set once right away and again on every
  // change of the combo box's selection.
  const auto placeholder = [this] {
    const QString key = ProtocolBox->currentData().toString();
    UniverseEdit->setPlaceholderText(key == QLatin1String("pool")     ? QStringLiteral("3:10 or pool:3:10")
                                     : key == QLatin1String("artnet") ? QStringLiteral("19 or artnet:19")
                                                                      : QStringLiteral("58 or sacn:58"));
  };
  placeholder();
  connect(ProtocolBox, &QComboBox::currentIndexChanged, this, placeholder);
  form->addRow(QStringLiteral("&Universe:"), UniverseEdit);
  layout->addLayout(form);
  ErrorLabel = new QLabel(this);
  ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
  ErrorLabel->setWordWrap(true);
  ErrorLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  ErrorLabel->setVisible(false);
  layout->addWidget(ErrorLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // A new text: the old complaint no longer applies.
  connect(UniverseEdit, &QLineEdit::textEdited, ErrorLabel, &QLabel::hide);
  setMinimumWidth(380);
}

QString TWatchUniverseDialog::AddressText() const {
  const QString text = UniverseEdit->text().trimmed();
  // A text beginning with a letter names its protocol itself.
  if (!text.isEmpty() && text.front().isLetter()) return text;
  // A bare text gets the selected key in front: "58" with Art-Net selected gives "artnet:58"; a
  // text of only blanks gives an empty string.
  return text.isEmpty() ? QString() : ProtocolBox->currentData().toString() + QLatin1Char(':') + text;
}

void TWatchUniverseDialog::accept() {
  const QString address = AddressText();
  // The result is stored even when parsing fails, so a rejected try leaves Universe() empty.
  fUniverse = ParseUniverseAddress(address);
  if (!fUniverse) {
    ErrorLabel->setText(UniverseAddressError(address));
    ErrorLabel->setVisible(true);
    // Focusing the field and selecting its text lets the next keystroke replace the rejected text,
    // and that edit hides the label again.
    UniverseEdit->setFocus();
    UniverseEdit->selectAll();
    return;
  }
  QDialog::accept();
}

}  // namespace vela
