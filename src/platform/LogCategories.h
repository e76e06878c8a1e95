#pragma once
// The program's logging categories, one per library. Their debug and info
// messages are off by default; QT_LOGGING_RULES turns them on, for example
//   QT_LOGGING_RULES="vela.*.debug=true"       everything
//   QT_LOGGING_RULES="vela.pool.debug=true"    the DMX pool alone
// Places that drop a datagram or swallow an exception leave a line here, so
// what the operator is not told can still be traced.
#include <QLoggingCategory>

namespace vela {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)   // vela.platform
Q_DECLARE_LOGGING_CATEGORY(lcFramework)  // vela.framework
Q_DECLARE_LOGGING_CATEGORY(lcNetIf)      // vela.netif: interfaces, receiving sockets
Q_DECLARE_LOGGING_CATEGORY(lcDmx)        // vela.dmx: connections, blocks, areas
Q_DECLARE_LOGGING_CATEGORY(lcEthernet)   // vela.ethernet: Ethernet DMX protocols
Q_DECLARE_LOGGING_CATEGORY(lcMidi)       // vela.midi
Q_DECLARE_LOGGING_CATEGORY(lcTyx)        // vela.tyx: box protocol and manager
Q_DECLARE_LOGGING_CATEGORY(lcPool)       // vela.pool: the DMX pool protocol
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)    // vela.browser
Q_DECLARE_LOGGING_CATEGORY(lcChannels)   // vela.channels
Q_DECLARE_LOGGING_CATEGORY(lcBoxSetup)   // vela.boxsetup
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // vela.app

// Leaves a debug line in Category naming Where and what was thrown; call it
// inside a catch block that swallows the exception on purpose.
void TraceSwallowed(const QLoggingCategory& Category, const char* Where);

}  // namespace vela
