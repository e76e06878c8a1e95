// The box manager's receive handlers on a manager that already holds boxes
// (the two dummies, a WAN box with an address, one without, and whatever
// earlier datagrams of the same input created). The input is a sequence of
// steps: status datagrams and announcements from 127.0.0.x, DMX pool data,
// alive ticks after some seconds, the periodic step, every box's column texts
// and pick lists as the list shows them, field writes as the list's editors
// make them, and repeats of the last status datagram. After every step, a box
// that would let a repeat of a report take the short way must hold exactly
// what that report says. No socket is opened; commands go nowhere.
#include <QString>
#include <unordered_map>
#include <vector>

#include "FuzzSupport.h"
#include "dmx/DeviceClock.h"
#include "framework/FieldValues.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxReports.h"

using namespace vela;

namespace {

constexpr int kMaxSteps = 200;
constexpr uint32_t kLoopbackBase = 0x7F000000;  // 127.0.0.0

enum TStep : uint8_t {
  Step_Status,
  Step_Announcement,
  Step_DmxPool,
  Step_AliveTick,
  Step_Periodic,
  Step_ShowColumns,
  Step_WriteField,
  Step_Repeat,
  Step_Count
};

TDateTime gNow = 45000.5;

// The box GetBox must find: the first with the MAC, else a WAN box still
// without an address.
TCustomTyxBox* ExpectedGetBox(const TTyxBoxes& Boxes, const TEmac& Mac) {
  for (int i = 0; i < Boxes.BoxCount(); ++i)
    if (TCustomTyxBox* box = Boxes.BoxAt(i); box && box->BoxMac() == Mac) return box;
  for (int i = 0; i < Boxes.BoxCount(); ++i)
    if (TCustomTyxBox* box = Boxes.BoxAt(i); box && box->WanBox() && box->IP() == 0) return box;
  return nullptr;
}

void CheckFound(const TTyxBoxes& Boxes, const TEmac& Mac) {
  VELA_FUZZ_CHECK(Boxes.GetBox(Mac) == ExpectedGetBox(Boxes, Mac));
}

void ShowColumns(TTyxBoxes& Boxes) {
  for (int i = 0; i < Boxes.BoxCount(); ++i) {
    TCustomTyxBox* box = Boxes.BoxAt(i);
    VELA_FUZZ_CHECK(box != nullptr);
    TLParamDef columns;
    TParamsOpt opt;
    box->DefaultPDef(columns, opt);
    for (const TLParam& column : columns) {
      (void)box->FF(column.FK, column.ID);
      (void)box->FN(column.FK, column.ID);
      if (column.FK == FK_ByteKind) (void)box->GetSelectionList(column.FK, column.ID, opt, 0, 0);
    }
    (void)box->GetNodetext();
    (void)box->GetStateindex();
    (void)box->GetImageindex(false);
  }
}

void WriteField(TTyxBoxes& Boxes, fuzz::TFuzzInput& In) {
  const int count = Boxes.BoxCount();
  const uint8_t which = In.Byte();
  const uint8_t columnIndex = In.Byte();
  const uint32_t value = In.DWord();
  const bool validate = In.Bool();
  if (count == 0) return;
  TCustomTyxBox* box = Boxes.BoxAt(which % count);
  TLParamDef columns;
  TParamsOpt opt;
  box->DefaultPDef(columns, opt);
  if (columns.empty()) return;
  const TLParam& column = columns[columnIndex % columns.size()];
  if (column.FK == FK_Text) {
    const QString text = QString::number(value, 36).repeated(value % 5);
    box->DoSetField(validate, column.FK, column.ID, &text);
  } else {
    box->DoSetField(validate, column.FK, column.ID, &value);
  }
}

// Full reports seen so far, by fingerprint.
using TSeenReports = std::unordered_map<uint64_t, TTyxStatusReport>;

// A box whose fingerprint lets repeats skip the report must hold what the
// report says, as taking it in full would leave it.
void CheckHeldReports(const TTyxBoxes& Boxes, const TSeenReports& Seen) {
  for (int i = 0; i < Boxes.BoxCount(); ++i) {
    TCustomTyxBox* box = Boxes.BoxAt(i);
    if (!box || !box->InheritsFrom(TTyxBox::StaticClass())) continue;
    const auto* full = static_cast<const TTyxBox*>(box);
    if (!full->HoldsReport(full->ReportFingerprint())) continue;
    const auto seen = Seen.find(full->ReportFingerprint());
    VELA_FUZZ_CHECK(seen != Seen.end());
    const TTyxStatusReport& report = seen->second;
    VELA_FUZZ_CHECK(!full->ReportDiffers(report));
    VELA_FUZZ_CHECK(full->Debug1() == report.Debug1);
    for (int port = 0; port < full->NumPorts() && port < static_cast<int>(report.Ports.size()); ++port)
      VELA_FUZZ_CHECK(*full->PendingSetup(port) == report.Ports[static_cast<size_t>(port)]);
  }
}

void HandleStatus(TTyxBoxes& Boxes, std::span<const uint8_t> Datagram, uint32_t Source, TSeenReports& Seen) {
  TCustomTyxBox* box = Boxes.HandleStatusDatagram(Datagram, Source);
  const std::optional<TTyxStatusReport> report = ParseStatusReport(Datagram, Source);
  VELA_FUZZ_CHECK((box != nullptr) == report.has_value());
  if (!box) return;
  VELA_FUZZ_CHECK(Boxes.IsOwnBox(box) && box->Alive());
  CheckFound(Boxes, report->Mac);
  if (const uint64_t fingerprint = FullReportFingerprint(Datagram)) Seen.try_emplace(fingerprint, *report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  gNow = 45000.5;
  SetDeviceClock([] { return gNow; });

  TTyxBoxes* boxes = TTyxBoxes::Create(true);
  boxes->AddTyx2()->SetIP(kLoopbackBase | 5);
  boxes->AddTyx2();

  TSeenReports seen;
  std::vector<uint8_t> lastStatus;
  uint32_t lastSource = 0;
  fuzz::TFuzzInput in(Data, Size);
  for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
    const uint8_t kind = in.Byte();
    const uint32_t source = kLoopbackBase | in.Byte();
    switch (kind % Step_Count) {
      case Step_Status: {
        const auto datagram = in.Piece(kTyxReceiveBufferSize);
        lastStatus.assign(datagram.begin(), datagram.end());
        lastSource = source;
        HandleStatus(*boxes, datagram, source, seen);
        break;
      }
      case Step_Repeat: HandleStatus(*boxes, lastStatus, lastSource, seen); break;
      case Step_Announcement: {
        const auto datagram = in.Piece(kTyxReceiveBufferSize);
        TCustomTyxBox* box = boxes->HandleAnnouncementDatagram(datagram, source);
        const std::optional<TTyxAnnouncement> announcement = ParseAnnouncement(datagram, source);
        VELA_FUZZ_CHECK((box != nullptr) == announcement.has_value());
        if (!box) break;
        VELA_FUZZ_CHECK(boxes->IsOwnBox(box) && box->Alive());
        CheckFound(*boxes, announcement->Mac);
        break;
      }
      case Step_DmxPool: boxes->HandleDmxPoolIn(source, in.Piece(kTyxReceiveBufferSize)); break;
      case Step_AliveTick:
        gNow += SecondsToDays(in.Byte() % 16);
        boxes->SendPoll();
        break;
      case Step_Periodic: {
        TMessage periodic{VM_Periodic, 0, 0, 0};
        boxes->Dispatch(periodic);
        break;
      }
      case Step_ShowColumns: ShowColumns(*boxes); break;
      case Step_WriteField: WriteField(*boxes, in); break;
    }
    CheckHeldReports(*boxes, seen);
  }
  FreeObj(boxes);
  SetDeviceClock({});
  return 0;
}
