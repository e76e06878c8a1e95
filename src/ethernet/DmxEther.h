#pragma once
// The frame of network DMX protocols: the common base of protocol objects
// (TDmxEtherProtocol), the output wrapper around one protocol object with its
// 16 input blocks and its unicast targets (TEtherOutputProtocol), the
// container of wrappers (TDmxEtherOutputs) and the unicast copy of one block
// (TDmxTarget). The only protocol with a wire format here is the DMX pool
// (VelaProtocol.h).
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

#include "dmx/DMX.h"
#include "dmx/DmxAdapter.h"
#include "dmx/ObjRef.h"

namespace vela {

class TEtherOutputProtocol;

// Registered object types.
constexpr uint32_t kDmxEtherOutputsType = 318;
constexpr uint32_t kEtherOutputProtocolType = 319;
constexpr uint32_t kVelaPoolProtocolType = 324;
constexpr uint32_t kDmxTargetType = 325;
constexpr uint32_t kStreamingAcnType = 609;
constexpr int kEtherOutputBlocks = 16;

// Field ids.
enum : uint32_t {
  EPF_BindToIp = 1,     // (FK_Text, 1) of a protocol object
  EPF_SendToIp = 2,     // (FK_Text, 2) of a protocol object
  EPF_Version = 1,      // (FK_ByteKind, 1) of a Streaming ACN protocol object
  EOF_TransmitStd = 1,  // (FK_Bool, 1) of a wrapper
  DTF_NetGroup = 1,     // (FK_Word, 1) of a target
  DTF_NetUniverse = 2,  // (FK_Word, 2) of a target
  DTF_Ip = 1,           // (FK_Text, 1) of a target: dotted text
  DTF_SourceBlock = 1,  // (FK_ByteKind, 1) of a target
  DTF_Enabled = 1,      // (FK_Bool, 1) of a target
};

// With first parameter 7 and a non-zero second one, starts a container.
constexpr uint32_t VM_StartOutputs = 0x8457;
constexpr intptr_t VMP_StartOutputs = 7;

// A protocol of the "Add Protocol" menu: its caption and type code.
struct TEtherProtocolKind {
  const char* Caption;
  uint32_t TypeCode;
};
std::span<const TEtherProtocolKind> EtherProtocolKinds();

// The property editor of a wrapper (the two-list frame): its editor class,
// and the routine that makes it, following the wrapper it is bound to. The
// GUI layer sets both at start-up; before that a wrapper answers the
// default editor.
const void*& EtherOutputEditorClass();
std::function<QObject*(QObject* Owner)>& EtherOutputEditorHook();

class TDmxEtherProtocol : public TDmxAdapter {
  VELA_CLASS(TDmxEtherProtocol, TDmxAdapter)

  TDmxEtherProtocol() = default;
  ~TDmxEtherProtocol() override;

  // The wrapper that drives this protocol (not owned).
  TEtherOutputProtocol* OutputSource() const { return FOutputSource.Get(); }
  void SetOutputSource(TEtherOutputProtocol* Value) { FOutputSource.Set(Value); }
  const QString& BindToIp() const { return FBindToIp; }
  void SetBindToIp(const QString& Value) { FBindToIp = Value; }
  const QString& SendToIp() const { return FSendToIp; }
  void SetSendToIp(const QString& Value) { FSendToIp = Value; }

  virtual bool IsBroadcastProtocol() { return false; }
  // Opens what the protocol needs on the network; nothing here. False on failure.
  virtual bool DoStartNet() { return true; }

  // The out blocks listen to the universe they are addressed to: the
  // operator addresses them and switches them on.
  bool BlocksEditable(const TDmxArea* Area) override { return Area && Area == fCOutBlocks; }
  // The network-object icon, or icon 1 when that gives 0 and the object is not detected.
  int GetImageindex(bool Expanded) override;
  QString GetNodetext() override { return Name(); }
  bool GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) override;
  // Every field change also stores the settings.
  void SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) override;
  // "Name", "Input IP".
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  // The settings under the registry name in the device settings, when there are any.
  void LoadSettings1() override;
  void StoreSettings() override;

 protected:
  TObjRef<TEtherOutputProtocol> FOutputSource;
  QString FBindToIp;
  QString FSendToIp;
};

class TDmxTarget : public TVelaObject {
  VELA_CLASS(TDmxTarget, TVelaObject)

  TDmxTarget() = default;

  uint16_t NetUniverse() const { return FNetUniverse; }
  void SetNetUniverse(uint16_t Value) { FNetUniverse = Value; }
  uint16_t NetGroup() const { return FNetGroup; }
  void SetNetGroup(uint16_t Value) { FNetGroup = Value; }
  // First octet in the top byte; 0 for none.
  uint32_t Ip() const { return fIp; }
  void SetIp(uint32_t Value);
  // A dotted address, or 0 for an empty text; other text is refused (false).
  bool SetIpText(const QString& Text);
  uint8_t SourceBlock() const { return fSourceBlock; }
  void SetSourceBlock(uint8_t Value) { fSourceBlock = Value; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool Value) { fEnabled = Value; }
  // "DmxBlock." + (SourceBlock + 1).
  QString SourceText() const;
  // The wrapper that holds the target, or null.
  TEtherOutputProtocol* Wrapper() const;

  int32_t fProtocolClass = 0;
  TDateTime fLastSendt = 0;
  TDmxOneBlock fDmxBuf{};

