/*
 * Defines the logging categories, which show warnings and worse by default. A catch block that
 * drops an exception on purpose can leave a debug line naming what was thrown.
 */
#include "platform/LogCategories.h"

#include <exception>

namespace vela {

// Warnings and worse show by default; debug and info only when asked for.
Q_LOGGING_CATEGORY(lcPlatform, "vela.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFramework, "vela.framework", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNetIf, "vela.netif", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDmx, "vela.dmx", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEthernet, "vela.ethernet", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMidi, "vela.midi", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTyx, "vela.tyx", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPool, "vela.pool", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBrowser, "vela.browser", QtWarningMsg)
Q_LOGGING_CATEGORY(lcChannels, "vela.channels", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBoxSetup, "vela.boxsetup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "vela.app", QtWarningMsg)

void TraceSwallowed(const QLoggingCategory& Category, const char* Where) {
  // When debug output is off, it returns before rethrowing, so the call costs nothing.
  if (!Category.isDebugEnabled()) return;
  const char* what = "an exception of unknown type";
  try {
    // Rethrows the exception currently being handled so that its type can be caught below. Without
    // an active exception this calls std::terminate, so the function must be called inside a catch
    // block.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  qCDebug(Category, "%s: swallowed %s", Where, what);
}

}  // namespace vela
