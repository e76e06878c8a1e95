/*
 * Loads the saved routing into the box manager at start and retries the part whose boxes are not
 * known yet every 250 ms, until RelinkMs has passed since Start. It writes the routing back
 * through a one-second poll and once more in Stop. fWritten holds the bytes last read or written,
 * so a save that would produce the same bytes touches nothing. Until Start, and again after Stop,
 * SaveIfChanged returns true without writing.
 */
#include "app/RoutingStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include "platform/AppSettings.h"
#include "platform/LogCategories.h"
#include "tyx/TyxBoxes.h"

namespace vela {

TRoutingStore::TRoutingStore(TTyxBoxes& Boxes, const QString& File, QObject* Parent)
    : QObject(Parent), fBoxes(Boxes), fFile(File) {
  fSaveTimer.setInterval(kSaveIntervalMs);
  connect(&fSaveTimer, &QTimer::timeout, this, [this] { SaveIfChanged(); });
  // Boxes are heard within a second of each other's reports.
  fRelinkTimer.setInterval(250);
  connect(&fRelinkTimer, &QTimer::timeout, this, &TRoutingStore::Relink);
}

TRoutingStore::~TRoutingStore() = default;

QString TRoutingStore::FileFor(const QString& SettingsFile) {
  QString settings = SettingsFile;
  // The application's settings are a file on most systems; the registry is not.
  bool registry = false;
#ifdef Q_OS_WIN
  registry = AppSettings().format() == QSettings::NativeFormat;
#endif
  // On Windows with the registry as storage, fileName() is no file path, so settings stays empty
  // and the config folder is chosen below.
  if (settings.isEmpty() && !registry) settings = AppSettings().fileName();
  if (settings.isEmpty() || !QFileInfo(settings).isAbsolute()) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QStringLiteral("VelaRouting.routing"));
  }
  const QFileInfo info(settings);
  // For example, /data/Vela.ini gives /data/Vela.routing; completeBaseName keeps inner dots, so
  // a.b.ini gives a.b.routing.
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".routing"));
}

void TRoutingStore::Notice(const QString& Text) {
  qCInfo(lcApp) << Text;
  if (OnNotice) OnNotice(Text);
}

void TRoutingStore::Start() {
  fStarted = true;
  fSinceStart.start();
  QFile file(fFile);
  if (file.exists() && file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    file.close();
    QString error;
    if (const std::optional<TRouting> routing = ReadRouting(bytes, &error)) {
      // The file's own bytes count as written, so an unchanged routing is not saved again;
      // ApplyRouting returns what it could not place yet.
      fWritten = bytes;
      fPending = ApplyRouting(fBoxes, *routing);
    } else {
      // Kept for whoever wants to look at it; never read again.
      const QString aside = fFile + QStringLiteral(".damaged-") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
      // When the rename fails, the file stays where it is and the notice leaves out the new name.
      const bool kept = QFile::rename(fFile, aside);
      const QString text = kept ? QStringLiteral(
                                      "The routing file %1 could not be read (%2): kept as %3, starting "
                                      "without routing")
                                      .arg(QDir::toNativeSeparators(fFile), error, QDir::toNativeSeparators(aside))
                                : QStringLiteral("The routing file %1 could not be read (%2), starting without routing")
                                      .arg(QDir::toNativeSeparators(fFile), error);
      Notice(text);
      if (OnDamaged) OnDamaged(QStringLiteral("Routing file damaged, kept aside: starting without routing"));
    }
  }
  if (!fPending.empty()) fRelinkTimer.start();
  fSaveTimer.start();
}

void TRoutingStore::Relink() {
  fPending = ApplyRouting(fBoxes, fPending);
  if (fPending.empty()) {
    fRelinkTimer.stop();
    return;
  }
  // Before RelinkMs has passed since Start, whatever still waits is tried again on the next tick.
  if (fSinceStart.elapsed() < RelinkMs) return;
  fRelinkTimer.stop();
  for (const TRoutingBlock& block : fPending) {
    // A block whose own box is still unknown is dropped whole; for a known block only its listed
    // sources were left over, so each of them is reported.
    if (!FindRoutingBlock(fBoxes, block.Path)) {
      Notice(QStringLiteral("Routing: %1 was not heard within %2 s; its routing is dropped")
                 .arg(block.Path.Text())
                 .arg(RelinkMs / 1000.0));
      continue;
    }
    for (const TRoutingSource& source : block.Sources)
      Notice(QStringLiteral("Routing: the source %1 of %2 was not heard within %3 s; it is dropped")
                 .arg(source.Path.Text(), block.Path.Text())
                 .arg(RelinkMs / 1000.0));
  }
  fPending.clear();
}

bool TRoutingStore::SaveIfChanged() {
  if (!fStarted) return true;
  TRouting routing = CollectRouting(fBoxes);
  // What still waits for its box stays in the file.
  MergeRouting(routing, fPending);
  const QByteArray bytes = WriteRouting(routing);
  if (bytes == fWritten) return true;
  QDir().mkpath(QFileInfo(fFile).absolutePath());
  QSaveFile file(fFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    qCWarning(lcApp) << "cannot write the routing file" << fFile << file.errorString();
    return false;
  }
  fWritten = bytes;
  return true;
}

void TRoutingStore::Stop() {
  if (!fStarted) return;
  fRelinkTimer.stop();
  fSaveTimer.stop();
  SaveIfChanged();
  fStarted = false;
}

}  // namespace vela
