/*
 * Runs network DMX output through three layers. A protocol object keeps its bind and send
 * addresses and saves its settings under its registry name. A wrapper drives one protocol object:
 * it sends each of its 16 in blocks to that protocol and to the enabled targets picked for the
 * block. The container holds the wrappers, starts their protocols and spreads a flat buffer of
 * universes through them. Whether a wrapper owns its protocol object decides whether SetRefObject
 * frees the old object and whether Store writes the object. XML keeps the protocol's addresses and
 * settings under an "Input Object" path below the wrapper's path.
 */
#include "ethernet/DmxEther.h"

#include <array>

#include "dmx/DeviceSettings.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/ObjectMenus.h"
#include "framework/sstreams.h"
#include "platform/Ipv4.h"
#include "platform/Storage.h"

namespace vela {

VELA_CLASS_IMPL(TDmxEtherProtocol, TDmxAdapter)
VELA_CLASS_IMPL(TDmxTarget, TVelaObject)
VELA_CLASS_IMPL(TEtherOutputProtocol, TDmxAdapter)
VELA_CLASS_IMPL(TDmxEtherOutputs, TVelaObject)

namespace {

// The choices of the Add Protocol menu. AddProtocol makes a wrapper only for a code whose class
// can be created.
constexpr std::array<TEtherProtocolKind, 8> kProtocolKinds = {{
    {"VelaNet DMX Pool", kVelaPoolProtocolType},
    {"ART-NET", 314},
    {"AVAB UDP", 322},
    {"Pathport", 605},
    {"Streaming ACN", 609},
    {"Shownet", 606},
    {"SA Net", 610},
    {"ETC Net2", 323},
}};

const QString kTransmitStd = QStringLiteral("TransmitStd");
const QString kInputObject = QStringLiteral("Input Object");
const QString kAnyAddress = QStringLiteral("0.0.0.0");

}  // namespace

std::span<const TEtherProtocolKind> EtherProtocolKinds() { return kProtocolKinds; }

// Null until the GUI layer sets it; while it is null, ParamEditorClass falls back to the adapter's
// default editor.
const void*& EtherOutputEditorClass() {
  static const void* editor = nullptr;
  return editor;
}

std::function<QObject*(QObject* Owner)>& EtherOutputEditorHook() {
  static std::function<QObject*(QObject*)> hook;
  return hook;
}

// ---------------------------------------------------------------------------
// TDmxEtherProtocol

TDmxEtherProtocol::~TDmxEtherProtocol() = default;

int TDmxEtherProtocol::GetImageindex(bool Expanded) {
  const int index = TDmxAdapter::GetImageindex(Expanded);
  // Icon 0 becomes icon 1 for an object that is not detected; any other icon stays as it is.
  return index == 0 && !IsDetected() ? 1 : index;
}

bool TDmxEtherProtocol::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  // The comma expression points Ptr at the field and returns true.
  if (FieldKind == FK_Text && FieldId == EPF_BindToIp) return Ptr = &FBindToIp, true;
  if (FieldKind == FK_Text && FieldId == EPF_SendToIp) return Ptr = &FSendToIp, true;
  return TDmxAdapter::GetFieldPointer(FieldKind, FieldId, Ptr);
}

void TDmxEtherProtocol::SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) {
  // The base writes the value first, so StoreSettings saves the new value.
  TDmxAdapter::SetFieldValue(FieldKind, FieldId, Data, AsIncrement);
  StoreSettings();
}

uint16_t TDmxEtherProtocol::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  Arr.clear();
  int n = 0;
  // Row 0 is the name. The count returned is n + 1: the name row plus the rows AddArrData counted
  // in n.
  SetArrData(Arr, 0, FK_Text, 0, QStringLiteral("Name"), 120, {}, {}, {}, nullptr);
  AddArrData(Arr, n, FK_Text, EPF_BindToIp, QStringLiteral("Input IP"), 120, {}, {}, {}, nullptr);
  return static_cast<uint16_t>(n + 1);
}

