/*
 * Reads the command line into TMainWindowOptions with TCommandLine. Each option registers a
 * callback that fills one field. Plain parameters go to a reader that only recognises "/TEST".
 * AddBoxManagerOptions adds the box manager's options, which fill Net and PredefinedFile. The
 * usage text joins this file's lines with BoxManagerOptionsUsage into one listing.
 */
#include "app/MainOptions.h"

#include "platform/CommandLine.h"
#include "tyx/TyxStartOptions.h"

namespace vela {

// The whole parameter is compared after upper-casing: "/test" and "/Test" match, while "/TESTX"
// does not.
bool IsTestSwitch(const QString& Parameter) { return Parameter.toUpper() == QLatin1String("/TEST"); }

std::optional<TMainWindowOptions> ParseMainOptions(const QStringList& Arguments, QString* Error) {
  TMainWindowOptions options;
  TCommandLine line;
  // The callbacks capture options by reference; both options and line live until the function
  // returns.
  line.SetParameterReader([&options](const QString& Parameter) {
    // Other parameters are no options and stay unused, as they always were.
    if (IsTestSwitch(Parameter)) options.CreateDummy = true;
    return QString();
  });
  AddBoxManagerOptions(line, options.Net, options.PredefinedFile);
  line.AddOption(
      {QStringLiteral("--open")},
      [&options](const QString& Value) {
        // Each --open appends, so "--open A --open B" gives two entries; surrounding spaces are
        // cut.
        options.OpenWindows << Value.trimmed();
        return QString();
      },
      QStringLiteral("--open needs a window name (for example ObjectExplorer)"));
  line.AddOption(
      {QStringLiteral("--settings")},
      [&options](const QString& Value) {
        // Given twice, the last --settings wins, and the same holds for --screenshot.
        options.SettingsFile = Value;
        return QString();
      },
      QStringLiteral("--settings needs a file name"));
  line.AddOption(
      {QStringLiteral("--screenshot")},
      [&options](const QString& Value) {
        options.ScreenshotFile = Value;
        return QString();
      },
      QStringLiteral("--screenshot needs an image file name"));
  // Answered by main() before the application starts.
  line.AddSwitch({QStringLiteral("--help"), QStringLiteral("-h")}, [] {});
  // On failure none of the partly filled options is returned.
  if (!line.Read(Arguments, Error)) return std::nullopt;
  return options;
}

QString MainOptionsUsage() {
  return QStringLiteral(
             "Usage: VelaDeviceBrowser [/TEST] [--interface ADDR|NAME] [--boxes-file FILE] [--open NAME]...\n"
             "                         [--settings FILE] [--screenshot FILE]\n"
             "  /TEST                   show two dummy boxes from the start\n") +
         BoxManagerOptionsUsage() +
         QStringLiteral(
             "  --open NAME             open the tool window NAME at start (ObjectExplorer, ...)\n"
             "  --settings FILE         keep the settings (windows, columns, sort, interface)\n"
             "                          in this INI file\n"
             "                          (default: the application's settings)\n"
             "  --screenshot FILE       save the window to FILE (PNG) after 4 seconds and quit;\n"
             "                          each open tool window goes to FILE-NAME.png\n");
}

}  // namespace vela
