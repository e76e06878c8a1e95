/*
 * Turns off IP_MULTICAST_ALL on the socket where Linux defines that option; on other systems it
 * only checks that the descriptor is valid.
 */
#include "platform/SocketOptions.h"

#if defined(__linux__)
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace vela {

bool ReceiveOnlyJoinedGroups(intptr_t SocketDescriptor) {
#if defined(__linux__) && defined(IP_MULTICAST_ALL)
  if (SocketDescriptor < 0) return false;
  const int off = 0;
  return setsockopt(static_cast<int>(SocketDescriptor), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) == 0;
#else
  // Other systems already deliver only the groups a socket joined, so a valid descriptor counts as
  // success.
  return SocketDescriptor >= 0;
#endif
}

}  // namespace vela
