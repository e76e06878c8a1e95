/*
 * Registers the two box-manager options on a command line, writing their values straight into the
 * caller's network options and boxes-file string, and supplies matching usage text.
 */
#include "tyx/TyxStartOptions.h"

namespace vela {

void AddBoxManagerOptions(TCommandLine& Line, TTyxNetOptions& Net, QString& BoxesFile) {
  Line.AddOption(
      {QStringLiteral("--interface")},
      [&Net](const QString& Value) {
        // Surrounding blanks are dropped from the interface, while the file name is kept exactly
        // as given.
        Net.Interface = Value.trimmed();
        return QString();
      },
      QStringLiteral("--interface needs an IPv4 address or an interface name"));
  Line.AddOption(
      {QStringLiteral("--boxes-file")},
      [&BoxesFile](const QString& Value) {
        BoxesFile = Value;
        return QString();
      },
      QStringLiteral("--boxes-file needs a file name"));
}

// The column layout has to be kept in step with the usage text of the other options the program
// prints.
QString BoxManagerOptionsUsage() {
  return QStringLiteral(
      "  --interface ADDR|NAME   find boxes through this network interface only\n"
      "                          (an IPv4 address of it, or its name such as eth1 or lo)\n"
      "  --boxes-file FILE       the file of hand-entered WAN boxes\n"
      "                          (default: VelaBoxes.def beside the program)\n");
}

}  // namespace vela
