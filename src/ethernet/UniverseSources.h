#pragma once
// What one protocol hears on the network, universe by universe: every source
// heard (address, name, CID and priority for sACN, rate, sequence errors, last
// heard) and the levels they merge to. No sockets: parsed packets go in with
// the time they arrived (device ticks), and Expire drops the sources that
// went silent, so tests set the time instead of waiting for it.
//
// Streaming ACN: a source is keyed by its CID; it goes 2.5 s after its last
// packet, or at once when it says its stream terminated. The levels are those
// of the sources at the highest priority, merged highest-takes-precedence
// where several share it; preview data is listed but never merged; packets
// out of order (E1.31's rule: up to 19 behind the last) are not taken.
// Art-Net: a source is keyed by its IP; all senders of a Port-Address merge
// highest-takes-precedence. The DMX pool's universes the same way.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "dmx/DMX.h"
#include "dmx/DeviceClock.h"
#include "ethernet/ArtNetPackets.h"
#include "ethernet/E131Packets.h"

namespace vela {

// Pool: the DMX pool's universes (group in the high byte), merged as Art-Net's.
enum class TDataProtocol : uint8_t { ArtNet, Sacn, Pool };

enum class TUniverseStatus : uint8_t { NoData, Live, TwoSources };
// "no data", "live", "two sources".
QString UniverseStatusText(TUniverseStatus Status);

constexpr double kSacnSourceTimeoutSeconds = 2.5;
// Art-Net names no loss time; this keeps a stopped sender's universe from
// reading live longer than a box takes to see its data gone.
constexpr double kArtNetSourceTimeoutSeconds = 3.0;

struct TDataSource {
  uint32_t Ip = 0;       // first octet in the top byte
  QString Name;          // sACN: its source name; Art-Net: the node's name from its ArtPollReply, if heard
  TCid Cid{};            // sACN only
  uint8_t Priority = 0;  // sACN only
  bool Preview = false;  // sACN: its last packet was preview data, listed but not merged
  uint8_t Physical = 0;  // Art-Net: the sender's physical port
  uint64_t Packets = 0;
  uint32_t SequenceErrors = 0;  // packets out of order and gaps
  uint64_t PacketsLost = 0;     // the packets the gaps left out
  TDeviceTicks LastHeard = kNeverTicks;
  TDmxOneBlock Levels{};
  uint16_t SlotCount = 0;  // levels carried by its last packet with levels
  bool HasLevels = false;  // a packet with levels (start code 0) has come

  // Packets a second over the last whole second or so.
  double PacketsPerSecond() const { return fRate; }

 private:
  friend class TUniverseSources;
  void CountPacket(TDeviceTicks Now);
  // Checks Sequence against the last; false when the packet is out of order and not to be taken.
  bool TakeSacnSequence(uint8_t Sequence);
  void TakeArtNetSequence(uint8_t Sequence);
  QByteArray fNameBytes;
  uint8_t fLastSequence = 0;
  bool fHasSequence = false;
  TDeviceTicks fRateStart = kNeverTicks;
  uint32_t fRateCount = 0;
  double fRate = 0;
};

struct TUniverseData {
  uint16_t Universe = 0;             // sACN universe, or the Art-Net Port-Address
  std::vector<TDataSource> Sources;  // in the order first heard
  TDmxOneBlock Levels{};             // merged
  TUniverseStatus Status = TUniverseStatus::NoData;
  uint8_t Priority = 0;  // sACN: the priority whose levels are shown
  TDeviceTicks LastHeard = kNeverTicks;

  const TDataSource* FindSource(uint32_t Ip) const;
};

class TUniverseSources {
 public:
  explicit TUniverseSources(TDataProtocol Protocol);

  TDataProtocol Protocol() const { return fProtocol; }
  double SourceTimeoutSeconds() const { return fTimeoutSeconds; }
  void SetSourceTimeoutSeconds(double Seconds) { fTimeoutSeconds = Seconds; }

  // A data packet heard at Now; the universe when the packet was taken
  // (its levels merged anew), null when it was not (out of order, or
  // another protocol's model).
  const TUniverseData* TakeSacnData(const TE131Packet& Packet, uint32_t SourceIp, TDeviceTicks Now);
  const TUniverseData* TakeArtDmx(const TArtDmx& Packet, uint32_t SourceIp, TDeviceTicks Now);
  // The levels of one pool datagram (universe: group in the high byte).
  const TUniverseData* TakePoolLevels(uint16_t Universe, uint32_t SourceIp, std::span<const uint8_t> Levels,
                                      TDeviceTicks Now);
  // A universe discovery page: the universes the source (by CID) announces.
  void TakeSacnDiscovery(const TE131Packet& Packet, TDeviceTicks Now);
  // An ArtPollReply's node name, for every source at that address now and later.
  void NameArtNetNode(uint32_t Ip, const QString& Name);

  // Drops the sources not heard for the time-out before Now.
  void Expire(TDeviceTicks Now);

  // The universe, once heard; null before.
  const TUniverseData* Universe(uint16_t Number) const;
  // Every universe heard, in ascending order.
  std::vector<uint16_t> UniverseNumbers() const;
  size_t UniverseCount() const { return fUniverses.size(); }
  // The universes the sources announce by discovery, ascending, each once.
  std::vector<uint16_t> AnnouncedUniverses() const;

  // Told when a universe is first heard, gains or loses a source, or
  // changes its status or shown priority (not on every level change).
  std::function<void(const TUniverseData& Universe)> OnUniverseChanged;

 private:
  TUniverseData& UniverseFor(uint16_t Number);
  TDataSource* SacnSource(TUniverseData& Universe, const TCid& Cid);
  TDataSource* ArtNetSource(TUniverseData& Universe, uint32_t Ip);
  // Art-Net and the pool: a source by its IP; Counted sees it before its packet is counted.
  const TUniverseData* TakeLevelsByIp(uint16_t Number, uint32_t SourceIp, std::span<const uint8_t> Levels,
                                      TDeviceTicks Now, const std::function<void(TDataSource&)>& Counted);
  void RemoveSacnSource(TUniverseData& Universe, const TCid& Cid);
  // Merges the levels anew and sets the status; tells OnUniverseChanged when
  // Changed or the status or priority changed.
  void Merge(TUniverseData& Universe, bool Changed);

  TDataProtocol fProtocol;
  double fTimeoutSeconds;
  std::unordered_map<uint16_t, std::unique_ptr<TUniverseData>> fUniverses;
  std::unordered_map<uint32_t, QString> fArtNetNames;
  // Discovery: per source (CID bytes) the pages heard of its list.
  std::map<TCid, std::vector<std::vector<uint16_t>>> fAnnounced;
};

}  // namespace vela