void TDmxEtherProtocol::LoadSettings1() {
  TVelaStorage* storage = DeviceSettings();
  // Nothing is loaded without device settings, or when registry storing is off.
  if (!storage || NotStoreRegistry) return;
  // The storage's current path is saved and put back, so the caller's path is unchanged
  // afterwards.
  const QString saved = storage->CurrentPath();
  storage->SetCurrentPath(RegistryName());
  LoadFromRegistry(*storage);
  storage->SetCurrentPath(saved);
}

void TDmxEtherProtocol::StoreSettings() {
  TVelaStorage* storage = DeviceSettings();
  if (!storage || NotStoreRegistry) return;
  const QString saved = storage->CurrentPath();
  storage->SetCurrentPath(RegistryName());
  StoreToRegistry(*storage);
  storage->SetCurrentPath(saved);
}

// ---------------------------------------------------------------------------
// TDmxTarget

void TDmxTarget::SetIp(uint32_t Value) {
  fIp = Value;
  // Marks the IP text field as changed.
  SetDataChanged(FK_Text, DTF_Ip, true);
}

bool TDmxTarget::SetIpText(const QString& Text) {
  const QString text = Text.trimmed();
  if (text.isEmpty()) {
    SetIp(0);
    return true;
  }
  // Text that is no address would otherwise become some other address.
  const std::optional<uint32_t> ip = ParseIpv4(text);
  // Text that does not parse leaves the old address; empty text sets 0, and SendDmx skips a target
  // with address 0.
  if (!ip) return false;
  SetIp(*ip);
  return true;
}

// The stored index counts from 0 and the text from 1, so block 0 reads "DmxBlock.1".
QString TDmxTarget::SourceText() const { return QStringLiteral("DmxBlock.") + QString::number(fSourceBlock + 1); }

TEtherOutputProtocol* TDmxTarget::Wrapper() const {
  TVelaObject* owner = SOwner();
  return owner && owner->InheritsFrom(TEtherOutputProtocol::StaticClass()) ? static_cast<TEtherOutputProtocol*>(owner)
                                                                           : nullptr;
}

bool TDmxTarget::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  if (FieldKind == FK_Word && FieldId == DTF_NetGroup) return Ptr = &FNetGroup, true;
  if (FieldKind == FK_Word && FieldId == DTF_NetUniverse) return Ptr = &FNetUniverse, true;
  if (FieldKind == FK_ByteKind && FieldId == DTF_SourceBlock) return Ptr = &fSourceBlock, true;
  if (FieldKind == FK_Bool && FieldId == DTF_Enabled) return Ptr = &fEnabled, true;
  return TVelaObject::GetFieldPointer(FieldKind, FieldId, Ptr);
}

QString TDmxTarget::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_Text && AFid == DTF_Ip) return Ipv4Text(fIp);
  return TVelaObject::FF(AFkind, AFid, Param1, Param2);
}

QString TDmxTarget::FC(TSFieldKind AFkind, uint32_t AFid, int index, int32_t& DataId) {
  if (AFkind == FK_ByteKind && AFid == DTF_SourceBlock) {
    // A negative index asks for the text of the value in DataId, not for an entry of the pick
    // list.
    if (index < 0) return QStringLiteral("DmxBlock.") + QString::number(DataId + 1);
    // The pick list: the wrapper's in blocks.
    TEtherOutputProtocol* wrapper = Wrapper();
    TDmxArea* area = wrapper ? wrapper->InBlocks() : nullptr;
    // Past the last in block, or without a wrapper or area, an empty text ends the pick list.
    if (!area || index >= area->Numblocks()) return QString();
    DataId = index;
    return QStringLiteral("DmxBlock.") + QString::number(index + 1);
  }
  return TVelaObject::FC(AFkind, AFid, index, DataId);
}

void TDmxTarget::SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) {
  if (Data && FieldKind == FK_Text && FieldId == DTF_Ip) {
    // IP text is parsed into fIp by SetIpText; text it refuses changes nothing.
    SetIpText(*static_cast<const QString*>(Data));
    return;
  }
  TVelaObject::SetFieldValue(FieldKind, FieldId, Data, AsIncrement);
}

