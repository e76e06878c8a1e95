#include "tyx/TyxBoxes.h"

#include <QTimer>
#include <QUdpSocket>

#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/ObjectMenus.h"
#include "platform/Endian.h"
#include "tyx/TyxReports.h"

namespace vela {

VELA_CLASS_IMPL(TTyxBoxes, TDmxAdapter)

namespace {
// A full-universe DMX pool packet: type word, net group, universe, port, 512 levels.
constexpr size_t kPoolFullPacketSize = 517;
constexpr size_t kPoolPortOffset = 4;
constexpr size_t kPoolLevelsOffset = 5;
constexpr uint16_t kPoolFullType = 3;
}  // namespace

// ---------------------------------------------------------------------------
// Construction

TTyxBoxes::TTyxBoxes() = default;

TTyxBoxes::~TTyxBoxes() {
  // The timer first, so no poll runs on a half-destroyed manager; then the
  // sockets, each reference cleared before the socket goes.
  fPollTimer.reset();
  fPeriodicTimer.reset();
  FreePool();
  fPollSock.reset();
  fPollSendSock.reset();
  if (OnDestroyed) OnDestroyed();
}

TTyxBoxes* TTyxBoxes::Create(bool CreateDummy) {
  auto* boxes = SNew<TTyxBoxes>();
  boxes->SetName(ManagerName());
  boxes->CreateStdSubs();
  if (CreateDummy) boxes->AddDummies();
  return boxes;
}

void TTyxBoxes::AddDummies() {
  for (TTyxKind kind : {E_Tyx2_10, E_Tyx8_10}) {
    TTyxBox* box = TTyxBox::Create(kind, QStringLiteral("00:00:00"), QStringLiteral("Dummy"));
    box->AsDemo = true;
    SInsert(box, false);
  }
}

// ---------------------------------------------------------------------------
// Finding boxes

TCustomTyxBox* TTyxBoxes::BoxAt(int Index) const {
  TVelaObject* sub = Sub(Index);
  // Only boxes are put into the manager; anything else is passed over.
  if (!sub || !sub->InheritsFrom(TCustomTyxBox::StaticClass())) return nullptr;
  return static_cast<TCustomTyxBox*>(sub);
}

bool TTyxBoxes::IsOwnBox(const TCustomTyxBox* Box) const { return Box && Box->SOwner() == this; }

namespace {

// A MAC as one number, for the index.
uint64_t MacKey(const TEmac& Mac) {
  uint64_t key = 0;
  for (uint8_t byte : Mac) key = (key << 8) | byte;
  return key;
}

}  // namespace

TCustomTyxBox* TTyxBoxes::ScanByMac(const TEmac& Mac) const {
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    TCustomTyxBox* box = BoxAt(i);
    if (box && box->BoxMac() == Mac) return box;
  }
  return nullptr;
}

bool TTyxBoxes::MacIndexCurrent() const {
  return fMacIndexValid && fMacIndexSubs == Subobjects() && fMacIndexCount == BoxCount();
}

void TTyxBoxes::RebuildMacIndex() const {
  fMacIndex.clear();
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    // The first box of a MAC keeps the entry, as the list search finds it first.
    if (TCustomTyxBox* box = BoxAt(i)) fMacIndex.try_emplace(MacKey(box->BoxMac()), TMacEntry{box, i});
  }
  fMacIndexSubs = Subobjects();
  fMacIndexCount = count;
  fMacIndexValid = true;
}

TCustomTyxBox* TTyxBoxes::FindByMac(const TEmac& Mac) const {
  if (!MacIndexCurrent()) RebuildMacIndex();
  if (const auto it = fMacIndex.find(MacKey(Mac)); it != fMacIndex.end()) {
    const TMacEntry& entry = it->second;
    // The pointer is compared before it is used: a freed box's address may
    // belong to a new object by now.
    if (entry.Position < BoxCount() && BoxAt(entry.Position) == entry.Box && entry.Box->BoxMac() == Mac) {
      return entry.Box;
    }
  }
  // No entry, or one that no longer holds: the list decides, and a box found
  // there means the index missed a change.
  TCustomTyxBox* box = ScanByMac(Mac);
  if (box) fMacIndexValid = false;
  return box;
}

