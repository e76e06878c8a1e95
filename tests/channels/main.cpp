#include <gtest/gtest.h>

#include <QApplication>

#include "channels/ChannelTypes.h"
#include "framework/sobjects.h"

int main(int argc, char** argv) {
  // Graphic texts need fonts and the selection commands read the numeric
  // input box (a widget); the offscreen platform also serves test discovery.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  vela::RegisterFrameworkTypes();
  vela::RegisterChannelTypes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