bool TDmxTarget::ValidateField(bool ISINC, TSFieldKind& aFieldKind, uint32_t& aFieldId, const void* AVALUE) {
  // Only a direct text value for the IP field is checked here, never an increment; empty text or a
  // dotted address passes.
  if (!ISINC && AVALUE && aFieldKind == FK_Text && aFieldId == DTF_Ip) {
    const QString text = static_cast<const QString*>(AVALUE)->trimmed();
    return text.isEmpty() || IsIpv4Text(text);
  }
  return TVelaObject::ValidateField(ISINC, aFieldKind, aFieldId, AVALUE);
}

uint16_t TDmxTarget::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  Arr.clear();
  int n = 0;
  const TLpEditModes checkBox{LPE_Edit, LPE_CheckBox};
  const TLpEditModes edit{LPE_Edit};
  SetArrData(Arr, 0, FK_Bool, DTF_Enabled, QStringLiteral("E"), 20, checkBox, {}, {}, nullptr);
  Arr[0].FullHeader = QStringLiteral("Enabled");
  AddArrData(Arr, n, FK_Text, 0, QStringLiteral("Name"), 120, edit, {}, {}, nullptr);
  AddArrData(Arr, n, FK_Text, DTF_Ip, QStringLiteral("IP"), 120, edit, {}, {}, nullptr);
  AddArrData(Arr, n, FK_ByteKind, DTF_SourceBlock, QStringLiteral("Source"), 120, edit, {}, {}, nullptr);
  return static_cast<uint16_t>(n + 1);
}

// Written in the same order that Loaddata reads.
void TDmxTarget::Storedata(TSWriter& Writer) {
  TVelaObject::Storedata(Writer);
  Writer.WriteInteger(fProtocolClass);
  Writer.WriteWord(FNetUniverse);
  Writer.WriteWord(FNetGroup);
  Writer.WriteDWord(fIp);
  Writer.WriteByte(fSourceBlock);
  Writer.WriteBool(fEnabled);
}

void TDmxTarget::Loaddata(TSReader& Reader) {
  TVelaObject::Loaddata(Reader);
  fProtocolClass = Reader.ReadInteger();
  FNetUniverse = Reader.ReadWord();
  FNetGroup = Reader.ReadWord();
  fIp = Reader.ReadDWord();
  fSourceBlock = Reader.ReadByte();
  fEnabled = Reader.ReadBool();
}

// ---------------------------------------------------------------------------
// TEtherOutputProtocol

TEtherOutputProtocol::TEtherOutputProtocol() = default;

// Dropping the reference frees the protocol object when this wrapper owns it.
TEtherOutputProtocol::~TEtherOutputProtocol() { SetRefObject(nullptr); }

TEtherOutputProtocol* TEtherOutputProtocol::Create(TDmxEtherProtocol* Protocol, const QString& Name) {
  auto* wrapper = SNew<TEtherOutputProtocol>();
  wrapper->CreateStdSubs();
  wrapper->SetIsDetected(true);
  wrapper->SetName(Name);
  wrapper->SetRefObject(Protocol);
  // These 16 in blocks are what SendDmx's PortId and the targets' source blocks index.
  wrapper->EnsureInArea(kEtherOutputBlocks, true);
  return wrapper;
}

void TEtherOutputProtocol::SetRefObject(TDmxEtherProtocol* Value) {
  TDmxEtherProtocol* old = RefObject();
  if (Value == old) return;
  // The reference and the ownership flag are cleared before the old object is freed, so the
  // wrapper never points at a freed protocol.
  const bool oldIsMine = fRefObjectIsMine;
  fRefObject.Clear();
  fRefObjectIsMine = false;
  if (old && oldIsMine) FreeObj(old);
  if (!Value) return;
  fRefObject.Set(Value);
  // The kind is kept apart from the reference, so UniqueId, the menu and storage still know it
  // after the object is gone.
  fRefObjKind = static_cast<uint16_t>(Value->Objtype());
  Value->SetOutputSource(this);
  // A protocol nobody holds becomes the wrapper's.
  if (!Value->SOwner()) {
    Value->SetSOwner(this);
    fRefObjectIsMine = true;
  }
}

