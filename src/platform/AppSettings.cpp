#include "platform/AppSettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace vela {

namespace {

struct TAppSettings {
  QString File;
  std::unique_ptr<QSettings> Settings;
};

// Never freed: the settings object is written out and let go when the
// application object goes (after that, Qt's own settings cache is gone too).
TAppSettings& State() {
  static auto* state = new TAppSettings;
  return *state;
}

void ReleaseSettings() {
  TAppSettings& state = State();
  if (state.Settings) state.Settings->sync();
  state.Settings.reset();
}

}  // namespace

std::unique_ptr<QSettings> NewAppSettings() {
  const QString& file = State().File;
  return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QSettings& AppSettings() {
  TAppSettings& state = State();
  if (!state.Settings) {
    static bool releaseRegistered = false;
    if (!releaseRegistered && QCoreApplication::instance()) {
      qAddPostRoutine(ReleaseSettings);
      releaseRegistered = true;
    }
    state.Settings = NewAppSettings();
  }
  return *state.Settings;
}

void SetAppSettingsFile(const QString& File) {
  TAppSettings& state = State();
  if (state.File == File) return;
  ReleaseSettings();
  state.File = File;
}

QString AppSettingsFile() { return State().File; }

}  // namespace vela
