#pragma once
// The "Log" dock of the main window: the box manager's events (and the
// program's own troubles) as lines with their time stamps, newest at the bottom, and a "Save…" button that writes
// them to a text file. "View" → "Log" shows and hides it.
#include <QDockWidget>
#include <functional>

class QDateTime;
class QPlainTextEdit;
class QPushButton;

namespace vela {

class TTyxBoxes;
struct TTyxBoxEvent;

class TLogDock : public QDockWidget {
  Q_OBJECT
 public:
  explicit TLogDock(QWidget* Parent = nullptr);

  // Shows the events of Boxes from now on (none: stops).
  void Attach(TTyxBoxes* Boxes);
  // Appends one event as a line.
  void AddEvent(const TTyxBoxEvent& Event);
  // Appends a line of the program's own, stamped with the time as events are.
  void AddLine(const QString& Text);
  // The lines shown, oldest first.
  QStringList Lines() const;
  // Writes the lines to File; false with the reason in Error.
  bool SaveTo(const QString& File, QString* Error = nullptr);

  // Asks for the file "Save…" writes to; empty: cancelled. A file dialog
  // unless a test puts something else here.
  std::function<QString(QWidget* Parent)> AskFileName;

  QPlainTextEdit* Text() const { return fText; }
  QPushButton* SaveButton() const { return fSave; }
  QPushButton* ClearButton() const { return fClear; }

  // The most lines kept; older ones scroll away.
  static constexpr int kMaxLines = 10000;
  // The most text kept (characters), older lines going first: a box sending
  // broken reports makes long "changed" lines twice a report, and ten
  // thousand of those would hold tens of megabytes.
  static constexpr int kMaxCharacters = 200000;

 private:
  void AddLine(const QDateTime& Time, const QString& Text);
  void SaveClick();
  void DropOldestBeyondLimit();

  QPlainTextEdit* fText = nullptr;
  QPushButton* fSave = nullptr;
  QPushButton* fClear = nullptr;
  QMetaObject::Connection fConnection;
};

}  // namespace vela