// A negative Subcount reads as no targets.
int TEtherOutputProtocol::TargetCount() const { return Subcount() > 0 ? Subcount() : 0; }

TDmxTarget* TEtherOutputProtocol::Target(int Index) const {
  TVelaObject* sub = Sub(Index);
  // A sub of another class gives null at its index.
  return sub && sub->InheritsFrom(TDmxTarget::StaticClass()) ? static_cast<TDmxTarget*>(sub) : nullptr;
}

void TEtherOutputProtocol::SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) {
  TDmxEtherProtocol* protocol = RefObject();
  if (!protocol) return;
  // The standard output goes to the TargetIp given; targets follow, each with its own address, so
  // one block may be sent several times.
  if (FTransmitStdOutput) protocol->SendDmx(Blocks, PortId, TargetIp);
  for (int i = 0; i < TargetCount(); ++i) {
    TDmxTarget* target = Target(i);
    if (target && target->Enabled() && target->SourceBlock() == PortId && target->Ip() != 0)
      protocol->SendDmx(Blocks, PortId, target->Ip());
  }
}

// Without a protocol object the wrapper is not broadcast.
bool TEtherOutputProtocol::IsBroadcastProtocol() { return RefObject() && RefObject()->IsBroadcastProtocol(); }

int TEtherOutputProtocol::DefaultNetGroup() {
  return RefObject() ? RefObject()->DefaultNetGroup() : TDmxAdapter::DefaultNetGroup();
}

int TEtherOutputProtocol::DefaultNetUniverse(bool IsInput, int Index) {
  return RefObject() ? RefObject()->DefaultNetUniverse(IsInput, Index)
                     : TDmxAdapter::DefaultNetUniverse(IsInput, Index);
}

bool TEtherOutputProtocol::ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) {
  // Without a protocol object the base fills in the ranges, but the value is refused.
  if (!RefObject()) {
    TDmxAdapter::ValidateNetUniverse(IsNet, Value, DisplayFromOne, Max, Min);
    return false;
  }
  return RefObject()->ValidateNetUniverse(IsNet, Value, DisplayFromOne, Max, Min);
}

TDmxArea* TEtherOutputProtocol::RefOutBlocks() { return RefObject() ? RefObject()->OutBlocks() : nullptr; }

TUniqueId TEtherOutputProtocol::UniqueId() {
  TUniqueId id;
  id.ClassId = kEtherOutputProtocolType;
  // ObjectId is the protocol kind, so two wrappers of the same kind get the same id.
  id.ObjectId = fRefObjKind;
  return id;
}

int32_t TEtherOutputProtocol::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  // The delete-denied query answers 0; every other request goes to the base.
  if (ARQ == RQ_DeleteDenied) return 0;
  return TDmxAdapter::RQ(ARQ, S, Param1, Param2);
}

int TEtherOutputProtocol::GetStdSubTypes(TClassArr& ClassArr) {
  ClassArr = {TDmxTarget::StaticClass()};
  return 1;
}

const void* TEtherOutputProtocol::ParamEditorClass() {
  if (const void* editor = EtherOutputEditorClass()) return editor;
  return TDmxAdapter::ParamEditorClass();
}

QObject* TEtherOutputProtocol::ParamEditor(QObject* AOwner, const void* aClassType) {
  // The hook is used only when the caller asks for the registered editor class and a hook is set.
  if (aClassType && aClassType == EtherOutputEditorClass() && EtherOutputEditorHook())
    return EtherOutputEditorHook()(AOwner);
  return TDmxAdapter::ParamEditor(AOwner, aClassType);
}

bool TEtherOutputProtocol::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  if (FieldKind == FK_Bool && FieldId == EOF_TransmitStd) return Ptr = &FTransmitStdOutput, true;
  return TDmxAdapter::GetFieldPointer(FieldKind, FieldId, Ptr);
}

