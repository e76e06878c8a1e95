#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "BrowserFixtures.h"
#include "browser/PropertiesFrame.h"
#include "common/PrivateSettings.h"
#include "framework/sobjects.h"

int main(int argc, char** argv) {
  // GUI tests run off screen unless told otherwise (also when CTest lists them).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Settings go to a test location, never to the user's own, and to a
  // folder of this process alone (tests run in parallel processes).
  QStandardPaths::setTestModeEnabled(true);
  const auto settingsFolder = vela::testing::UsePrivateSettingsFolder();
  vela::RegisterFrameworkTypes();
  vela::testing::RegisterBrowserTestTypes();
  vela::RegisterPropertyFrames();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
