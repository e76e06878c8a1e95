/*
 * Builds a modal list of network interfaces for picking the one the boxes are found through, with
 * a first entry for the system's choice. Each entry stores its interface name under kNameRole, and
 * that name is empty for the system's choice. Chosen reads the name back from the current item.
 * The static Choose runs the dialog over NetInterfaceChoices() and returns that name, or nothing
 * when the dialog is cancelled.
 */
#include "app/NetInterfaceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vela {

namespace {
// The item's interface name; empty for the system's choice.
constexpr int kNameRole = Qt::UserRole + 1;
}  // namespace

TNetInterfaceDialog::TNetInterfaceDialog(const std::vector<TNetInterfaceChoice>& Choices, const QString& Current,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("NetInterfaceDialog"));
  setWindowTitle(QStringLiteral("Network Interface"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral("Find and set up boxes through this network interface:"), this);
  layout->addWidget(intro);
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("Interfaces"));
  intro->setBuddy(List1);
  layout->addWidget(List1);
  fNote = new QLabel(QStringLiteral("The boxes are found again at once; the choice is kept for the next start "
                                    "(--interface overrides it)."),
                     this);
  fNote->setWordWrap(true);
  layout->addWidget(fNote);
  Buttons1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(Buttons1);
  connect(Buttons1, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons1, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* system = new QListWidgetItem(QStringLiteral("The system's choice"), List1);
  system->setData(kNameRole, QString());
  system->setToolTip(QStringLiteral("The interface the system uses for multicast"));
  // The preselected entry is the system's choice unless a usable interface below matches Current.
  QListWidgetItem* current = system;
  const QString wanted = Current.trimmed();
  for (const TNetInterfaceChoice& choice : Choices) {
    QString text = choice.Title;
    if (!choice.Ipv4.isEmpty()) text += QStringLiteral("  \u2013  ") + choice.Ipv4.join(QStringLiteral(", "));
    if (!choice.Unusable.isEmpty()) text += QStringLiteral("  (%1)").arg(choice.Unusable);
    auto* item = new QListWidgetItem(text, List1);
    item->setData(kNameRole, choice.Name);
    // An unusable entry gets the reason in its text and tool tip and can be neither enabled nor
    // selected. It is skipped before the match test, so Current never preselects it.
    if (!choice.Unusable.isEmpty()) {
      item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
      item->setToolTip(QStringLiteral("Not usable: %1").arg(choice.Unusable));
      continue;
    }
    if (!wanted.isEmpty() && (choice.Name.compare(wanted, Qt::CaseInsensitive) == 0 || choice.Ipv4.contains(wanted)))
      current = item;
  }
  List1->setCurrentItem(current);
  // A double-click accepts only on an enabled entry; a greyed one is ignored.
  connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item && item->flags().testFlag(Qt::ItemIsEnabled)) accept();
  });
  // The OK button follows whether some entry is current, so it greys out while none is.
  connect(List1, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { Buttons1->button(QDialogButtonBox::Ok)->setEnabled(item != nullptr); });
  // As tall as its entries and as wide as the longest, not a fixed box with
  // empty space below a machine's few interfaces.
  List1->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  // The extra 40 pixels leave room beyond the longest entry's text for the frame and a scroll bar;
  // the dialog is then at least 420 pixels wide.
  List1->setMinimumWidth(List1->sizeHintForColumn(0) + 40);
  resize(sizeHint().expandedTo(QSize(420, 0)));
}

QString TNetInterfaceDialog::Chosen() const {
  const QListWidgetItem* item = List1->currentItem();
  // Empty both for the system's choice and when no entry is current.
  return item ? item->data(kNameRole).toString() : QString();
}

std::optional<QString> TNetInterfaceDialog::Choose(QWidget* Parent, const QString& Current) {
  TNetInterfaceDialog dialog(NetInterfaceChoices(), Current, Parent);
  // Accepting the system's choice returns an empty string, which differs from the nullopt of a
  // cancel.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace vela
