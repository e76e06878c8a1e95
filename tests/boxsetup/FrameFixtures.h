#pragma once
// Boxes for the setup frames: detected boxes whose reports the test feeds and
// whose commands it captures, with the tree's notifications delivered to the
// views at once and a device clock the test sets.
#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>
#include <vector>

#include "framework/ViewList.h"
#include "platform/DateTime.h"
#include "tyx/TyxBox.h"

namespace vela::test {

// Every packet the boxes send.
class TPacketCapture : public ITyxCommandSender {
 public:
  void SendToBox(TCustomTyxBox& Box, const QByteArray& Packet) override;
  std::vector<QByteArray> Packets;
};

// A port record: mode, protocol, subnet and universe, 512 channels.
TOnePortSetup PortRecord(TEboxPortMode Mode, TTyxProts Protocol, int SubNet = 0, int Universe = 0);

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A detected, alive box of that kind whose report carried Records (one per
  // port; missing ports are disabled), on firmware Version.
  TTyxBox* MakeBox(TTyxKind Kind, std::vector<TOnePortSetup> Records, uint32_t Version = MakeFirmVersion(1, 6, 0, 0));
  // The box reports again: its ports as Records, with these settings.
  void Report(TTyxBox* Box, const std::vector<TOnePortSetup>& Records);
  // The box's reported ports, as a report would carry them again.
  static std::vector<TOnePortSetup> Confirmed(const TTyxBox* Box);
  // The port setup command Box must send for these records.
  static QByteArray SetupCommand(const TTyxBox* Box, const std::vector<TOnePortSetup>& Records);

  void AdvanceSeconds(double Seconds) { fNow += Seconds / 86400.0; }

  // The settings the next Report carries.
  uint8_t LedsLevel = 255;
  bool WebDisabled = false;
  uint8_t UseDHCP = 0;
  uint32_t DefaultIp = 0x0A000105;    // 10.0.1.5, only text in the dialog and bytes in captured commands
  uint32_t DefaultMask = 0xFFFF0000;  // 255.255.0.0

  TPacketCapture Sent;
  TViewList fViews;
  TDateTime fNow = 45000.5;
  std::vector<TTyxBox*> fBoxes;
};

}  // namespace vela::test