TCustomTyxBox* TTyxBoxes::FindWanByIp(uint32_t Ip) const {
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    TCustomTyxBox* box = BoxAt(i);
    if (box && box->WanBox() && box->IP() == Ip) return box;
  }
  return nullptr;
}

TCustomTyxBox* TTyxBoxes::FindByIp(uint32_t Ip) const {
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    TCustomTyxBox* box = BoxAt(i);
    if (box && box->IP() == Ip) return box;
  }
  return nullptr;
}

TCustomTyxBox* TTyxBoxes::GetBox(const TEmac& Mac) const {
  if (TCustomTyxBox* box = FindByMac(Mac)) return box;
  return FindWanByIp(0);
}

void TTyxBoxes::Inserted(TCustomTyxBox* Box) {
  fNewBox = Box;
  Box->LoadSettings1();
  if (OnInserted) OnInserted(Box);
}

TCustomTyxBox* TTyxBoxes::FindOrCreateBox(TTyxKind Kind, const QString& Name, bool CreateAllowed, const TEmac& Mac,
                                          uint32_t Ip) {
  return FindOrCreateFoundBox(FindByMac(Mac), Kind, Name, CreateAllowed, Mac, Ip);
}

TCustomTyxBox* TTyxBoxes::FindOrCreateFoundBox(TCustomTyxBox* ByMac, TTyxKind Kind, const QString& Name,
                                               bool CreateAllowed, const TEmac& Mac, uint32_t Ip) {
  fNewBox = nullptr;
  TCustomTyxBox* box = ByMac;
  if (!box) box = FindWanByIp(Ip);
  if (!CreateAllowed) return box;

  TTyxEventKind told = TTyxEventKind::Found;
  if (box && box->BoxKind() == E_Tyx2_100_Uninitialized && Kind != E_Tyx2_100_Uninitialized) {
    // A box that announced itself uninitialised now reports: it becomes a
    // full box in the same place of the list.
    const int position = SIndexof(box);
    SFree(box);
    box = TTyxBox::CreateDetected(E_Tyx2_100, Mac, Ip, Name);
    SAtInsert(box, position);
    told = TTyxEventKind::Replaced;
  } else if (box && box->IsDetected()) {
    return box;
  } else if (box) {
    // A WAN box or dummy entered by hand is heard for the first time.
    box->UpdateFromDetection(Name, Ip, Mac);
    // Its MAC changed: the index may now have to point at it.
    InvalidateMacIndex();
  } else {
    if (Kind == E_Tyx2_100_Uninitialized) {
      box = TCustomTyxBox::CreateDetected(E_Tyx2_100_Uninitialized, Mac, Ip, Name);
    } else {
      TTyxKind kind = Kind;
      if (Kind == E_Tyx2_10) kind = TwoPortKindFromMac(Mac);
      box = TTyxBox::CreateDetected(kind, Mac, Ip, Name);
    }
    SInsert(box);
  }
  Inserted(box);
  if (fEvents->Wanted()) {
    TTyxBoxEvent event = TTyxBoxEvents::Make(told, box);
    if (told == TTyxEventKind::Replaced) event.Detail = TyxKindText(E_Tyx2_100_Uninitialized);
    fEvents->Emit(event);
  }
  return box;
}

void TTyxBoxes::TellHeard(TCustomTyxBox* Box, bool WasAlive, bool WasRebooting) {
  // A box just found was told about as found.
  if (WasAlive || Box == fNewBox) return;
  fEvents->Tell(WasRebooting ? TTyxEventKind::Restarted : TTyxEventKind::CameBack, Box);
}

// ---------------------------------------------------------------------------
// Receive handlers

