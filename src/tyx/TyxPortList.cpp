#include "tyx/TyxPortList.h"

#include <algorithm>
#include <map>

#include "framework/SConstants.h"
#include "framework/ViewList.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxBoxes.h"

namespace vela {

VELA_CLASS_IMPL(TTyxPortRow, TVelaObject)
VELA_CLASS_IMPL(TTyxPortList, TVelaObject)

namespace {

// The columns of every port row, in order: the box field each shows (the port
// fields at this row's port) and a first width.
struct TPortColumn {
  const char* Title;
  TSFieldKind FK;
  uint32_t ID;
  bool PortField;  // the id is the field of port 0; the row's port is added
  int Width;
};

enum : int { kPortNumberColumn = 3, kSubNetCaptionColumn = 6, kAddressColumn = 9, kSizeColumn = 11, kDataColumn = 12 };

constexpr TPortColumn kColumns[] = {
    {"Name", FK_Text, TYF_Name, false, 200},
    {"MAC", FK_Special, TYF_Mac, false, 120},
    {"IP", FK_Special, TYF_Ip, false, 100},
    {"Port", FK_Special, TPR_Port, false, 40},
    {"Mode", FK_ByteKind, TYF_PortMode, true, 80},
    {"Protocol", FK_ByteKind, TYF_PortProtocol, true, 100},
    {"Subnet Type", FK_Special, TYF_PortSubNetCaption, true, 60},
    {"Subnet", FK_Word, TYF_PortSubNet, true, 50},
    {"Universe", FK_Word, TYF_PortUniverse, true, 50},
    {"Address", FK_Special, TPR_Address, false, 110},
    {"Timeout", FK_Byte, TYF_PortTimeout, true, 60},
    {"Size", FK_Word, TYF_PortSize, true, 50},
    {"Data", FK_Special, TPR_Data, false, 115},  // "not monitored" whole
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

}  // namespace

// ---------------------------------------------------------------------------
// TTyxPortRow

TTyxPortRow::TTyxPortRow(TTyxBox* Box, int Port) : fBox(Box), fPort(Port) {
  if (Box) fBoxAlive = Box->AliveToken();
}

TTyxBox* TTyxPortRow::Box() const { return fBox && !fBoxAlive.expired() ? fBox : nullptr; }

const std::vector<QString>& TTyxPortRow::ColumnTitles() {
  static const std::vector<QString> titles = [] {
    std::vector<QString> out;
    for (const TPortColumn& c : kColumns) out.push_back(QString::fromLatin1(c.Title));
    return out;
  }();
  return titles;
}

uint16_t TTyxPortRow::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  Arr.clear();
  TTyxBox* box = Box();
  // The box's own definitions for this port carry its edit modes, counting
  // from one and full headers, which change with the port's mode and protocol.
  TLParamDef boxDefs;
  int boxCount = 0;
  if (box) {
    TParamsOpt boxOpt;
    InitParamsOpt(boxOpt);
    // The call fills boxDefs first: its size is read after it.
    const int count = box->DefaultPDef(boxDefs, boxOpt);
    boxCount = std::min(count, static_cast<int>(boxDefs.size()));
  }
  const auto port = static_cast<uint32_t>(fPort);
  for (int i = 0; i < kColumnCount; ++i) {
    const TPortColumn& c = kColumns[i];
    const QString title = QString::fromLatin1(c.Title);
    const uint32_t id = c.ID + (c.PortField ? port : 0);
    if (i == kPortNumberColumn || i == kAddressColumn || i == kDataColumn || !box) {
      const uint32_t own = i == kPortNumberColumn ? TPR_Port
                           : i == kAddressColumn  ? TPR_Address
                           : i == kDataColumn     ? TPR_Data
                                                  : TPR_Empty + i;
      SetArrData(Arr, i, c.FK, box ? own : TPR_Empty + static_cast<uint32_t>(i), title, c.Width, {}, {}, {}, this);
      continue;
    }
    if (i == kSubNetCaptionColumn) {
      // A read-only text of the box (it follows the port's protocol).
      SetArrData(Arr, i, c.FK, id, title, c.Width, {}, {}, {}, box);
      continue;
    }
    const TLParam* own = nullptr;
    for (int b = 0; b < boxCount && !own; ++b)
      if (boxDefs[static_cast<size_t>(b)].FK == c.FK && boxDefs[static_cast<size_t>(b)].ID == id)
        own = &boxDefs[static_cast<size_t>(b)];
    // In offset mode the universe field holds the start channel ("Offset"):
    // no universe then.
    if (own && c.ID == TYF_PortUniverse && c.FK == FK_Word && box->PortUniverseIsOffset(fPort)) own = nullptr;
    if (!own && i == kSizeColumn) {
      // Outside offset mode the box does not edit the size, but the port's
      // channel count is read as every other tool reads it.
      SetArrData(Arr, i, c.FK, id, title, c.Width, {}, {}, {}, box);
      continue;
    }
    if (!own) {
      // The box shows no such column for this port (no subnet for the
      // protocol, no universe in offset mode).
      SetArrData(Arr, i, FK_Special, TPR_Empty + static_cast<uint32_t>(i), title, c.Width, {}, {}, {}, this);
      continue;
    }
    if (static_cast<int>(Arr.size()) <= i) Arr.resize(static_cast<size_t>(i) + 1);
    TLParam& p = Arr[static_cast<size_t>(i)];
    p = *own;
    if (p.FullHeader == p.Head) p.FullHeader = title;
    p.Head = title;
    p.SizeX = std::max(c.Width, own->SizeX);
  }
  return static_cast<uint16_t>(kColumnCount);
}

QString TTyxPortRow::AddressText() const {
  TTyxBox* box = Box();
  if (!box || !box->PortIsDmx(fPort) || box->PortUniverseIsOffset(fPort)) return {};
  const TTyxProts protocol = box->PortProtocol(fPort);
  const int subNet = box->PortSubNet(fPort);
  const int universe = box->PortUniverse(fPort);
  if (protocol == tyxp_ArtNet) return QStringLiteral("Art-Net ") + ArtNetAddressText(subNet, universe);
  // Other protocols as the list counts them: the subnet-like number where the
  // protocol has one, then the universe from one.
  // A protocol the port cannot use ("*" in the list) has no address.
  const QString name = TTyxBox::GetEProtocolName(box->PortMode(fPort) == P_Dmx_Out, protocol).trimmed();
  if (name.isEmpty() || name.contains(QLatin1Char('*'))) return {};
  const QString shown = QString::number(universe + 1);
  const QString caption = box->SubNetCaption(fPort);
  if (caption.isEmpty()) return name + ' ' + shown;
  // The list counts a "VC" from one too.
  const int shownSubNet = caption == QLatin1String("VC") ? subNet + 1 : subNet;
  return name + ' ' + QString::number(shownSubNet) + ':' + shown;
}

QString TTyxPortRow::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Special && AFid == TPR_Port) return QString::number(fPort + 1);
  if (AFkind == FK_Special && AFid == TPR_Address) return AddressText();
  if (AFkind == FK_Special && AFid == TPR_Data) return DataText();
  if (AFkind == FK_Special && AFid >= TPR_Empty && AFid < TPR_Empty + kColumnCount) return QString();
  return TVelaObject::FF(AFkind, AFid, Param1, Param2);
}

