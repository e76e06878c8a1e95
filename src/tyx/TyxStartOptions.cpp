#include "tyx/TyxStartOptions.h"

namespace vela {

bool TakeOptionValue(const QStringList& Arguments, qsizetype& Index, const QString& Name, QString& Value,
                     bool& Missing) {
  const QString& arg = Arguments[Index];
  if (arg.startsWith(Name + QLatin1Char('='))) {
    Value = arg.mid(Name.size() + 1);
    Missing = Value.trimmed().isEmpty();
    return true;
  }
  if (arg != Name) return false;
  Missing = Index + 1 >= Arguments.size() || Arguments[Index + 1].trimmed().isEmpty();
  if (!Missing) Value = Arguments[++Index];
  return true;
}

TOptionTake TakeBoxManagerOption(const QStringList& Arguments, qsizetype& Index, TTyxNetOptions& Net,
                                 QString& BoxesFile, QString* Error) {
  auto refuse = [&](const char* Reason) {
    if (Error) *Error = QString::fromLatin1(Reason);
    return TOptionTake::Refused;
  };
  bool missing = false;
  QString value;
  if (TakeOptionValue(Arguments, Index, QStringLiteral("--interface"), value, missing)) {
    if (missing) return refuse("--interface needs an IPv4 address or an interface name");
    Net.Interface = value.trimmed();
    return TOptionTake::Taken;
  }
  if (TakeOptionValue(Arguments, Index, QStringLiteral("--boxes-file"), value, missing)) {
    if (missing) return refuse("--boxes-file needs a file name");
    BoxesFile = value;
    return TOptionTake::Taken;
  }
  return TOptionTake::NotMine;
}

QString BoxManagerOptionsUsage() {
  return QStringLiteral(
      "  --interface ADDR|NAME   find boxes through this network interface only\n"
      "                          (an IPv4 address of it, or its name such as eth1 or lo)\n"
      "  --boxes-file FILE       the file of hand-entered WAN boxes\n"
      "                          (default: VelaBoxes.def beside the program)\n");
}

}  // namespace vela
