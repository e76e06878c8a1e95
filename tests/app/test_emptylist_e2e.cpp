// The empty list explains itself, end to end on loopback: five seconds (of
// the device clock) after the network started without a box heard, the
// list says what it listens on and what to check, with the interface
// chooser on its button; the first report takes the notice away. A network
// that did not start says so at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "SimulatedNetwork.h"
#include "app/EmptyListFeature.h"
#include "app/ListNotice.h"
#include "app/NetInterfaceDialog.h"
#include "dmx/DeviceClock.h"

namespace vela::testing {
namespace {

class EmptyList : public SimulatedNetwork {
 protected:
  void SetUp() override {
    SimulatedNetwork::SetUp();
    fNow = DeviceNow();
    SetDeviceClock([this] { return fNow; });
  }
  void TearDown() override {
    SimulatedNetwork::TearDown();
    SetDeviceClock({});
  }
  void Pass(double Seconds) {
    fNow += SecondsToDays(Seconds);
    Window().UpdateStatusBar();
  }
  TListNotice& Notice() { return *Window().Feature<TEmptyListFeature>()->Notice(); }
  TDateTime fNow = 0;
};

TEST_F(EmptyList, AfterFiveQuietSecondsTheListSaysWhatItListensOnUntilTheFirstReport) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  StartWindowOnly(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  Pass(4.9);
  EXPECT_FALSE(Notice().isVisible());
  Pass(0.2);
  ASSERT_TRUE(Notice().isVisible());
  EXPECT_EQ(Notice().parentWidget(), View().viewport());
  EXPECT_EQ(Notice().Headline(), QStringLiteral("No box heard yet"));
  const QString listening =
      QStringLiteral("Listening on lo (127.0.0.1) for box reports on UDP %1 and %2 \u2014 none heard yet")
          .arg(fOptions.Net.StatusPort)
          .arg(fOptions.Net.AnnouncePort);
  const QString body = Notice().Body();
  EXPECT_TRUE(body.contains(listening)) << body.toStdString();
  for (const char* check : {"cable", "network card", "Network Interface\u2026", "firewall", "powered"})
    EXPECT_TRUE(body.contains(QString::fromUtf8(check))) << check;
  // The notice reads in the list's own colours and fills its empty space.
  EXPECT_EQ(Notice().geometry().bottom(), View().viewport()->height() - 1);
  if (const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR"); !dir.isEmpty())
    Window().grab().save(QDir(dir).filePath(QStringLiteral("empty-list.png")));

  // Its button opens the interface chooser.
  bool chooserOpened = false;
  QTimer::singleShot(100, [&] {
    if (auto* dialog = qobject_cast<TNetInterfaceDialog*>(QApplication::activeModalWidget())) {
      chooserOpened = true;
      dialog->reject();
    }
  });
  QTest::mouseClick(Notice().Button(), Qt::LeftButton);
  EXPECT_TRUE(chooserOpened);

  // A box reports on the window's ports: the notice goes.
  boxsim::TBoxSimConfig config;
  config.Kinds = {E_Tyx2_10};
  config.Boxes = 1;
  config.IntervalMs = 200;
  config.StatusPort = fOptions.Net.StatusPort;
  config.AnnouncePort = fOptions.Net.AnnouncePort;
  config.PoolPort = fOptions.Net.PoolPort;
  boxsim::TBoxSimulator sim(config, fLog);
  ASSERT_TRUE(sim.Start()) << sim.ErrorText().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return !Notice().isVisible(); }));
  EXPECT_EQ(RowCount(), 1);
  // Quiet again for long: the list has its box, so it explains nothing.
  sim.Stop();
  Pass(30);
  EXPECT_FALSE(Notice().isVisible());
  fWindow.reset();
}

TEST_F(EmptyList, ANetworkThatDidNotStartSaysWhyAtOnce) {
  OnOptions = [](TMainWindowOptions& Options) { Options.Net.Interface = QStringLiteral("nosuch0"); };
  StartWindowOnly(false);
  ASSERT_TRUE(Boxes().OpenError());
  Window().UpdateStatusBar();
  ASSERT_TRUE(Notice().isVisible());
  EXPECT_TRUE(Notice().Headline().contains(QStringLiteral("did not start")));
  EXPECT_TRUE(Notice().Body().contains(Boxes().OpenErrorText().toHtmlEscaped())) << Notice().Body().toStdString();
  EXPECT_TRUE(Notice().Body().contains(QStringLiteral("Network Interface\u2026")));
}

}  // namespace
}  // namespace vela::testing
