/*
 * Returns the compiled-in product version and the fixed, human-readable application title.
 */
#include "platform/ProductVersion.h"

#include "platform/VersionInfo.h"

namespace vela {

QString ProductVersion() { return QStringLiteral(VELA_PRODUCT_VERSION); }
QString ApplicationTitle() { return QStringLiteral("Vela Device Browser"); }

}  // namespace vela
