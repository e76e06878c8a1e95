// Where an ArtPoll goes: the directed broadcast address of one interface's
// IPv4 network, never the limited broadcast. Addresses here are text only;
// no socket is opened.
#include <gtest/gtest.h>

#include <QNetworkAddressEntry>
#include <string>
#include <vector>

#include "ethernet/ArtNetPoller.h"

namespace vela {
namespace {

// One table row: the address entries of one interface as "address/prefix" text, the local address
// to prefer (null for none), and the expected local address and broadcast in dotted text.
struct TRouteCase {
  const char* What;
  std::vector<std::string> Entries;  // "address/prefix"
  // A null pointer here becomes a default, null QHostAddress in the call, so the row expresses no
  // preference.
  const char* Preferred;
  const char* Local;  // empty: no route
  const char* Broadcast;
};

// Splits the text at '/', so every row's entries must carry a prefix after the slash; IPv6 text
// such as "fe80::1/64" splits the same way.
QNetworkAddressEntry Entry(const std::string& Text) {
  const QStringList parts = QString::fromStdString(Text).split('/');
  QNetworkAddressEntry entry;
  entry.setIp(QHostAddress(parts[0]));
  entry.setPrefixLength(parts[1].toInt());
  return entry;
}

class ArtPollRoute : public ::testing::TestWithParam<TRouteCase> {};

TEST_P(ArtPollRoute, IsTheBroadcastOfTheChosenIpv4Network) {
  const TRouteCase& c = GetParam();
  QList<QNetworkAddressEntry> entries;
  for (const std::string& e : c.Entries) entries << Entry(e);
  const std::optional<TArtPollRoute> route =
      ArtPollRouteOf(entries, c.Preferred ? QHostAddress(QString::fromLatin1(c.Preferred)) : QHostAddress());
  // The streamed broadcast is only evaluated when the expectation fails, which is exactly when
  // route holds a value, so the dereference reads an existing route.
  if (*c.Local == '\0') {
    EXPECT_FALSE(route.has_value()) << route->Broadcast.toString().toStdString();
    return;
  }
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->Local.toString().toStdString(), c.Local);
  EXPECT_EQ(route->Broadcast.toString().toStdString(), c.Broadcast);
}

// The last five rows expect no route: no IPv4 entry at all, a /32 or /31 with no broadcast address
// to use, and /0, whose broadcast would be the limited broadcast.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtPollRoute,
    ::testing::Values(
        TRouteCase{"loopback", {"127.0.0.1/8"}, nullptr, "127.0.0.1", "127.255.255.255"},
        TRouteCase{"class C", {"192.168.1.10/24"}, nullptr, "192.168.1.10", "192.168.1.255"},
        TRouteCase{"odd prefix", {"10.0.3.7/22"}, nullptr, "10.0.3.7", "10.0.3.255"},
        TRouteCase{"IPv6 first", {"fe80::1/64", "10.1.2.3/8"}, nullptr, "10.1.2.3", "10.255.255.255"},
        TRouteCase{
            "the preferred address", {"10.1.2.3/16", "172.16.5.4/12"}, "172.16.5.4", "172.16.5.4", "172.31.255.255"},
        TRouteCase{"preferred not there: the first",
                   {"10.1.2.3/16", "172.16.5.4/12"},
                   "192.168.9.9",
                   "10.1.2.3",
                   "10.1.255.255"},
        TRouteCase{"IPv6 only", {"::1/128"}, nullptr, "", ""}, TRouteCase{"no address", {}, nullptr, "", ""},
        TRouteCase{"host route /32", {"192.168.1.10/32"}, nullptr, "", ""},
        TRouteCase{"point to point /31", {"192.168.1.10/31"}, nullptr, "", ""},
        TRouteCase{"prefix 0: the limited broadcast", {"192.168.1.10/0"}, nullptr, "", ""}),
    [](const ::testing::TestParamInfo<TRouteCase>& Info) {
      // Test names may hold only letters, digits and '_', so every other character is mapped, e.g.
      // "host route /32" becomes "host_route__32"; each row's What must stay distinct after this
      // mapping.
      std::string name = Info.param.What;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace vela