uint16_t TEtherOutputProtocol::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  Arr.clear();
  int n = 0;
  SetArrData(Arr, 0, FK_Text, 0, QStringLiteral("Name"), 120, {}, {}, {}, nullptr);
  TDmxEtherProtocol* protocol = RefObject();
  if (protocol)
    AddArrData(Arr, n, FK_Bool, EOF_TransmitStd, QStringLiteral("Send std output"), 90,
               TLpEditModes{LPE_Edit, LPE_CheckBox}, {}, {}, nullptr);
  // Streaming ACN shows its version and the two addresses it binds to.
  if (protocol && fRefObjKind == kStreamingAcnType) {
    const TLpEditModes edit{LPE_Edit};
    AddArrData(Arr, n, FK_ByteKind, EPF_Version, QStringLiteral("Version"), 100, edit, {}, {}, protocol);
    AddArrData(Arr, n, FK_Text, EPF_BindToIp, QStringLiteral("Bind to Input IP"), 120, edit, {}, {}, protocol);
    AddArrData(Arr, n, FK_Text, EPF_SendToIp, QStringLiteral("Bind to Output IP"), 120, edit, {}, {}, protocol);
  }
  return static_cast<uint16_t>(n + 1);
}

void TEtherOutputProtocol::Storedata(TSWriter& Writer) {
  TDmxAdapter::Storedata(Writer);
  // Written after the adapter's data, in the order Loaddata reads them back.
  Writer.WriteWord(fRefObjKind);
  Writer.WriteBool(FTransmitStdOutput);
}

void TEtherOutputProtocol::Loaddata(TSReader& Reader) {
  TDmxAdapter::Loaddata(Reader);
  fRefObjKind = Reader.ReadWord();
  FTransmitStdOutput = Reader.ReadBool();
}

void TEtherOutputProtocol::Store(TSWriter& Writer) {
  TDmxAdapter::Store(Writer);
  // Only an owned protocol object is written; a borrowed one is written as null.
  Writer.Put(fRefObjectIsMine ? RefObject() : nullptr);
}

void TEtherOutputProtocol::Load(TSReader& Reader) {
  TDmxAdapter::Load(Reader);
  TSobject* obj = Reader.Get();
  // An object of another class is freed and the read fails, so it is never attached as a protocol.
  if (obj && !obj->InheritsFrom(TDmxEtherProtocol::StaticClass())) {
    FreeObj(obj);
    throw EStreamReadError("protocol object of the wrong class");
  }
  // SetRefObject with null does not touch the kind, but the kind read by Loaddata is restored
  // whenever no object was stored.
  const uint16_t kind = fRefObjKind;
  SetRefObject(static_cast<TDmxEtherProtocol*>(obj));
  if (!obj) fRefObjKind = kind;
}

void TEtherOutputProtocol::StoreDataToXml(TVelaStorage& Storage) {
  TDmxAdapter::StoreDataToXml(Storage);
  // The kind is written even without an object, so loading can create a protocol of that kind
  // again.
  Storage.WriteInteger(QStringLiteral("RefKind"), fRefObjKind);
  if (!RefObject()) return;
  const QString saved = Storage.CurrentPath();
  const QString path = TVelaStorage::JoinPath(saved, kInputObject);
  Storage.WriteString(path, QStringLiteral("BindIp"), RefObject()->BindToIp());
  Storage.WriteString(path, QStringLiteral("SendIp"), RefObject()->SendToIp());
  Storage.WriteInteger(path, kTransmitStd, FTransmitStdOutput ? 1 : 0);
  // The protocol's own XML goes below the Input Object path; the wrapper's path is restored
  // afterwards.
  Storage.SetCurrentPath(path);
  RefObject()->StoreDataToXml(Storage);
  Storage.SetCurrentPath(saved);
}

