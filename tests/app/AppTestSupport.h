#pragma once
// Main-window options for tests: the box manager on free ports of the
// loopback interface, and a predefined boxes file that does not exist yet.
#include <QDir>
#include <QFile>

#include "app/MainOptions.h"
#include "app/RoutingStore.h"
#include "common/LoopbackNet.h"

namespace vela::testing {

inline TMainWindowOptions LoopbackOptions() {
  TMainWindowOptions options;
  options.Net.Interface = QStringLiteral("127.0.0.1");
  options.Net.StatusPort = FreeUdpPort();
  options.Net.AnnouncePort = FreeUdpPort();
  // The DMX pool too: tests running side by side must not hear each other.
  options.Net.PoolPort = FreeUdpPort();
  // The Art-Net and sACN receivers only where a test looks at them: a DMX
  // output of a simulated box without a sender would count as a problem.
  options.WatchDmx = false;
  options.ArtNetPort = FreeUdpPort();
  options.SacnPort = FreeUdpPort();
  options.PredefinedFile = QDir::temp().filePath(QStringLiteral("vela-test-%1.def").arg(options.Net.StatusPort));
  // Never the user's own settings.
  options.SettingsFile = QDir::temp().filePath(QStringLiteral("vela-test-%1.ini").arg(options.Net.StatusPort));
  QFile::remove(options.SettingsFile);
  // The DMX routing kept beside it, from a run of an earlier test on that port.
  QFile::remove(TRoutingStore::FileFor(options.SettingsFile));
  return options;
}

}  // namespace vela::testing