TCustomTyxBox* TTyxBoxes::HandleUnchangedReport(TCustomTyxBox* ByMac, uint32_t SourceIp, uint64_t Fingerprint) {
  TCustomTyxBox* box = ByMac;
  // Only a full box keeps a fingerprint. One that is silent, not detected or
  // at another address has more to do than stay alive.
  if (!box || box->ReportFingerprint() != Fingerprint || !box->Alive() || !box->IsDetected() || box->IP() != SourceIp)
    return nullptr;
  if (!box->InheritsFrom(TTyxBox::StaticClass()) || !static_cast<TTyxBox*>(box)->HoldsReport(Fingerprint))
    return nullptr;
  // What the full path would do with a report that changes nothing.
  fNewBox = nullptr;
  box->SetAlive(true);
  SetIsDetected(true);
  return box;
}

TCustomTyxBox* TTyxBoxes::HandleStatusDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  ++fStatusDatagrams;
  // The box of a report is looked up once, by the MAC in its bytes.
  const bool typed = Datagram.size() >= kTyxReportHeaderSize && ReportPortCount(GetLE16(Datagram.data())) != 0;
  TCustomTyxBox* byMac = typed ? FindByMac(ReportMac(Datagram)) : nullptr;
  // Most reports repeat the last one of their box: those cost a hash and a
  // lookup, not a parse and a comparison of every field. A box that keeps no
  // fingerprint (its last report changed it) cannot take a repeat, so its
  // report is hashed only once it has been taken and changed nothing.
  uint64_t fingerprint = 0;
  if (byMac && byMac->ReportFingerprint() != 0) {
    fingerprint = FullReportFingerprint(Datagram);
    if (fingerprint != 0) {
      if (TCustomTyxBox* box = HandleUnchangedReport(byMac, SourceIp, fingerprint)) return box;
    }
  }
  // The report is read into storage the manager keeps, so that a report
  // costs no allocation; one that arrives while another is being handled
  // (re-entry through a notification) gets storage of its own.
  std::optional<TTyxStatusReport> nested;
  TTyxStatusReport* report = fReportInUse ? &nested.emplace() : &fReport;
  const TInUse inUse(fReportInUse);
  // Anything but a report (among them this tool's own commands coming back
  // through the group) names no box.
  const bool isReport = ParseStatusReport(Datagram, SourceIp, *report);
  if (!isReport || report->Length < (report->ReportType == RT_TwoPortBox ? kTyxReportSize1 : kTyxReportSize101)) {
    if (const char* fault = StatusDatagramFault(Datagram)) fEvents->CountMalformed(fault, SourceIp, Datagram.size());
    if (!isReport) return nullptr;
    // Whoever heard of the fault may have changed the list: look again.
    byMac = FindByMac(report->Mac);
  }
  const TTyxKind kind = report->ReportType == RT_EightPortBox ? E_Tyx8_10 : E_Tyx2_10;
  TCustomTyxBox* box = FindOrCreateFoundBox(byMac, kind, report->Name, true, report->Mac, SourceIp);
  if (!box) return nullptr;
  const bool wasAlive = box->Alive();
  const bool wasRebooting = box->ReBooting();
  box->SetAlive(true);
  TellHeard(box, wasAlive, wasRebooting);

  if (!box->InheritsFrom(TTyxBox::StaticClass())) {
    // An uninitialised box has no ports to take; it only follows its address.
    box->SetIP(SourceIp);
    return box;
  }
  auto* full = static_cast<TTyxBox*>(box);
  // Re-entry while this box is being updated only refreshes its alive state.
  if (full->UpdatingBox != 0) return box;
  ++full->UpdatingBox;
  full->SetIP(SourceIp);
  if (report->HasPorts) {
    SetIsDetected(true);
    // What changed is worked out only for a listener, and only when it did.
    std::optional<TTyxBoxSettings> before;
    const bool differs = !full->ReportTaken() || full->ReportDiffers(*report);
    if (full->ReportTaken() && fEvents->Wanted() && differs) before = TTyxBoxSettings::Confirmed(*full);
    // A report that changes nothing and tells no one leaves the box holding
    // exactly that report: its repeats take the short way.
    const bool quiet = !differs && !full->DirtyOnNext();
    full->TakeStatusReport(*report);
    if (quiet) {
      if (fingerprint == 0) fingerprint = FullReportFingerprint(Datagram);
      if (fingerprint != 0) full->KeepReportFingerprint(fingerprint);
    }
    if (before) {
      TTyxBoxEvent event = TTyxBoxEvents::Make(TTyxEventKind::SettingsChanged, full);
      event.Changes = DiffSettings(*before, TTyxBoxSettings::Confirmed(*full));
      fEvents->Emit(event);
    }
    for (const TTyxNotTaken& notTaken : full->TakeNewlyNotTaken()) {
      if (!fEvents->Wanted()) continue;
      TTyxBoxEvent event = TTyxBoxEvents::Make(TTyxEventKind::NotTaken, full);
      event.Changes = {{notTaken.Field, notTaken.Still, notTaken.Wanted}};
      event.Detail = NotTakenText(notTaken, true);
      fEvents->Emit(event);
    }
  }
  --full->UpdatingBox;
  return box;
}

