// The velactl program itself: its help, a list through the real process and
// "watch" ended by a signal, against the simulator in this process.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "VelaCtlFixture.h"
#include "cli/CliOptions.h"

namespace vela::cli::testing {
namespace {

class VelaCtlProgramTest : public VelaCtlTest {
 protected:
  // Starts velactl with Arguments; the caller waits for it.
  void Start(const QStringList& Arguments) {
    fProcess.setProgram(QStringLiteral(VELACTL_PATH));
    fProcess.setArguments(Arguments);
    fProcess.start();
    ASSERT_TRUE(fProcess.waitForStarted(5000));
  }
  bool Finished(int Ms = 10000) {
    return WaitUntil([&] { return fProcess.state() == QProcess::NotRunning; }, Ms);
  }
  void TearDown() override {
    if (fProcess.state() != QProcess::NotRunning) {
      fProcess.kill();
      fProcess.waitForFinished(2000);
    }
    VelaCtlTest::TearDown();
  }
  QProcess fProcess;
};

TEST_F(VelaCtlProgramTest, HelpAndRefusedLines) {
  Start({"--help"});
  ASSERT_TRUE(Finished());
  EXPECT_EQ(fProcess.exitCode(), kExitOk);
  const QString help = QString::fromUtf8(fProcess.readAllStandardOutput());
  for (const char* part : {"Usage: velactl", "set BOX KEY=VALUE", "--interface ADDR|NAME", "restore FILE"})
    EXPECT_TRUE(help.contains(QLatin1String(part))) << part;

  Start({"frobnicate"});
  ASSERT_TRUE(Finished());
  EXPECT_EQ(fProcess.exitCode(), kExitRefused);
  EXPECT_TRUE(QString::fromUtf8(fProcess.readAllStandardError()).contains(QStringLiteral("unknown command")));

  // An interface that names nothing: the network cannot be started.
  Start({"list", "--interface", "no-such-if0"});
  ASSERT_TRUE(Finished());
  EXPECT_EQ(fProcess.exitCode(), kExitFailed);
}

TEST_F(VelaCtlProgramTest, ListAndWatchThroughTheProgram) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartSim({E_Tyx8_10, E_Tyx2_10}, 2));
  Start(QStringList{"list", "--json", "--wait", "1"} + NetArguments());
  ASSERT_TRUE(Finished());
  EXPECT_EQ(fProcess.exitCode(), kExitOk) << fProcess.readAllStandardError().toStdString();
  const QJsonArray boxes = QJsonDocument::fromJson(fProcess.readAllStandardOutput()).array();
  EXPECT_EQ(boxes.size(), 2);

  // watch --json: one JSON object a line, until a signal ends it cleanly.
  Start(QStringList{"watch", "--json"} + NetArguments());
  QByteArray lines;
  ASSERT_TRUE(WaitUntil([&] {
    lines += fProcess.readAllStandardOutput();
    return lines.count('\n') >= 2;
  }));
  fProcess.terminate();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(fProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(fProcess.exitCode(), kExitOk);
  lines += fProcess.readAllStandardOutput();
  for (const QByteArray& line : lines.split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(event[QStringLiteral("event")].toString(), QStringLiteral("found")) << line.toStdString();
  }
}

}  // namespace
}  // namespace vela::cli::testing
