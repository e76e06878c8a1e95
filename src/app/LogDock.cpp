/*
 * Builds the Log dock: a read-only, unwrapped, fixed-font text area with Clear and Save buttons.
 * Box events come in through the connection Attach keeps, and AddLine stamps the program's own
 * lines in the same format. Both end in AddStampedLine, which appends the line, trims the oldest
 * text beyond kMaxCharacters, and keeps following the bottom only if the reader was already there.
 * Saving asks for a name through the replaceable AskFileName, then writes through QSaveFile.
 */
#include "app/LogDock.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "tyx/TyxBoxes.h"

namespace vela {

TLogDock::TLogDock(QWidget* Parent) : QDockWidget(QStringLiteral("Log"), Parent) {
  setObjectName(QStringLiteral("LogDock"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  fText = new QPlainTextEdit(body);
  fText->setReadOnly(true);
  fText->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The widget itself drops the oldest lines once kMaxLines is exceeded; DropOldestBeyondLimit
  // adds the character cap.
  fText->setMaximumBlockCount(kMaxLines);
  fText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  fText->setPlaceholderText(
      QStringLiteral("Boxes found, gone silent or changed, and the commands sent to them, "
                     "appear here."));
  layout->addWidget(fText);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  fClear = new QPushButton(QStringLiteral("Clear"), body);
  fSave = new QPushButton(QStringLiteral("Save…"), body);
  buttons->addWidget(fClear);
  buttons->addWidget(fSave);
  layout->addLayout(buttons);
  setWidget(body);
  toggleViewAction()->setText(QStringLiteral("&Log"));
  connect(fClear, &QPushButton::clicked, fText, &QPlainTextEdit::clear);
  connect(fSave, &QPushButton::clicked, this, &TLogDock::SaveClick);
  // The default suggests "vela-log.txt"; an empty result means cancelled.
  AskFileName = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Log"), QStringLiteral("vela-log.txt"),
                                        QStringLiteral("Text files (*.txt);;All files (*)"));
  };
}

void TLogDock::Attach(TTyxBoxes* Boxes) {
  // Any earlier connection goes first, so attaching again never delivers each event twice.
  disconnect(fConnection);
  if (Boxes) fConnection = connect(&Boxes->Events(), &TTyxBoxEvents::BoxEvent, this, &TLogDock::AddEvent);
}

void TLogDock::AddEvent(const TTyxBoxEvent& Event) { AddStampedLine(Event.Line()); }

void TLogDock::AddLine(const QString& Text) {
  // Stamped as the events are (TTyxBoxEvent::Line).
  AddStampedLine(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') +
                 Text);
}

void TLogDock::AddStampedLine(const QString& Line) {
  // Follow the newest line only when the reader is at the bottom already.
  QScrollBar* bar = fText->verticalScrollBar();
  // This is read before appending, because the append raises the maximum.
  const bool atEnd = bar->value() == bar->maximum();
  fText->appendPlainText(Line);
  DropOldestBeyondLimit();
  if (atEnd) bar->setValue(bar->maximum());
}

void TLogDock::DropOldestBeyondLimit() {
  QTextDocument* doc = fText->document();
  // Example: 200050 characters give an excess of 50. With first lines of length 30 and 40, the
  // loop stops after the second line, and both (70 characters) go.
  int excess = doc->characterCount() - kMaxCharacters;
  if (excess <= 0) return;
  // The whole oldest lines that make up the excess go in one edit; the newest line always stays.
  QTextBlock last = doc->firstBlock();
  // Stopping at the last block is what keeps the newest line even when it alone is too long.
  while (excess > 0 && last.next().isValid()) {
    excess -= last.length();
    last = last.next();
  }
  QTextCursor cursor(doc);
  // The anchor stays at position 0, so the selection is everything before the start of block last.
  cursor.setPosition(last.position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

QStringList TLogDock::Lines() const {
  const QString text = fText->toPlainText();
  // An empty log gives an empty list, not one empty line.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TLogDock::SaveTo(const QString& File, QString* Error) {
  QSaveFile file(File);
  // The trailing newline ends the file with a line break; Text mode writes the platform's line
  // endings.
  const QByteArray bytes = (fText->toPlainText() + QLatin1Char('\n')).toUtf8();
  // QSaveFile replaces the target only on commit; after a short write or failed commit, any old
  // file stays as it was.
  if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(bytes) == bytes.size() && file.commit())
    return true;
  if (Error) *Error = file.errorString();
  return false;
}

void TLogDock::SaveClick() {
  // With no AskFileName set, Save acts as if cancelled.
  const QString file = AskFileName ? AskFileName(this) : QString();
  if (file.isEmpty()) return;
  QString error;
  if (!SaveTo(file, &error))
    QMessageBox::warning(this, QStringLiteral("Save Log"), QStringLiteral("Cannot write %1: %2").arg(file, error));
}

}  // namespace vela
