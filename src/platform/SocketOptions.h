#pragma once
// Socket options that the socket classes do not offer.
#include <cstdint>

namespace vela {

// Several sockets bound to the wildcard address and one port, each a member
// of its own multicast group: Linux hands every one of them the datagrams of
// all groups any socket on the machine joined, unless told not to. After
// this call the socket takes only the groups it joined itself, as the other
// systems do anyway. False when the option could not be set.
bool ReceiveOnlyJoinedGroups(intptr_t SocketDescriptor);

}  // namespace vela
