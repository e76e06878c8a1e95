/*
 * Runs every test inside a QCoreApplication after registering the framework and device types, then
 * destroys the status list before returning the test result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "devices/DeviceTypes.h"
#include "framework/StatusList.h"
#include "framework/sobjects.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vela::RegisterFrameworkTypes();
  vela::RegisterDeviceTypes();
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  vela::DestroyStatusList();
  return rc;
}
