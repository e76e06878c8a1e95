#pragma once
// Every test process keeps its settings in a folder of its own. CTest runs
// the tests of one program in parallel processes (ctest -j); tests that
// write settings (widths, sort, window places) would otherwise read and
// overwrite each other's in the one shared test location.
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace vela::testing {

// Call in main before anything makes a QSettings; keep the folder for the
// life of the process (it is removed with it).
inline std::unique_ptr<QTemporaryDir> UsePrivateSettingsFolder() {
  auto folder = std::make_unique<QTemporaryDir>();
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder->filePath(QStringLiteral("user")));
    QSettings::setPath(format, QSettings::SystemScope, folder->filePath(QStringLiteral("system")));
  }
  return folder;
}

}  // namespace vela::testing