TCustomTyxBox* TTyxBoxes::HandleAnnouncementDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  ++fAnnouncementDatagrams;
  if (const char* fault = AnnouncementFault(Datagram)) fEvents->CountMalformed(fault, SourceIp, Datagram.size());
  const std::optional<TTyxAnnouncement> announcement = ParseAnnouncement(Datagram, SourceIp);
  if (!announcement) return nullptr;
  TCustomTyxBox* box = FindOrCreateBox(E_Tyx2_100_Uninitialized, announcement->Name, true, announcement->Mac, SourceIp);
  if (!box) return nullptr;
  const bool wasAlive = box->Alive();
  const bool wasRebooting = box->ReBooting();
  box->SetAlive(true);
  TellHeard(box, wasAlive, wasRebooting);
  return box;
}

void TTyxBoxes::HandleDmxPoolIn(uint32_t SourceIp, std::span<const uint8_t> Packet) {
  if (Packet.size() < kPoolFullPacketSize) return;
  if ((Packet[0] | (Packet[1] << 8)) != kPoolFullType) return;
  TCustomTyxBox* box = FindByIp(SourceIp);
  if (!box) return;
  TDmxArea* area = box->OutBlocks();
  const uint8_t port = Packet[kPoolPortOffset];
  if (!area || port > 1) return;
  TDmxBlock* block = area->Block(port);
  if (!block) return;
  int index = 0;
  block->CopyFromBuf(Packet.subspan(kPoolLevelsOffset, kDmxChannels), index);
}

// ---------------------------------------------------------------------------
// Box operations

TTyxBox* TTyxBoxes::AddTyx2() {
  TTyxBox* box = TTyxBox::Create(E_Tyx2_10, QStringLiteral("00:00:00"), QString());
  SInsert(box);
  box->SetWanBox(true);
  return box;
}

void TTyxBoxes::SetBoxIp(TCustomTyxBox* Box, const QString& IpText) {
  if (!IsOwnBox(Box)) return;
  // Unreadable text would otherwise become 255.255.255.255.
  if (const std::optional<uint32_t> ip = ParseIpv4(IpText.trimmed())) Box->SetIP(*ip);
}

void TTyxBoxes::SetMaxMin(TCustomTyxBox* Box, int Min1, int Max1, int Min2, int Max2) {
  if (!IsOwnBox(Box) || !Box->InheritsFrom(TTyxBox::StaticClass())) return;
  static_cast<TTyxBox*>(Box)->SetMaxMin(Min1, Max1, Min2, Max2);
}

bool TTyxBoxes::CompressedAllowed(const TCustomTyxBox* Box) const {
  if (Box) return Box->CanCompressed();
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    const TCustomTyxBox* box = BoxAt(i);
    if (box && box->NeedsUncompressed()) return false;
  }
  return true;
}

bool TTyxBoxes::CompressedAllowedTo(uint32_t Ip) const {
  bool known = false;
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    const TCustomTyxBox* box = BoxAt(i);
    if (!box || Ip == 0 || box->IP() != Ip) continue;
    if (!box->CanCompressed()) return false;
    known = true;
  }
  return known;
}

bool TTyxBoxes::SendDmxToBox(TTyxBox& Box, int NetGroup, int Universe, int StartOffset,
                             std::span<const uint8_t> Levels) {
  return fTyxProtocol && fTyxProtocol->SendDmxToBox(Box, NetGroup, Universe, StartOffset, Levels);
}

