#include "app/MainOptions.h"

#include "tyx/TyxStartOptions.h"

namespace vela {

bool IsTestSwitch(const QString& Parameter) { return Parameter.toUpper() == QLatin1String("/TEST"); }

std::optional<TMainWindowOptions> ParseMainOptions(const QStringList& Arguments, QString* Error) {
  TMainWindowOptions options;
  auto fail = [&](const QString& Reason) -> std::optional<TMainWindowOptions> {
    if (Error) *Error = Reason;
    return std::nullopt;
  };
  for (qsizetype i = 0; i < Arguments.size(); ++i) {
    if (IsTestSwitch(Arguments[i])) {
      options.CreateDummy = true;
      continue;
    }
    QString reason;
    const TOptionTake shared = TakeBoxManagerOption(Arguments, i, options.Net, options.PredefinedFile, &reason);
    if (shared == TOptionTake::Refused) return fail(reason);
    if (shared == TOptionTake::Taken) continue;
    bool missing = false;
    QString value;
    if (TakeOptionValue(Arguments, i, QStringLiteral("--open"), value, missing)) {
      if (missing) return fail(QStringLiteral("--open needs a window name (for example ObjectExplorer)"));
      options.OpenWindows << value.trimmed();
    } else if (TakeOptionValue(Arguments, i, QStringLiteral("--settings"), value, missing)) {
      if (missing) return fail(QStringLiteral("--settings needs a file name"));
      options.SettingsFile = value;
    } else if (TakeOptionValue(Arguments, i, QStringLiteral("--screenshot"), value, missing)) {
      if (missing) return fail(QStringLiteral("--screenshot needs an image file name"));
      options.ScreenshotFile = value;
    }
  }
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
