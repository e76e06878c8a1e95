#pragma once
// The machine's network interfaces as the interface chooser lists them, and
// the interface the box manager starts on: the command line's, else the one
// chosen before when it is still there and usable, else the system's choice
// (with a notice saying why the one chosen before is not used). Never
// another card silently.
#include <QString>
#include <QStringList>
#include <vector>

namespace vela {

struct TNetInterfaceChoice {
  QString Name;      // the system's name ("eth0", "lo"): what is remembered
  QString Title;     // the name people read (the same on Linux)
  QStringList Ipv4;  // its IPv4 addresses, dotted
  bool Loopback = false;
  // Empty when the box manager can use it, else why not: "down",
  // "no IPv4 address", "no multicast".
  QString Unusable;
};

// One interface described from its state. The loopback interface carries
// multicast within the machine even where it does not say so.
TNetInterfaceChoice DescribeNetInterface(const QString& Name, const QString& Title, bool Up, bool Multicast,
                                         bool Loopback, const QStringList& Ipv4);
// Every interface of the machine, in the system's order.
std::vector<TNetInterfaceChoice> NetInterfaceChoices();

struct TStartInterface {
  QString Interface;  // the manager's interface option; empty: the system's choice
  QString Notice;     // why the interface chosen before is not used; empty when it is
};
// CommandLine (--interface) overrides; otherwise Remembered when it names a
// usable interface of Choices (by name, any case).
TStartInterface ChooseStartInterface(const QString& CommandLine, const QString& Remembered,
                                     const std::vector<TNetInterfaceChoice>& Choices);

}  // namespace vela
