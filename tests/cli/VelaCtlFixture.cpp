/*
 * Runs velactl in the same process against the box simulator, both on the loopback interface.
 * SetUp picks free status and announce ports and a boxes-file name, StartSim starts the boxes and
 * records every non-poll datagram they handle in Commands, and Run appends the network arguments
 * and captures the exit code and both output streams. CommandCount then counts the recorded
 * datagrams whose first two bytes carry a given code. TearDown destroys the simulator after each
 * test.
 */
#include "VelaCtlFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QNetworkInterface>
#include <QTextStream>
#include <QUdpSocket>

#include "boxsim/CommandText.h"
#include "cli/VelaCtl.h"
#include "tyx/TyxProtocol.h"

namespace vela::cli::testing {

void VelaCtlTest::SetUp() {
  // Ports are fresh for each test, so tests do not collide on a socket.
  fConfig.StatusPort = FreeUdpPort();
  fConfig.AnnouncePort = FreeUdpPort();
  fConfig.RestartMs = 300;
  // The port number makes the file name unique per run; the file is never created here.
  fBoxesFile = QDir::temp().filePath(QStringLiteral("velactl-test-%1.def").arg(fConfig.StatusPort));
}

void VelaCtlTest::TearDown() { fSim.reset(); }

::testing::AssertionResult VelaCtlTest::StartSim(std::vector<TTyxKind> Kinds, int Count, int IntervalMs) {
  fConfig.Kinds = std::move(Kinds);
  fConfig.Boxes = Count;
  fConfig.IntervalMs = IntervalMs;
  // The simulator reads fConfig as it stands, so StartSim has to fill in the kinds, count and
  // interval first.
  fSim = std::make_unique<boxsim::TBoxSimulator>(fConfig, fLog);
  QObject::connect(fSim.get(), &boxsim::TBoxSimulator::CommandHandled,
                   [this](int, const QByteArray& datagram, const QString&) {
                     // Polls are left out, so Commands holds only the datagrams a test sends on
                     // purpose.
                     if (!boxsim::IsPoll(datagram)) Commands.push_back(datagram);
                   });
  if (!fSim->Start()) return ::testing::AssertionFailure() << fSim->ErrorText().toStdString();
  return ::testing::AssertionSuccess();
}

QStringList VelaCtlTest::NetArguments() const {
  return {QStringLiteral("--interface"),     QStringLiteral("127.0.0.1"),
          QStringLiteral("--status-port"),   QString::number(fConfig.StatusPort),
          QStringLiteral("--announce-port"), QString::number(fConfig.AnnouncePort),
          QStringLiteral("--boxes-file"),    fBoxesFile};
}

TRun VelaCtlTest::Run(const QStringList& Arguments) {
  TRun run;
  QTextStream out(&run.Out);
  QTextStream err(&run.Err);
  // The test's own arguments come first and the network arguments follow.
  run.Rc = RunVelaCtl(Arguments + NetArguments(), out, err);
  return run;
}

QString VelaCtlTest::MacOf(int I) const { return MacText(SimBox(I).Mac()); }

int VelaCtlTest::CommandCount(uint16_t Code) const {
  int n = 0;
  for (const QByteArray& d : Commands)
    if (d.size() >= 2 && uint8_t(d[0]) == (Code & 0xFF) && uint8_t(d[1]) == (Code >> 8)) ++n;
  return n;
}

}  // namespace vela::cli::testing
