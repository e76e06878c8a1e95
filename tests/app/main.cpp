#include <gtest/gtest.h>

#include <QStandardPaths>

#include "app/VelaApplication.h"
#include "common/PrivateSettings.h"

int main(int argc, char** argv) {
  // Test discovery runs this program during the build, outside ctest's
  // environment: the widgets need no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vela::InitVelaUnits();
  vela::TVelaApplication app(argc, argv);
  // Settings go to a test location, never to the user's own, and to a
  // folder of this process alone (tests run in parallel processes).
  QStandardPaths::setTestModeEnabled(true);
  const auto settingsFolder = vela::testing::UsePrivateSettingsFolder();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
