/*
 * Asks, in a modal message box, whether to restart a box, with a tick box to stop asking for the
 * rest of the session. Returns whether "Restart" was clicked.
 */
#include "boxsetup/RestartQuestion.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace vela {

bool AskRestart(QWidget* Parent, const QString& BoxTitle, bool& DontAskAgain) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Restart"),
                  QStringLiteral("Restart %1 now? Its DMX stops for a few seconds.").arg(BoxTitle),
                  QMessageBox::NoButton, Parent);
  box.setObjectName(QStringLiteral("RestartQuestion"));
  QPushButton* restart = box.addButton(QStringLiteral("Restart"), QMessageBox::AcceptRole);
  restart->setObjectName(QStringLiteral("Restart"));
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  cancel->setObjectName(QStringLiteral("Cancel"));
  // Cancel is both the default and the escape button, so Enter, Escape and closing the box all
  // count as not restarting.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  auto* again = new QCheckBox(QStringLiteral("Don't ask again this session"), &box);
  again->setObjectName(QStringLiteral("DontAskAgain"));
  box.setCheckBox(again);
  box.exec();
  const bool restarting = box.clickedButton() == restart;
  // DontAskAgain is only ever set, never cleared. Ticking the box and then choosing Cancel leaves
  // it unchanged.
  if (restarting && again->isChecked()) DontAskAgain = true;
  return restarting;
}

}  // namespace vela
