#pragma once
// What the main window is told at start: the command line read into the
// box manager's start settings.
#include <QString>
#include <QStringList>
#include <optional>

#include "tyx/TyxBoxes.h"

namespace vela {

struct TMainWindowOptions {
  // "/TEST": the box list holds two dummy boxes from the start.
  bool CreateDummy = false;
  TTyxNetOptions Net;
  // The file of hand-entered WAN boxes; main() fills in the default (BoxesFilePlace.h).
  QString PredefinedFile;
  // The section of the WAN boxes in that file.
  QString PredefinedSection = QStringLiteral("WanBoxes");
  // The file (INI) that holds the program's settings: window places, the
  // list's widths and sort, the tool windows' layouts, the device settings.
  // Empty: the application's settings.
  QString SettingsFile;
  // Tool windows opened at start, by name ("ObjectExplorer", "Kind:Key").
  QStringList OpenWindows;
  // When set, the window is saved to this image file after a few seconds and
  // the program ends (pictures for the documentation).
  QString ScreenshotFile;
  // The Art-Net and sACN receivers (they only listen); off leaves them out,
  // with the "Data" column and the data problems. Their UDP ports, 0 for
  // the protocols' own (tests running side by side pick free ones).
  bool WatchDmx = true;
  uint16_t ArtNetPort = 0;
  uint16_t SacnPort = 0;
};

// Whether a parameter is the test switch: "/TEST" in any case, as a whole.
bool IsTestSwitch(const QString& Parameter);

// The options of a command line (Arguments without the program name):
// "/TEST", "--interface ADDR|NAME" (or "--interface=ADDR|NAME"),
// "--boxes-file FILE", "--open NAME" (repeatable), "--settings FILE",
// "--screenshot FILE", "--help". Parameters that are no options and not
// "/TEST" are ignored, as they always were.
// None, with the reason in Error, when an option lacks its value or is unknown
// (a mistyped --interface must not start the program on another card).
std::optional<TMainWindowOptions> ParseMainOptions(const QStringList& Arguments, QString* Error = nullptr);

// The usage text printed for "--help".
QString MainOptionsUsage();

}  // namespace vela
