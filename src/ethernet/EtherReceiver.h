#pragma once
// The receiving side shared by the protocols that watch DMX on the network
// (Art-Net, Streaming ACN): UDP sockets on the protocol's port, read through
// DrainDatagrams; the sources heard per universe (UniverseSources.h); and the
// out blocks, which take the merged levels of the universe they are
// addressed to, so every view of blocks shows what the network carries.
// Nothing is sent.
//
// Universes are asked for (WatchUniverse): each gets an out block, and a
// protocol that has to join something to hear a universe joins it then, never
// before. A timer drops the sources gone silent while the network runs.
//
// A protocol that sends (its wrapper's SendDmx) sends from the same sockets,
// only while its network is started: each block's universe to an address, or
// to the protocol's own destination (PackLevels, DefaultDestination), paced
// as the standards ask (SendPacer.h).
#include <QNetworkInterface>
#include <QString>
#include <QTimer>
#include <QUdpSocket>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "dmx/ObjRef.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SendPacer.h"
#include "ethernet/UniverseSources.h"

namespace vela {

class TDmxBlock;

// Where a receiving protocol listens.
struct TEtherReceiveOptions {
  // Memberships use this interface; none: the "Input IP" when it is an
  // address of this machine, else the system's choice.
  std::optional<QNetworkInterface> Interface;
  // 0: the protocol's own port.
  uint16_t Port = 0;
};

// How often the sources' time-outs are checked.
constexpr int kEtherHousekeepingMs = 250;
// The receive buffer: longer than any packet of these protocols.
constexpr size_t kEtherReceiveLimit = 2048;
// The system's buffer asked for each socket (it may grant less): 1024
// universes at 44 Hz are 45,000 datagrams a second on the one Art-Net socket,
// and the default buffer holds about a hundred of them, so a pause of the
// event loop of a few milliseconds would lose packets.
constexpr int kEtherSocketBufferBytes = 4 << 20;

class TDmxEtherReceiver : public TDmxEtherProtocol {
  VELA_CLASS(TDmxEtherReceiver, TDmxEtherProtocol)

  explicit TDmxEtherReceiver(TDataProtocol Protocol = TDataProtocol::ArtNet);
  ~TDmxEtherReceiver() override;

  // ---- network
  const TEtherReceiveOptions& NetOptions() const { return fNetOptions; }
  // Closes the sockets; a started network opens them again with the new options.
  void SetNetOptions(const TEtherReceiveOptions& Options);
  uint16_t Port() const { return fNetOptions.Port != 0 ? fNetOptions.Port : DefaultPort(); }
  // Opens the sockets, listens for the universes asked for and starts the
  // time-outs. False when something failed, with the reason in NetErrorText().
  bool DoStartNet() override;
  void StopNet();
  bool NetStarted() const { return fNetStarted; }
  // The last failure to open a socket or to join a group; empty when none.
  const QString& NetErrorText() const { return fNetErrorText; }
  // Told of every such failure (for a status bar).
  std::function<void(const QString& Text)> OnNetError;
  int SocketCount() const { return static_cast<int>(fSockets.size()); }
  QUdpSocket* Socket(int Index) const;

  // ---- universes
  TUniverseSources& Sources() { return fSources; }
  const TUniverseSources& Sources() const { return fSources; }
  // Asks for a universe (as the protocol counts it): an out block is
  // addressed to it and enabled, the area growing when every block is
  // taken, and the protocol listens for it. The block, or null when none
  // would take it or the protocol has no such universe.
  TDmxBlock* WatchUniverse(uint16_t Universe);
  // Stops listening where that needs a membership, and switches its blocks off.
  void UnwatchUniverse(uint16_t Universe);
  // Watches exactly these universes.
  void SetWatchedUniverses(const std::vector<uint16_t>& Universes);
  const std::set<uint16_t>& WatchedUniverses() const { return fWatched; }
  // Whether the protocol counts such a universe (here any).
  virtual bool IsUniverse(uint16_t) const { return true; }
  // The protocol's universe for this block's address, if the address is one
  // (here the block's universe in group 0).
  virtual std::optional<uint16_t> UniverseOfBlock(const TDmxBlock& Block) const;

