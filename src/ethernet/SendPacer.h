#pragma once
// When each stream of a sending protocol goes out. A stream is one universe
// sent to one destination (an address, or the protocol's group or broadcast
// for 0). Levels that changed go out at once, but no stream sends more than
// 44 packets a second: a change within that time waits for it. A stream
// whose levels stay the same is sent again once a second, so receivers keep
// it (both Art-Net and Streaming ACN drop a silent source after a few
// seconds). Each stream numbers its packets (1..255, then 1 again).
//
// The pacer holds the levels and the times; the protocol packs and sends.
// It reads no clock: every call is told the time (DeviceTicks).
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "dmx/DMX.h"
#include "dmx/DeviceClock.h"

namespace vela {

struct TSendStreamKey {
  uint16_t Universe = 0;  // as the protocol counts it
  uint32_t Ip = 0;        // first octet in the top byte; 0: the protocol's own destination
  auto operator<=>(const TSendStreamKey&) const = default;
};

// The rates of both standards.
constexpr int kSendMaxPerSecond = 44;
constexpr TDeviceTicks kSendMinInterval = kTicksPerSecond / kSendMaxPerSecond;
constexpr TDeviceTicks kSendKeepAlive = kTicksPerSecond;

class TSendPacer {
 public:
  // New levels for a stream (a new stream starts with them). True when they
  // are to go now: the caller packs Levels(Key) and calls Sent.
  bool Offer(const TSendStreamKey& Key, std::span<const uint8_t> Levels, TDeviceTicks Now);
  // The streams to send now: a change held back whose wait is over, or a
  // keep-alive; in key order.
  std::vector<TSendStreamKey> Due(TDeviceTicks Now) const;
  // The levels of a stream (512, zero beyond what was offered).
  const TDmxOneBlock& Levels(const TSendStreamKey& Key) const;
  // How many levels the stream carries (those last offered).
  int Count(const TSendStreamKey& Key) const;
  // A packet of the stream went out now: its sequence number.
  uint8_t Sent(const TSendStreamKey& Key, TDeviceTicks Now);
  // Ends a stream: its last levels and the sequence numbers of the Packets
  // closing packets the caller sends (none when there was no such stream).
  // A stream offered again later goes on counting from there.
  struct TEnding {
    TDmxOneBlock Levels{};
    int Count = 0;
    std::vector<uint8_t> Sequences;
  };
  TEnding Stop(const TSendStreamKey& Key, int Packets);
  // The next sequence number a stream would take (1 for an unknown one).
  uint8_t NextSequence(const TSendStreamKey& Key) const;
  std::vector<TSendStreamKey> Streams() const;
  bool Empty() const { return fStreams.empty(); }
  // When Due will next have something, or kNeverTicks when no stream runs.
  TDeviceTicks NextDue() const;

 private:
  struct TStream {
    TDmxOneBlock Levels{};
    int Count = 0;
    bool Pending = false;  // changed since the last packet
    TDeviceTicks LastSent = kNeverTicks;
    uint8_t Sequence = 0;  // of the last packet
  };
  static uint8_t After(uint8_t Sequence) { return Sequence == 255 ? 1 : static_cast<uint8_t>(Sequence + 1); }
  TDeviceTicks DueAt(const TStream& Stream) const;

  std::map<TSendStreamKey, TStream> fStreams;
  std::map<TSendStreamKey, uint8_t> fEnded;  // last sequence of stopped streams, so a restart continues
};

}  // namespace vela
