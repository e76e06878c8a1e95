/*
 * Builds detected boxes for the setup frame tests and feeds them status reports. SetUp routes tree
 * notifications straight into the fixture's view list and points the device clock at `fNow`;
 * TearDown frees the boxes and undoes both. MakeBox gives each box a distinct MAC and address from
 * its index in `fBoxes`. It hooks the box to the packet capture and sets its firmware version. It
 * then reports the port records, so the box starts alive and configured.
 */
#include "FrameFixtures.h"

#include "dmx/DeviceClock.h"
#include "framework/FrameworkHooks.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxReports.h"

namespace vela::test {

// Sends nothing: each packet is kept in order for the test to compare.
void TPacketCapture::SendToBox(TCustomTyxBox&, const QByteArray& Packet) { Packets.push_back(Packet); }

TOnePortSetup PortRecord(TEboxPortMode Mode, TTyxProts Protocol, int SubNet, int Universe) {
  TOnePortSetup r;
  r.Direction = Mode;
  r.EProtocol = Protocol;
  r.SubNet = static_cast<uint8_t>(SubNet);
  r.Universe = static_cast<uint16_t>(Universe);
  r.DSize = 512;
  return r;
}

void FrameTest::SetUp() {
  SetTheViewList(&fViews);
  // Notifications reach the views synchronously inside the call, so a test can check a frame right
  // after changing a box.
  FrameworkHooks().Notify = [this](uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t Integer) {
    fViews.Broadcast(Msg, Obj, Second, Integer);
  };
  // The clock reads `fNow` on each call, so AdvanceSeconds changes what the boxes see as the time.
  SetDeviceClock([this] { return fNow; });
}

void FrameTest::TearDown() {
  // Boxes are freed while the notify hook and view list are still installed; only then are the
  // hooks cleared.
  for (TTyxBox* box : fBoxes) FreeObj(box);
  fBoxes.clear();
  SetDeviceClock({});
  FrameworkHooks().Notify = nullptr;
  SetTheViewList(nullptr);
}

TTyxBox* FrameTest::MakeBox(TTyxKind Kind, std::vector<TOnePortSetup> Records, uint32_t Version) {
  // Byte 3 of the MAC tells a TYX2-10 (0x10) from a TYX2-10/100.
  const TEmac mac = {0x00, 0x50,
                     0xC2, static_cast<uint8_t>(Kind == E_Tyx2_10 ? 0x10 : 0x20),
                     0x2A, static_cast<uint8_t>(fBoxes.size())};
  TTyxBox* box =
      TTyxBox::CreateDetected(Kind, mac, 0x7F00000A + static_cast<uint32_t>(fBoxes.size()), QStringLiteral("Stage"));
  fBoxes.push_back(box);
  box->SetCommandSender(&Sent);
  // Version is split lowest byte first, e.g. 0x04030201 gives {1, 2, 3, 4}.
  box->SetSVersion({static_cast<uint8_t>(Version), static_cast<uint8_t>(Version >> 8),
                    static_cast<uint8_t>(Version >> 16), static_cast<uint8_t>(Version >> 24)});
  // Pads missing ports with disabled records, or drops records beyond the box's port count, so the
  // report always has one per port.
  Records.resize(static_cast<size_t>(box->NumPorts()), PortRecord(P_Disabled, tyxp_none));
  Report(box, Records);
  return box;
}

void FrameTest::Report(TTyxBox* Box, const std::vector<TOnePortSetup>& Records) {
  TTyxStatusReport report;
  // Boxes with 8 ports send the eight-port report type; any other count sends the two-port type.
  report.ReportType = Box->NumPorts() == 8 ? RT_EightPortBox : RT_TwoPortBox;
  report.Mac = Box->BoxMac();
  report.HasPorts = true;
  report.SVersion = Box->SVersion();
  report.Ports = Records;
  report.HasSettings = true;
  report.Name = Box->Name();
  report.LedsLevel = LedsLevel;
  report.WebDisabled = WebDisabled;
  report.UseDHCP = UseDHCP;
  report.DefaultIp = DefaultIp;
  report.DefaultMask = DefaultMask;
  Box->SetAlive(true);
  Box->TakeStatusReport(report);
}

std::vector<TOnePortSetup> FrameTest::Confirmed(const TTyxBox* Box) {
  std::vector<TOnePortSetup> records;
  // Assumes PortSetup returns a record for every port index.
  for (int p = 0; p < Box->NumPorts(); ++p) records.push_back(*Box->PortSetup(p));
  return records;
}

QByteArray FrameTest::SetupCommand(const TTyxBox* Box, const std::vector<TOnePortSetup>& Records) {
  // An empty array stands for a command the builder could not make, so a test comparing against it
  // expects no such packet.
  return BuildPortSetupCommand(Box->BoxKind(), Box->BoxMac(), Records).value_or(QByteArray());
}

}  // namespace vela::test
