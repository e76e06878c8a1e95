#pragma once
// Keeps the DMX routing (RoutingFile.h) between runs in one file beside the
// program's settings: "<settings file's name>.routing" beside the file of
// --settings, or beside the application's settings.
//
// At start the file is read and set into the box manager's blocks; what
// names a box not heard yet waits for it for twelve seconds (the time the
// tool windows wait for their objects) and is then dropped with a notice. A
// file that does not read is put aside as "<file>.damaged-<time>" and the
// program starts without routing, saying so once. While running, the
// routing is written whenever it changed, at most once a second, and at the end.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "devices/RoutingFile.h"

namespace vela {

class TTyxBoxes;

class TRoutingStore : public QObject {
  Q_OBJECT
 public:
  // How long a source or block waits for its box to be heard.
  static constexpr int kRelinkMs = 12'000;
  static constexpr int kSaveIntervalMs = 1000;

  // Boxes must outlive the store, or Stop() must be called before they go.
  TRoutingStore(TTyxBoxes& Boxes, const QString& File, QObject* Parent = nullptr);
  ~TRoutingStore() override;

  // The routing file that belongs to a settings file (empty: the application's settings).
  static QString FileFor(const QString& SettingsFile);

  // Reads the file and sets the routing, then watches for changes.
  void Start();
  // Writes what changed and stops watching.
  void Stop();
  // Writes the routing now when it differs from the file; false when writing failed.
  bool SaveIfChanged();

  const QString& File() const { return fFile; }
  // How long what waits for its box is kept (kRelinkMs; shorter in tests).
  int RelinkMs = kRelinkMs;
  // Blocks and sources waiting for their boxes.
  const TRouting& Pending() const { return fPending; }
  // Told once for each thing the operator should know (a damaged file put
  // aside, a source dropped), as a line for the "Log" dock.
  std::function<void(const QString& Text)> OnNotice;
  // Told once when a damaged file was put aside, with the text for the status bar.
  std::function<void(const QString& Text)> OnDamaged;

 private:
  void Relink();
  void Notice(const QString& Text);

  TTyxBoxes& fBoxes;
  QString fFile;
  TRouting fPending;
  QByteArray fWritten;  // what the file holds
  QTimer fSaveTimer;
  QTimer fRelinkTimer;
  QElapsedTimer fSinceStart;
  bool fStarted = false;
};

}  // namespace vela