  bool GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) override;
  QString FF(TSFieldKind AFkind, uint32_t AFid, int Param1 = 0, int Param2 = 0) override;
  void SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) override;
  bool ValidateField(bool ISINC, TSFieldKind& aFieldKind, uint32_t& aFieldId, const void* AVALUE) override;
  // The source text, and as pick list the wrapper's in blocks.
  QString FC(TSFieldKind AFkind, uint32_t AFid, int index, int32_t& DataId) override;
  // "E" (Enabled), "Name", "IP", "Source".
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  void Storedata(TSWriter& Writer) override;
  void Loaddata(TSReader& Reader) override;

 private:
  uint16_t FNetUniverse = 0;
  uint16_t FNetGroup = 0;
  uint32_t fIp = 0;
  uint8_t fSourceBlock = 0;
  bool fEnabled = false;
};

class TEtherOutputProtocol : public TDmxAdapter {
  VELA_CLASS(TEtherOutputProtocol, TDmxAdapter)

  TEtherOutputProtocol();
  ~TEtherOutputProtocol() override;

  // A detected wrapper named Name with 16 in blocks; it drives Protocol (and
  // owns it when Protocol has no owner).
  static TEtherOutputProtocol* Create(TDmxEtherProtocol* Protocol, const QString& Name);

  TDmxEtherProtocol* RefObject() const { return fRefObject.Get(); }
  // An owned old protocol is freed.
  void SetRefObject(TDmxEtherProtocol* Value);
  bool RefObjectIsMine() const { return fRefObjectIsMine; }
  uint16_t RefObjKind() const { return fRefObjKind; }
  bool TransmitStdOutput() const { return FTransmitStdOutput; }
  void SetTransmitStdOutput(bool Value) { FTransmitStdOutput = Value; }
  // The targets, in list order.
  int TargetCount() const;
  TDmxTarget* Target(int Index) const;

  // The block at PortId to the protocol (unless TransmitStdOutput is off),
  // then to every enabled target of that block that has an address.
  void SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) override;
  bool IsBroadcastProtocol();
  int DefaultNetGroup() override;
  int DefaultNetUniverse(bool IsInput, int Index) override;
  bool ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) override;
  TDmxArea* RefOutBlocks() override;

  TUniqueId UniqueId() override;
  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;
  QString GetNodetext() override { return Name(); }
  QString XmlPath() override { return Name(); }
  int GetStdSubTypes(TClassArr& ClassArr) override;
  // The two-list frame once the GUI layer has lent it (EtherOutputEditorClass).
  const void* ParamEditorClass() override;
  // The two-list frame is made by EtherOutputEditorHook: its output list
  // shows the bound wrapper's in blocks, its input list the out blocks of
  // that wrapper's protocol object.
  QObject* ParamEditor(QObject* AOwner, const void* aClassType) override;
  bool GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) override;
  // "Name"; with a protocol object also "Send std output"; for Streaming ACN
  // also the protocol object's "Version", "Bind to Input IP" and "Bind to Output IP".
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;
  void Storedata(TSWriter& Writer) override;
  void Loaddata(TSReader& Reader) override;
  // The protocol object follows the connection's parts.
  void Store(TSWriter& Writer) override;
  void Load(TSReader& Reader) override;
  void StoreDataToXml(TVelaStorage& Storage) override;
  void LoadDataFromXml(TVelaStorage& Storage) override;
  void LoadFromRegistry(TVelaStorage& Key) override;
  void StoreToRegistry(TVelaStorage& Key) override;

 private:
  TObjRef<TDmxEtherProtocol> fRefObject;
  bool fRefObjectIsMine = false;
  uint16_t fRefObjKind = 0;
  bool FTransmitStdOutput = true;
};

class TDmxEtherOutputs : public TVelaObject {
  VELA_CLASS(TDmxEtherOutputs, TVelaObject)

  TDmxEtherOutputs() = default;

  static QString ContainerName() { return QStringLiteral("Ethernet Output/Input"); }
  static TDmxEtherOutputs* Create();

  int WrapperCount() const;
  TEtherOutputProtocol* Wrapper(int Index) const;
  // The wrapper whose protocol has this type code, or null.
  TEtherOutputProtocol* WrapperOfKind(uint32_t TypeCode) const;
  bool AutoStart() const { return fAutoStart; }
  // Starts every wrapper's protocol on the network. False when any failed.
  bool Start();
  // Source universe u of Buffer ((u - 1) * 512 on) goes into every enabled
  // in block of that source universe and source kind (or kind Any) and out
  // through its wrapper; non-broadcast protocols first.
  void DistributeFlat(std::span<const uint8_t> Buffer, uint8_t SourceKind);
  // A wrapper around a new protocol object of the type; null for a type
  // without a class.
  TEtherOutputProtocol* AddProtocol(uint32_t TypeCode);

  QString XmlPath() override { return QStringLiteral("Ethernet Output"); }
  int GetStdSubTypes(TClassArr& ClassArr) override;
  void Dispatch(TMessage& Message) override;
  // On a click on the container or on anything below it: "Add Protocol"
  // with the protocols no wrapper uses yet.
  void AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind, uint32_t AFid,
                    TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                    TVelaObject* ParamObj) override;
  void AddProtocolClick(TVelaMenuItem* Sender);

 private:
  bool fAutoStart = false;
};

}  // namespace vela
