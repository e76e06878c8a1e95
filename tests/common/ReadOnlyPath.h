#pragma once
// Makes a file or folder read-only for the rest of a test, in a way that
// holds for root too. Root writes through the permission bits, so for root
// the path is made immutable (chattr +i), which root cannot write either
// until it is undone; for other users the write bits go. Undone when the
// object goes, so the temporary folder can be removed.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace vela::testing {

class TReadOnlyPath {
 public:
  explicit TReadOnlyPath(QString Path) : fPath(std::move(Path)), fPermissions(QFile::permissions(fPath)) {
    if (geteuid() == 0) {
      fImmutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), fPath}) == 0;
    } else {
      QFile::setPermissions(
          fPath, fPermissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    }
  }
  ~TReadOnlyPath() {
    if (fImmutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), fPath});
    QFile::setPermissions(fPath, fPermissions);
  }
  TReadOnlyPath(const TReadOnlyPath&) = delete;
  TReadOnlyPath& operator=(const TReadOnlyPath&) = delete;

  // The path really refuses writing now (the check the program makes).
  bool Made() const { return !QFileInfo(fPath).isWritable(); }

 private:
  QString fPath;
  QFile::Permissions fPermissions;
  bool fImmutable = false;
};

}  // namespace vela::testing