int32_t TTyxPortRow::FN(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Special && AFid == TPR_Port) return fPort + 1;
  return TVelaObject::FN(AFkind, AFid, Param1, Param2);
}

QString TTyxPortRow::DataText() const {
  TTyxBox* box = Box();
  auto* list =
      SOwner() && SOwner()->InheritsFrom(TTyxPortList::StaticClass()) ? static_cast<TTyxPortList*>(SOwner()) : nullptr;
  if (!box || !list || !list->PortData()) return {};
  return PortDataStateText(list->PortData()(*box, fPort).State);
}

QString TTyxPortRow::GetNodetext() {
  TTyxBox* box = Box();
  return QStringLiteral("%1 port %2").arg(box ? box->NodeText() : QString()).arg(fPort + 1);
}

int TTyxPortRow::GetImageindex(bool Expanded) {
  TTyxBox* box = Box();
  return box ? box->GetImageindex(Expanded) : TVelaObject::GetImageindex(Expanded);
}

int TTyxPortRow::GetStateindex() {
  TTyxBox* box = Box();
  return box ? box->GetStateindex() : -1;
}

void TTyxPortRow::AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind,
                               uint32_t AFid, TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                               TVelaObject* ParamObj) {
  if (TTyxBox* box = Box())
    box->AddMenuItems(Caller, Kind, Menu, AFkind, AFid, Initiator, ParentLevel, DropParams, ParamObj);
}

int32_t TTyxPortRow::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  switch (ARQ) {
    case RQ_DeleteDenied:
    case RQ_InsertDenied:
    case RQ_DragDenied: return 1;
    default: return TVelaObject::RQ(ARQ, S, Param1, Param2);
  }
}

// ---------------------------------------------------------------------------
// TTyxPortList

TTyxPortList::TTyxPortList() { CreateStdSubs(); }

TTyxPortList::~TTyxPortList() {
  if (fListening) UnregisterView(&fListener);
  fListening = false;
}

TTyxPortRow* TTyxPortList::RowAt(int Index) const {
  return Index >= 0 && Index < RowCount() ? static_cast<TTyxPortRow*>(Sub(Index)) : nullptr;
}

TTyxPortRow* TTyxPortList::RowOf(const TTyxBox* Box, int Port) const {
  for (int i = 0; i < RowCount(); ++i)
    if (TTyxPortRow* row = RowAt(i); row->fBox == Box && row->fPort == Port && row->Box()) return row;
  return nullptr;
}

int32_t TTyxPortList::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  switch (ARQ) {
    case RQ_DeleteDenied:
    case RQ_InsertDenied: return 1;
    default: return TVelaObject::RQ(ARQ, S, Param1, Param2);
  }
}