bool TTyxBoxes::DmxOutputEnabled() const { return fTyxProtocol && fTyxProtocol->DmxOutputEnabled(); }

// ---------------------------------------------------------------------------
// Overrides

bool TTyxBoxes::ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) {
  Min = 0;
  Max = IsNet ? 255 : 32766;
  DisplayFromOne = !IsNet;
  return Value >= Min && Value <= Max;
}

std::function<QObject*(TTyxBoxes*, QObject*)>& TTyxBoxes::AdvancedSetupMaker() {
  static std::function<QObject*(TTyxBoxes*, QObject*)> maker;
  return maker;
}

QObject* TTyxBoxes::AdvancedSetup(QObject* aOwner) {
  auto& make = AdvancedSetupMaker();
  return make ? make(this, aOwner) : nullptr;
}

void TTyxBoxes::AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind, uint32_t AFid,
                             TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                             TVelaObject* ParamObj) {
  TDmxAdapter::AddMenuItems(Caller, Kind, Menu, AFkind, AFid, Initiator, ParentLevel, DropParams, ParamObj);
  // The manager's own menu (not that of a box below it).
  if (Menu && ParentLevel == 0 && Kind == Pop_Click && AdvancedSetupWindowHook()) {
    CreateMenuItem(Caller, Menu, 0, QStringLiteral("Advanced Setup..."), Menu, nullptr,
                   TMenuClick(this, &TTyxBoxes::AdvancedSetupClick));
  }
}

void TTyxBoxes::AdvancedSetupClick(TVelaMenuItem* Sender) {
  if (auto& open = AdvancedSetupWindowHook()) open(*this, Sender ? Sender->Caller : nullptr);
}

int32_t TTyxBoxes::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  // The manager can be neither deleted nor edited in the browser.
  if (ARQ == RQ_DeleteDenied || ARQ == RQ_BrowseEditDenied) return 1;
  return TDmxAdapter::RQ(ARQ, S, Param1, Param2);
}

void TTyxBoxes::AfterInsert(TVelaObject* Obj) {
  // A box appended to a current index goes in without a rebuild (as the
  // last box it is first for its MAC only when no other box has that MAC).
  const int count = BoxCount();
  const bool appended =
      fMacIndexValid && fMacIndexSubs == Subobjects() && count == fMacIndexCount + 1 && Sub(count - 1) == Obj;
  if (appended) {
    if (TCustomTyxBox* box = BoxAt(count - 1)) fMacIndex.try_emplace(MacKey(box->BoxMac()), TMacEntry{box, count - 1});
    fMacIndexCount = count;
  } else {
    InvalidateMacIndex();
  }
  TDmxAdapter::AfterInsert(Obj);
}

void TTyxBoxes::BeforeSubRemove(TVelaObject* Obj) {
  InvalidateMacIndex();
  TDmxAdapter::BeforeSubRemove(Obj);
}

void TTyxBoxes::PostDelete(TVelaObject* Obj) {
  InvalidateMacIndex();
  TDmxAdapter::PostDelete(Obj);
}

void TTyxBoxes::ClearSubs() {
  InvalidateMacIndex();
  TDmxAdapter::ClearSubs();
}

void TTyxBoxes::SetSubobjects(TSCollection* Value) {
  InvalidateMacIndex();
  TDmxAdapter::SetSubobjects(Value);
}

void TTyxBoxes::LoadSubs(TSReader& Reader) {
  InvalidateMacIndex();
  TDmxAdapter::LoadSubs(Reader);
  InvalidateMacIndex();
}

void TTyxBoxes::Dispatch(TMessage& Message) {
  if (Message.Msg == VM_Periodic) {
    const int count = BoxCount();
    for (int i = 0; i < count; ++i) {
      if (TCustomTyxBox* box = BoxAt(i)) {
        TMessage step{VM_Periodic, 0, 0, 0};
        box->Dispatch(step);
      }
    }
  }
  TDmxAdapter::Dispatch(Message);
}

}  // namespace vela
