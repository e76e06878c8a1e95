#pragma once
// The DMX pool protocol object ("VelaNet DMX Pool"): sixteen UDP sockets on
// port 37900, socket i a member of group 237.1.2.(i + 1), socket 0 also the
// sender. Received universes fill the blocks of the out area whose net group
// and universe match, and full universes from boxes go on to the box
// manager. Blocks, parts of blocks and DMX for WAN boxes go out by multicast
// or unicast, run-length compressed where the box manager allows it, and
// only while the output is enabled.
#include <QNetworkInterface>
#include <QString>
#include <QUdpSocket>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "ethernet/DmxEther.h"
#include "ethernet/UniverseSources.h"
#include "pool/VelaPoolPackets.h"
#include "tyx/TyxBox.h"

namespace vela {

class TTyxBoxes;

// Where the pool listens and sends.
struct TPoolNetOptions {
  // Memberships and outgoing multicast use this interface; none: the system's choice.
  std::optional<QNetworkInterface> Interface;
  uint16_t Port = kPoolPort;
};

// Field ids of the pool protocol.
enum : uint32_t { PPF_OutputEnabled = 2 };  // (FK_Bool, 2)

class TVelaPoolProtocol : public TDmxEtherProtocol, public ITyxDmxSender {
  VELA_CLASS(TVelaPoolProtocol, TDmxEtherProtocol)

  TVelaPoolProtocol() = default;
  ~TVelaPoolProtocol() override;

  static QString ProtocolName() { return QStringLiteral("VelaNet DMX Pool"); }
  // A pool protocol with the options set before its settings are read.
  static TVelaPoolProtocol* Create(const TPoolNetOptions& Options = {});

  // ---- network
  const TPoolNetOptions& NetOptions() const { return fNetOptions; }
  // Closes the sockets; they open again with the new options when needed.
  void SetNetOptions(const TPoolNetOptions& Options);
  // Opens the sixteen sockets. False when one failed, with the reason in OpenErrorText().
  bool DoStartNet() override;
  bool NetStarted() const { return fNetStarted; }
  const QString& OpenErrorText() const { return fOpenErrorText; }
  // Socket Index (0..15) when it is open, else null.
  QUdpSocket* ReceiveDmxSock(int Index) const;
  void FreeSockets();

  // ---- settings
  bool OutputEnabled() const { return FOutputEnabled; }
  // Nothing is sent while the output is off. The value is kept in the settings.
  void SetOutputEnabled(bool Value);
  TTyxBoxes* TyxBoxes() const { return FTyxBoxes.Get(); }
  void SetTyxBoxes(TTyxBoxes* Value);

  // ---- sending
  // The block at PortId with its net group and universe: by multicast, or by
  // unicast to TargetIp when one is given.
  void SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) override;
  // Levels from Start: 512 of them as a full universe (type 3, or type 10
  // where allowed), fewer as a part (type 9). To Box by unicast, else to the
  // group of NetGroup. True when a datagram left.
  bool DoSendDmx(int NetGroup, int Universe, std::span<const uint8_t> Levels, TCustomTyxBox* Box, int Start);
  bool SendDmxToBox(TTyxBox& Box, int NetGroup, int Universe, int StartOffset,
                    std::span<const uint8_t> Levels) override;
  bool DmxOutputEnabled() const override { return FOutputEnabled; }
  uint64_t DatagramsSent() const { return fDatagramsSent; }

  // ---- receiving (the sockets' handler ends here)
  void HandleDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp);
  // Told of every full universe heard, before its levels go into the out
  // blocks: a host may address an out block to it (PoolUniverses.h).
  std::function<void(uint8_t NetGroup, uint8_t Universe)> OnUniverseHeard;
  // Who sends each universe heard, and the levels they merge to (the
  // universe as on the wire, its net group in the high byte).
  TUniverseSources& Heard() { return fHeard; }
  static uint16_t HeardKey(uint8_t NetGroup, uint8_t Universe) {
    return static_cast<uint16_t>(NetGroup << 8 | Universe);
  }

  // ---- overrides
  void InitObject() override;
  void LoadFromRegistry(TVelaStorage& Key) override;
  void StoreToRegistry(TVelaStorage& Key) override;
  bool GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) override;
  void SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) override;
  // "Name", "Input IP", "Output Enabled".
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override;

 private:
  bool OpenSocket(int Index);
  void DrainSocket(int Index);
  // The levels into every out block of that net group and universe.
  void FillOutBlocks(uint8_t NetGroup, uint8_t Universe, std::span<const uint8_t> Levels);
  bool SendLevels(uint32_t Destination, bool Compress, int NetGroup, int Universe, int Start,
                  std::span<const uint8_t> Levels);

  std::array<std::unique_ptr<QUdpSocket>, kPoolGroupCount> fReceiveDmxSock;
  TObjRef<TTyxBoxes> FTyxBoxes;
  bool FOutputEnabled = false;
  TPoolNetOptions fNetOptions;
  bool fNetStarted = false;
  QString fOpenErrorText;
  uint64_t fDatagramsSent = 0;
  TUniverseSources fHeard{TDataProtocol::Pool};
};

}  // namespace vela
