// Program entry: units, application, command line, image data module, main
// window, about box, then the message loop.
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/BoxesFilePlace.h"
#include "app/MainOptions.h"
#include "app/ToolWindows.h"
#include "app/TyxAbout.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaApplication.h"
#include "app/VelaImages.h"
#include "dmx/DeviceSettings.h"
#include "framework/StatusList.h"
#include "platform/AppSettings.h"
#include "platform/ProductVersion.h"
#include "platform/Storage.h"

int main(int argc, char** argv) {
  // Help and version need no display: they are answered before the application starts.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(qPrintable(vela::MainOptionsUsage()), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("VelaDeviceBrowser %s\n", qPrintable(vela::ProductVersion()));
      return 0;
    }
  }
  vela::InitVelaUnits();
  vela::TVelaApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  QString error;
  std::optional<vela::TMainWindowOptions> options = vela::ParseMainOptions(arguments, &error);
  if (!options) {
    std::fprintf(stderr, "%s\n%s", qPrintable(error), qPrintable(vela::MainOptionsUsage()));
    return 2;
  }
  // Without --boxes-file: beside the program, or the user's own file when the
  // program's folder cannot be written (an installed program).
  if (options->PredefinedFile.isEmpty()) {
    options->PredefinedFile = vela::DefaultBoxesFile(QCoreApplication::applicationDirPath(),
                                                     QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  }
  vela::TImagedata imagedata;
  // One settings source for everything: the application's, or the file of --settings.
  vela::SetAppSettingsFile(options->SettingsFile);
  // Device objects keep their settings (the DMX pool's output switch) there too.
  vela::TSettingsStorage deviceSettings(vela::NewAppSettings());
  vela::SetDeviceSettings(&deviceSettings);
  int rc = 0;
  {
    vela::TBasicVelaAppForm1 mainWindow(*options);
    // A window of its own, so that it opens in the middle of the screen.
    vela::TTyxAboutForm about;
    vela::SetTyxAboutForm(&about);
    mainWindow.show();
    if (!options->ScreenshotFile.isEmpty()) {
      // Time enough for the boxes to report and the list to fill.
      QTimer::singleShot(4000, &mainWindow, [&] {
        if (!mainWindow.grab().save(options->ScreenshotFile)) {
          std::fprintf(stderr, "cannot write %s\n", qPrintable(options->ScreenshotFile));
          rc = 1;
        }
        // Each open tool window beside it: FILE-NAME.png.
        const QString base = options->ScreenshotFile.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
                                 ? options->ScreenshotFile.chopped(4)
                                 : options->ScreenshotFile;
        for (const QString& name : mainWindow.ToolWindows()->OpenNames()) {
          QString file = base + '-' + name + QStringLiteral(".png");
          file.replace(':', '-');
          if (QWidget* w = mainWindow.ToolWindows()->Find(name.section(':', 0, 0), name.section(':', 1));
              w && !w->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            rc = 1;
          }
        }
        app.exit(rc);
      });
    }
    const int loop = app.exec();
    if (rc == 0) rc = loop;
    vela::SetTyxAboutForm(nullptr);
    vela::TImagedata::SetTerminating(true);
  }
  vela::SetDeviceSettings(nullptr);
  vela::DestroyStatusList();
  return rc;
}