void TEtherOutputProtocol::LoadDataFromXml(TVelaStorage& Storage) {
  TDmxAdapter::LoadDataFromXml(Storage);
  const auto kind = static_cast<uint16_t>(Storage.ReadInteger(QStringLiteral("RefKind"), fRefObjKind));
  // A protocol is created only when none is attached and a kind was stored; kind 0 means none.
  if (!RefObject() && kind != 0) {
    // The protocol object of the stored kind, when it has a class here.
    TVelaObject* obj = XmlCreateOfType(kind);
    if (obj && obj->InheritsFrom(TDmxEtherProtocol::StaticClass()))
      SetRefObject(static_cast<TDmxEtherProtocol*>(obj));
    else
      FreeObj(obj);
  }
  // The stored kind is kept even when no object could be made, so it survives the next save.
  fRefObjKind = kind;
  if (RefObject()) {
    const QString saved = Storage.CurrentPath();
    const QString path = TVelaStorage::JoinPath(saved, kInputObject);
    RefObject()->SetBindToIp(Storage.ReadString(path, QStringLiteral("BindIp"), kAnyAddress));
    RefObject()->SetSendToIp(Storage.ReadString(path, QStringLiteral("SendIp"), kAnyAddress));
    FTransmitStdOutput = Storage.ReadInteger(path, kTransmitStd, 1) != 0;
    Storage.SetCurrentPath(path);
    RefObject()->LoadDataFromXml(Storage);
    Storage.SetCurrentPath(saved);
  }
  // A wrapper loaded without in blocks gets its 16 again.
  if (!InBlocks()) EnsureInArea(kEtherOutputBlocks, true);
  SetIsDetected(true);
}

void TEtherOutputProtocol::LoadFromRegistry(TVelaStorage& Key) {
  TDmxAdapter::LoadFromRegistry(Key);
  // The flag is read only when its value exists, so a missing value keeps the current setting.
  if (!NotStoreRegistry && Key.ValueExists(kTransmitStd)) FTransmitStdOutput = Key.ReadInteger(kTransmitStd, 1) != 0;
}

void TEtherOutputProtocol::StoreToRegistry(TVelaStorage& Key) {
  TDmxAdapter::StoreToRegistry(Key);
  if (!NotStoreRegistry) Key.WriteInteger(kTransmitStd, FTransmitStdOutput ? 1 : 0);
}

// ---------------------------------------------------------------------------
// TDmxEtherOutputs

TDmxEtherOutputs* TDmxEtherOutputs::Create() {
  auto* outputs = SNew<TDmxEtherOutputs>();
  outputs->SetName(ContainerName());
  outputs->CreateStdSubs();
  return outputs;
}

int TDmxEtherOutputs::WrapperCount() const { return Subcount() > 0 ? Subcount() : 0; }

TEtherOutputProtocol* TDmxEtherOutputs::Wrapper(int Index) const {
  TVelaObject* sub = Sub(Index);
  return sub && sub->InheritsFrom(TEtherOutputProtocol::StaticClass()) ? static_cast<TEtherOutputProtocol*>(sub)
                                                                       : nullptr;
}

TEtherOutputProtocol* TDmxEtherOutputs::WrapperOfKind(uint32_t TypeCode) const {
  for (int i = 0; i < WrapperCount(); ++i)
    if (TEtherOutputProtocol* wrapper = Wrapper(i); wrapper && wrapper->RefObjKind() == TypeCode) return wrapper;
  return nullptr;
}

bool TDmxEtherOutputs::Start() {
  bool ok = true;
  for (int i = 0; i < WrapperCount(); ++i) {
    TEtherOutputProtocol* wrapper = Wrapper(i);
    // Every protocol is started even after one fails; the result is false if any failed.
    if (wrapper && wrapper->RefObject() && !wrapper->RefObject()->DoStartNet()) ok = false;
  }
  // AutoStart is set even when some protocol failed to start.
  fAutoStart = true;
  return ok;
}

