// The interface chooser's view of the machine's interfaces, and the interface
// the box manager starts on.
#include <gtest/gtest.h>

#include "common/QtPrinters.h"
#include "netif/NetInterfaces.h"

namespace vela {
namespace {

// An empty Unusable string means usable. Otherwise it holds the reason, and the first of the
// cases' reasons applies.
TEST(NetInterfaces, AnInterfaceIsUnusableWhenDownWithoutIpv4OrWithoutMulticast) {
  struct Case {
    const char* name;
    bool up, multicast, loopback;
    QStringList ipv4;
    const char* unusable;
  };
  const Case cases[] = {
      {"eth0", true, true, false, {"10.0.0.5"}, ""},
      {"eth1", false, true, false, {"10.0.1.5"}, "down"},
      {"wlan0", true, true, false, {}, "no IPv4 address"},
      {"tun0", true, false, false, {"10.8.0.2"}, "no multicast"},
      // The loopback interface carries multicast within the machine, flag or not.
      {"lo", true, false, true, {"127.0.0.1"}, ""},
      {"lo", false, false, true, {"127.0.0.1"}, "down"},
  };
  for (const Case& c : cases) {
    const TNetInterfaceChoice choice =
        DescribeNetInterface(QString::fromLatin1(c.name), QString(), c.up, c.multicast, c.loopback, c.ipv4);
    EXPECT_EQ(choice.Unusable, c.unusable) << c.name;
    EXPECT_EQ(choice.Title, c.name) << "the name stands in for a missing title";
    EXPECT_EQ(choice.Ipv4, c.ipv4);
  }
}

TEST(NetInterfaces, TheStartInterfaceIsTheCommandLinesElseTheOneChosenBeforeWhenItIsUsable) {
  // lo and eth0 are usable; eth1 is down, so it is unusable.
  const std::vector<TNetInterfaceChoice> machine = {
      DescribeNetInterface("lo", "lo", true, false, true, {"127.0.0.1"}),
      DescribeNetInterface("eth0", "eth0", true, true, false, {"10.0.0.5"}),
      DescribeNetInterface("eth1", "eth1", false, true, false, {"10.0.1.5"}),
  };
  struct Case {
    const char* commandLine;
    const char* remembered;
    const char* interface;
    const char* notice;
  };
  // Rules the cases pin down: the command line wins even when it is an address rather than a name,
  // a remembered name matches regardless of case, and a remembered interface that is down or
  // absent gives an empty Interface plus a notice saying why.
  const Case cases[] = {
      {"", "", "", ""},
      {"", "eth0", "eth0", ""},
      {"", "ETH0", "eth0", ""},
      {"127.0.0.1", "eth0", "127.0.0.1", ""},  // --interface overrides
      {"", "eth1", "", "eth1, chosen before, is unusable (down)"},
      {"", "eth7", "", "eth7, chosen before, is not there"},
  };
  for (const Case& c : cases) {
    const TStartInterface start =
        ChooseStartInterface(QString::fromLatin1(c.commandLine), QString::fromLatin1(c.remembered), machine);
    EXPECT_EQ(start.Interface, c.interface) << c.commandLine << " / " << c.remembered;
    EXPECT_EQ(start.Notice, c.notice) << c.commandLine << " / " << c.remembered;
  }
}

// This depends on the real machine having a loopback interface with 127.0.0.1. If several choices
// qualify, the last one decides, and if none qualifies the test fails.
TEST(NetInterfaces, TheMachinesInterfacesIncludeTheLoopbackInterfaceAsUsable) {
  bool loopback = false;
  for (const TNetInterfaceChoice& choice : NetInterfaceChoices())
    if (choice.Loopback && choice.Ipv4.contains("127.0.0.1")) loopback = choice.Unusable.isEmpty();
  EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace vela