void TTyxPortList::SetBoxes(TTyxBoxes* Boxes) {
  fBoxes = Boxes;
  fGoing.clear();
  // Registered once and kept: leaving the view list during a broadcast would
  // make the list start its walk again.
  if (Boxes && !fListening) {
    RegisterView(&fListener);
    fListening = true;
  }
  Sync();
}

bool TTyxPortList::IsManagersBox(const TVelaObject* Obj) const {
  return Obj && fBoxes && Obj->SOwner() == fBoxes && Obj->InheritsFrom(TCustomTyxBox::StaticClass());
}

bool TTyxPortList::HasRowsOf(const TVelaObject* Box) const {
  for (int i = 0; i < RowCount(); ++i)
    if (RowAt(i)->fBox == Box) return true;
  return false;
}

void TTyxPortList::DropRowsOf(const TVelaObject* Box) {
  for (int i = RowCount() - 1; i >= 0; --i)
    if (RowAt(i)->fBox == Box) SFree(i);
}

void TTyxPortList::RefreshDataStates() {
  for (int i = 0; i < RowCount(); ++i) {
    TTyxPortRow* row = RowAt(i);
    if (!row) continue;
    QString text = row->DataText();
    if (text == row->fShownData) continue;
    row->fShownData = std::move(text);
    row->SetDataChanged(FK_Special, TPR_Data, false);
  }
}

void TTyxPortList::Sync() {
  if (fSyncing) return;
  fSyncing = true;
  // The ports that should be listed, in the manager's order.
  std::vector<std::pair<const TTyxBox*, int>> wanted;
  std::set<const TVelaObject*> present;
  for (int b = 0; fBoxes && b < fBoxes->BoxCount(); ++b) {
    TCustomTyxBox* any = fBoxes->BoxAt(b);
    present.insert(any);
    if (!any || fGoing.count(any) || !any->InheritsFrom(TTyxBox::StaticClass())) continue;
    auto* box = static_cast<TTyxBox*>(any);
    for (int p = 0; p < box->NumPorts(); ++p) wanted.emplace_back(box, p);
  }
  // A box said to be going that left the list is forgotten (its address may come again).
  for (auto it = fGoing.begin(); it != fGoing.end();) it = present.count(*it) ? std::next(it) : fGoing.erase(it);

  std::map<std::pair<const TTyxBox*, int>, size_t> place;
  for (size_t k = 0; k < wanted.size(); ++k) place[wanted[k]] = k;
  // Rows no longer wanted go, and so does a row that stands out of order.
  size_t next = 0;
  for (int i = 0; i < RowCount();) {
    TTyxPortRow* row = RowAt(i);
    const auto it = row->Box() ? place.find({row->fBox, row->fPort}) : place.end();
    if (it == place.end() || it->second < next) {
      SFree(i);
      continue;
    }
    next = it->second + 1;
    ++i;
  }
  // The missing rows at their places.
  for (size_t k = 0; k < wanted.size(); ++k) {
    const int at = static_cast<int>(k);
    TTyxPortRow* row = RowAt(at);
    if (row && row->fBox == wanted[k].first && row->fPort == wanted[k].second) continue;
    auto* box = const_cast<TTyxBox*>(wanted[k].first);
    SAtInsert(SNew<TTyxPortRow>(box, wanted[k].second), at);
  }
  fSyncing = false;
}

void TTyxPortList::TListener::Dispatch(TMessage& Message) {
  // A view's record: the object concerned in WParam; an exchange's replacement in LParam.
  fList.Heard(Message.Msg, reinterpret_cast<TVelaObject*>(Message.WParam),
              reinterpret_cast<TVelaObject*>(Message.LParam));
}

void TTyxPortList::Heard(uint32_t Msg, TVelaObject* Obj, TVelaObject* Second) {
  if (!fBoxes || !Obj || fSyncing) return;
  switch (Msg) {
    case SOM_ToBeDeleted:
      if (Obj == fBoxes) {
        // The manager goes: so do all rows, before their boxes.
        fBoxes = nullptr;
        fGoing.clear();
        Sync();
      } else if (IsManagersBox(Obj)) {
        fGoing.insert(Obj);
        DropRowsOf(Obj);
      }
      return;
    case SOM_Exchanged:
      // The old box goes; its replacement gets rows of its own.
      if (HasRowsOf(Obj)) {
        fGoing.insert(Obj);
        DropRowsOf(Obj);
      }
      if (IsManagersBox(Second) || Obj == fBoxes) Sync();
      return;
    case SOM_Inserted:
      if (IsManagersBox(Obj)) Sync();
      return;
    case SOM_Deleted:
    case SOM_SubsDirty:
      if (Obj == fBoxes) Sync();
      return;
    case SOM_DataChanged:
      // A box whose port count changed.
      if (IsManagersBox(Obj) && Obj->InheritsFrom(TTyxBox::StaticClass())) {
        const auto* box = static_cast<const TTyxBox*>(Obj);
        const int ports = box->NumPorts();
        if ((ports > 0 && !RowOf(box, ports - 1)) || RowOf(box, ports)) Sync();
      }
      return;
    default: return;
  }
}

}  // namespace vela
