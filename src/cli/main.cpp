// velactl: the Device Browser's command-line companion.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "cli/StopRequest.h"
#include "cli/VelaCtl.h"
#include "devices/DeviceTypes.h"
#include "framework/StatusList.h"
#include "framework/sobjects.h"
#include "platform/ProductVersion.h"

int main(int argc, char** argv) {
  // --version is checked in the raw arguments before QCoreApplication exists. It prints the
  // version and exits 0, even when other arguments are also given.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("velactl %s\n", qPrintable(vela::ProductVersion()));
      return 0;
    }
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("velactl"));
  vela::RegisterFrameworkTypes();
  vela::RegisterDeviceTypes();
  // Lets an interrupt raise the stop request that watch waits for.
  vela::cli::StopOnInterrupt();
  QTextStream out(stdout);
  QTextStream err(stderr);
  // The program name is dropped, because RunVelaCtl takes only the arguments.
  const int rc = vela::cli::RunVelaCtl(app.arguments().mid(1), out, err);
  // The status list is destroyed after the command, while the application still exists.
  vela::DestroyStatusList();
  return rc;
}
