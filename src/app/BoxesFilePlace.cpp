#include "app/BoxesFilePlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vela {

namespace {

const QString kFileName = QStringLiteral("VelaBoxes.def");

// A new file with the bytes of Source: a copy would keep the source's
// permissions, and a read-only seed would make the user's list read-only too.
bool Seed(const QString& Source, const QString& Target, QString& Error) {
  QFile source(Source);
  if (!source.open(QIODevice::ReadOnly)) {
    Error = source.errorString();
    return false;
  }
  QSaveFile target(Target);
  const QByteArray bytes = source.readAll();
  if (target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size() && target.commit()) return true;
  Error = target.errorString();
  return false;
}

}  // namespace

QString DefaultBoxesFile(const QString& ProgramFolder, const QString& UserFolder) {
  const QString beside = QDir(ProgramFolder).filePath(kFileName);
  const QFileInfo folder(ProgramFolder);
  if (folder.isDir() && folder.isWritable()) return QDir::toNativeSeparators(beside);

  const QString own = QDir(UserFolder).filePath(kFileName);
  // A folder that cannot be made shows when the first change cannot be stored.
  QDir().mkpath(UserFolder);
  QString error;
  if (!QFile::exists(own) && QFile::exists(beside) && !Seed(beside, own, error))
    qWarning("cannot copy %s to %s: %s", qPrintable(beside), qPrintable(own), qPrintable(error));
  return QDir::toNativeSeparators(own);
}

}  // namespace vela
