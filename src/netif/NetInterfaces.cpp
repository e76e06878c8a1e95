/*
 * Turns the system's interface list into choices, each marked usable or with the first reason it
 * is not, and picks the start interface from them. NetInterfaceChoices feeds every
 * QNetworkInterface through DescribeNetInterface, and ChooseStartInterface reads the Name, Title
 * and Unusable fields it produced.
 */
#include "netif/NetInterfaces.h"

#include <QNetworkInterface>

namespace vela {

TNetInterfaceChoice DescribeNetInterface(const QString& Name, const QString& Title, bool Up, bool Multicast,
                                         bool Loopback, const QStringList& Ipv4) {
  TNetInterfaceChoice choice;
  choice.Name = Name;
  choice.Title = Title.isEmpty() ? Name : Title;
  choice.Ipv4 = Ipv4;
  choice.Loopback = Loopback;
  // Only the first failing check is reported, in this order; an up loopback with an IPv4 address
  // is usable without the multicast flag.
  if (!Up)
    choice.Unusable = QStringLiteral("down");
  else if (Ipv4.isEmpty())
    choice.Unusable = QStringLiteral("no IPv4 address");
  else if (!Multicast && !Loopback)
    choice.Unusable = QStringLiteral("no multicast");
  return choice;
}

std::vector<TNetInterfaceChoice> NetInterfaceChoices() {
  std::vector<TNetInterfaceChoice> out;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    QStringList ipv4;
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) ipv4 << entry.ip().toString();
    const auto flags = iface.flags();
    out.push_back(DescribeNetInterface(iface.name(), iface.humanReadableName(), flags.testFlag(QNetworkInterface::IsUp),
                                       flags.testFlag(QNetworkInterface::CanMulticast),
                                       flags.testFlag(QNetworkInterface::IsLoopBack), ipv4));
  }
  return out;
}

TStartInterface ChooseStartInterface(const QString& CommandLine, const QString& Remembered,
                                     const std::vector<TNetInterfaceChoice>& Choices) {
  // The command line's text is passed on untrimmed and not looked up in Choices.
  if (!CommandLine.trimmed().isEmpty()) return {CommandLine, QString()};
  const QString wanted = Remembered.trimmed();
  if (wanted.isEmpty()) return {};
  for (const TNetInterfaceChoice& choice : Choices) {
    // The first match decides, and a usable one is returned in the system's spelling of its name.
    if (choice.Name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    if (choice.Unusable.isEmpty()) return {choice.Name, QString()};
    return {QString(), QStringLiteral("%1, chosen before, is unusable (%2)").arg(choice.Title, choice.Unusable)};
  }
  return {QString(), QStringLiteral("%1, chosen before, is not there").arg(wanted)};
}

}  // namespace vela