void TDmxEtherOutputs::DistributeFlat(std::span<const uint8_t> Buffer, uint8_t SourceKind) {
  const size_t size = Buffer.size();
  // Protocols that address their receivers first, broadcasting ones after.
  for (const bool broadcast : {false, true}) {
    for (int w = 0; w < WrapperCount(); ++w) {
      TEtherOutputProtocol* wrapper = Wrapper(w);
      if (!wrapper || wrapper->IsBroadcastProtocol() != broadcast) continue;
      TDmxArea* area = wrapper->InBlocks();
      if (!area) continue;
      for (int i = 0; i < area->Numblocks(); ++i) {
        TDmxBlock* block = area->Block(i);
        if (!block || !block->Enabled()) continue;
        // A block takes the buffer only when its source kind is Any or equals SourceKind.
        if (block->SourceKind() != DMXS_Any && block->SourceKind() != SourceKind) continue;
        const int universe = block->SourceUniverse();
        // Universes count from 1 and start at (u - 1) * 512. Universe 3 starts at 1024 and is
        // skipped unless Buffer holds more than 1024 bytes; universe 0 or below is always skipped.
        if (universe <= 0 || static_cast<size_t>(universe - 1) * kDmxChannels >= size) continue;
        int index = (universe - 1) * kDmxChannels;
        block->CopyFromBuf(Buffer, index);
        // Each block is sent as soon as it is filled, as port i with target address 0.
        wrapper->SendDmx(area, i, 0);
      }
    }
  }
}

TEtherOutputProtocol* TDmxEtherOutputs::AddProtocol(uint32_t TypeCode) {
  TVelaObject* obj = XmlCreateOfType(TypeCode);
  // A type with no class, or a class that is no protocol object, is freed and gives null.
  if (!obj || !obj->InheritsFrom(TDmxEtherProtocol::StaticClass())) {
    FreeObj(obj);
    return nullptr;
  }
  auto* protocol = static_cast<TDmxEtherProtocol*>(obj);
  TEtherOutputProtocol* wrapper = TEtherOutputProtocol::Create(protocol, protocol->Name());
  // The new wrapper takes the protocol's name and becomes a sub of the container.
  SInsert(wrapper);
  return wrapper;
}

int TDmxEtherOutputs::GetStdSubTypes(TClassArr& ClassArr) {
  ClassArr = {TEtherOutputProtocol::StaticClass()};
  return 1;
}

void TDmxEtherOutputs::Dispatch(TMessage& Message) {
  // Only VM_StartOutputs with parameter 7 and a non-zero LParam starts the outputs; every other
  // message goes to the base.
  if (Message.Msg == VM_StartOutputs && Message.WParam == VMP_StartOutputs && Message.LParam != 0) {
    Start();
    return;
  }
  TVelaObject::Dispatch(Message);
}

void TDmxEtherOutputs::AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind,
                                    uint32_t AFid, TVelaObject* Initiator, int ParentLevel,
                                    const TDropParams& DropParams, TVelaObject* ParamObj) {
  // On the container's own row and on every row below it (a wrapper, a target).
  if (Menu && Kind == Pop_Click) {
    TVelaMenuItem* sub = CreateMenuItem(Caller, Menu, 0, QStringLiteral("Add Protocol"), Menu, nullptr);
    for (const TEtherProtocolKind& kind : kProtocolKinds) {
      // A kind that already has a wrapper is left out, so the menu adds each kind at most once.
      if (WrapperOfKind(kind.TypeCode)) continue;
      TVelaMenuItem* item = CreateMenuItem(Caller, sub, 0, QString::fromLatin1(kind.Caption), sub, nullptr,
                                           TMenuClick(this, &TDmxEtherOutputs::AddProtocolClick));
      item->Param1 = kind.TypeCode;
    }
    // An empty submenu is taken off the menu and deleted.
    if (sub->Count() == 0) {
      Menu->Remove(sub);
      delete sub;
    }
  }
  // The base adds its own items after Add Protocol.
  TVelaObject::AddMenuItems(Caller, Kind, Menu, AFkind, AFid, Initiator, ParentLevel, DropParams, ParamObj);
}

void TDmxEtherOutputs::AddProtocolClick(TVelaMenuItem* Sender) {
  // Only protocols with a class here do anything; the others have no wire format.
  if (Sender) AddProtocol(Sender->Param1);
}

}  // namespace vela