  // ---- sending
  // The levels of Blocks' block PortId to TargetIp (0: the protocol's own
  // destination), when they changed or are due again. Nothing while the
  // network is stopped or for a block whose address is no universe here.
  void SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) override;
  // Ends every stream sent (with the protocol's closing packets); also when
  // the network stops.
  void StopSending();
  // Ends the streams of one universe, to any destination.
  void StopSendingUniverse(uint16_t Universe);
  const TSendPacer& Pacer() const { return fPacer; }
  // The packets sent and those the system refused.
  uint64_t SentPackets() const { return fSentPackets; }
  uint64_t FailedSends() const { return fFailedSends; }
  // Sends what is due at Now (the send timer runs it).
  void SendDue(TDeviceTicks Now);

  // ---- receiving (the sockets' handler ends here)
  virtual void HandleDatagram(std::span<const uint8_t> /*Datagram*/, uint32_t /*SourceIp*/) {}
  // Datagrams dropped as malformed or oversized, and those of packet types
  // that are not read here.
  uint64_t DroppedDatagrams() const { return fDropped; }
  uint64_t IgnoredDatagrams() const { return fIgnored; }
  // The time-outs at Now; the timer runs it while the network is started.
  void Housekeeping(TDeviceTicks Now);

 protected:
  virtual uint16_t DefaultPort() const { return 0; }
  // The block's net group and universe for a universe of the protocol (here group 0).
  virtual void AddressOf(uint16_t Universe, uint16_t& NetGroup, uint16_t& NetUniverse) const;
  // Listening for one universe where the protocol needs to (sockets open).
  virtual bool JoinUniverse(uint16_t) { return true; }
  virtual void LeaveUniverse(uint16_t) {}
  // The sockets are gone, and with them every membership.
  virtual void SocketsClosed() {}
  // Socket Index, opened when missing: bound to the port (shared), taking
  // only the groups it joins. Null on failure (reported).
  QUdpSocket* EnsureSocket(size_t Index);
  void CloseSockets();
  // The interface memberships use, or none for the system's choice.
  std::optional<QNetworkInterface> MembershipInterface() const;
  void ReportNetError(const QString& Text);
  // The packet carrying Levels of Universe with Sequence; Closing marks one
  // of the packets that end the stream. 0: the protocol sends nothing (here).
  virtual size_t PackLevels(std::span<uint8_t> /*Out*/, uint16_t /*Universe*/, uint8_t /*Sequence*/,
                            std::span<const uint8_t> /*Levels*/, bool /*Closing*/) {
    return 0;
  }
  // How many packets end a stream (here none).
  virtual int ClosingPackets() const { return 0; }
  // Where a universe goes when no address is given; none: nowhere (here).
  virtual std::optional<uint32_t> DefaultDestination(uint16_t /*Universe*/) const { return std::nullopt; }
  // The merged levels of a universe into the enabled out blocks addressed to it.
  void FillBlocks(const TUniverseData& Universe);
  void CountDropped() { ++fDropped; }
  void CountIgnored() { ++fIgnored; }

 private:
  void DrainSocket(size_t Index);
  void RebuildBlockIndex();
  // The stream's current levels now, counted as sent.
  void SendPaced(const TSendStreamKey& Key, TDeviceTicks Now);
  // One packet of a stream now; false when it could not go.
  bool SendStream(const TSendStreamKey& Key, std::span<const uint8_t> Levels, uint8_t Sequence, bool Closing);
  void ArmSendTimer();
  // A stream's closing packets, and the stream gone.
  void EndStream(const TSendStreamKey& Key);

  TUniverseSources fSources;
  TEtherReceiveOptions fNetOptions;
  std::vector<std::unique_ptr<QUdpSocket>> fSockets;
  std::unique_ptr<QTimer> fHousekeeping;
  bool fNetStarted = false;
  QString fNetErrorText;
  std::set<uint16_t> fWatched;
  // The out blocks by universe, rebuilt after every housekeeping step and
  // whenever an entry no longer fits, so that readdressed blocks are found.
  std::unordered_map<uint16_t, std::vector<TObjRef<TDmxBlock>>> fBlockIndex;
  bool fBlockIndexStale = true;
  uint64_t fDropped = 0;
  uint64_t fIgnored = 0;
  TSendPacer fPacer;
  std::unique_ptr<QTimer> fSendTimer;
  uint64_t fSentPackets = 0;
  uint64_t fFailedSends = 0;
  bool fSendFailing = false;
};

}  // namespace vela
