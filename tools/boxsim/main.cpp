// boxsim: simulated Tyx boxes on loopback addresses, for trying the tool
// without hardware. See `boxsim --help`.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "boxsim/BoxSimOptions.h"
#include "platform/ProductVersion.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("boxsim %s\n", qPrintable(vela::ProductVersion()));
      return 0;
    }
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("boxsim"));
  return boxsim::RunBoxSim(QCoreApplication::arguments());
}
