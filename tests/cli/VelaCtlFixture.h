#pragma once
// velactl against the box simulator, both in this process on free ports of
// the loopback interface: runs a command line and keeps its exit code, its
// output and the commands the simulated boxes received.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "boxsim/BoxSimulator.h"
#include "common/LoopbackNet.h"

namespace vela::cli::testing {

using vela::testing::FreeUdpPort;
using vela::testing::LoopbackMulticastWorks;
using vela::testing::WaitUntil;

struct TRun {
  int Rc = -1;
  QString Out;
  QString Err;
};

class VelaCtlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Count simulated boxes of the given kinds (in turn), reporting every IntervalMs.
  ::testing::AssertionResult StartSim(std::vector<TTyxKind> Kinds, int Count, int IntervalMs = 200);
  // velactl with Arguments, on the simulator's ports and the loopback interface.
  TRun Run(const QStringList& Arguments);
  // The arguments that put velactl on the simulator's network.
  QStringList NetArguments() const;

  const boxsim::TSimBox& SimBox(int I) const { return fSim->Box(I); }
  QString MacOf(int I) const;
  // Commands with this code the simulated boxes received.
  int CommandCount(uint16_t Code) const;

  boxsim::TBoxSimConfig fConfig;
  boxsim::TSimLog fLog;
  std::unique_ptr<boxsim::TBoxSimulator> fSim;
  std::vector<QByteArray> Commands;  // every datagram but reports and polls that reached a box
  QString fBoxesFile;                // a WAN box file that does not exist
};

}  // namespace vela::cli::testing
