#pragma once
// The program's one settings source: the application's settings (the
// registry on Windows, an INI file elsewhere) or, when the program is told
// so (--settings FILE), an INI file of the user's choice. Window places,
// column widths, the sort order, the tool windows' layouts, the network
// interface and the device settings all live in it.
//
// GUI thread only.
#include <QString>
#include <memory>

class QSettings;

namespace vela {

// The settings in use; made at the first call and after every change of file.
QSettings& AppSettings();
// From now on the settings are the INI file File (empty: the application's
// settings). What was written before is flushed to its old place first.
void SetAppSettingsFile(const QString& File);
// The INI file in use, empty for the application's settings.
QString AppSettingsFile();
// A settings object of its own over the place in use, for an owner that
// keeps one (it sees what AppSettings() writes and the other way round).
std::unique_ptr<QSettings> NewAppSettings();

}  // namespace vela
