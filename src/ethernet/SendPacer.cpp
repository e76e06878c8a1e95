/*
 * Keeps one TStream per key and decides from LastSent and Pending when each stream is due. Offer
 * records levels and says whether to send now, while Due and NextDue serve the send timer. Sent
 * advances a stream's sequence and time after its packet goes out. Stop removes a stream, and
 * fEnded keeps its last sequence number so that a restarted stream goes on counting from it.
 */
#include "ethernet/SendPacer.h"

#include <algorithm>
#include <cstring>

namespace vela {

bool TSendPacer::Offer(const TSendStreamKey& Key, std::span<const uint8_t> Levels, TDeviceTicks Now) {
  // Levels beyond kDmxChannels are cut off.
  const size_t count = std::min<size_t>(Levels.size(), kDmxChannels);
  auto [it, added] = fStreams.try_emplace(Key);
  TStream& stream = it->second;
  if (added) {
    // A stream restarted after Stop takes back its old sequence from fEnded.
    if (const auto ended = fEnded.find(Key); ended != fEnded.end()) {
      stream.Sequence = ended->second;
      fEnded.erase(ended);
    }
  }
  // Comparing the first count bytes is enough: the stored bytes past Count are zero, and a
  // different count is a change by itself.
  const bool changed =
      added || static_cast<int>(count) != stream.Count || std::memcmp(stream.Levels.data(), Levels.data(), count) != 0;
  // Unchanged levels return false; their keep-alive comes from Due instead.
  if (!changed) return false;
  std::copy_n(Levels.begin(), count, stream.Levels.begin());
  std::fill(stream.Levels.begin() + static_cast<std::ptrdiff_t>(count), stream.Levels.end(), uint8_t{0});
  stream.Count = static_cast<int>(count);
  stream.Pending = true;
  return DueAt(stream) <= Now;
}

TDeviceTicks TSendPacer::DueAt(const TStream& Stream) const {
  if (Stream.LastSent == kNeverTicks) return kNeverTicks;  // never sent: at once
  // A held change waits kSendMinInterval after the last packet, and an unchanged stream waits
  // kSendKeepAlive.
  return Stream.LastSent + (Stream.Pending ? kSendMinInterval : kSendKeepAlive);
}

std::vector<TSendStreamKey> TSendPacer::Due(TDeviceTicks Now) const {
  std::vector<TSendStreamKey> due;
  for (const auto& [key, stream] : fStreams)
    if (DueAt(stream) <= Now) due.push_back(key);
  return due;
}

TDeviceTicks TSendPacer::NextDue() const {
  TDeviceTicks next = kNeverTicks;
  bool any = false;
  for (const auto& [key, stream] : fStreams) {
    const TDeviceTicks at = DueAt(stream);
    if (!any || at < next) next = at;
    any = true;
  }
  return any ? next : kNeverTicks;
}

const TDmxOneBlock& TSendPacer::Levels(const TSendStreamKey& Key) const {
  // An unknown key gets a shared all-zero block, so callers always have 512 levels to read.
  static const TDmxOneBlock kNone{};
  const auto it = fStreams.find(Key);
  return it == fStreams.end() ? kNone : it->second.Levels;
}

int TSendPacer::Count(const TSendStreamKey& Key) const {
  const auto it = fStreams.find(Key);
  return it == fStreams.end() ? 0 : it->second.Count;
}

uint8_t TSendPacer::Sent(const TSendStreamKey& Key, TDeviceTicks Now) {
  const auto it = fStreams.find(Key);
  if (it == fStreams.end()) return 0;
  TStream& stream = it->second;
  // A new stream starts at 0, so its first packet is 1; After wraps 255 to 1, never to 0.
  stream.Sequence = After(stream.Sequence);
  stream.LastSent = Now;
  stream.Pending = false;
  return stream.Sequence;
}

TSendPacer::TEnding TSendPacer::Stop(const TSendStreamKey& Key, int Packets) {
  TEnding ending;
  const auto it = fStreams.find(Key);
  if (it == fStreams.end()) return ending;
  ending.Levels = it->second.Levels;
  ending.Count = it->second.Count;
  uint8_t sequence = it->second.Sequence;
  // Example: last sequence 254 and Packets 3 gives 255, 1, 2. fEnded keeps 2, so a restart's first
  // packet is 3.
  for (int i = 0; i < Packets; ++i) ending.Sequences.push_back(sequence = After(sequence));
  fEnded[Key] = sequence;
  fStreams.erase(it);
  return ending;
}

uint8_t TSendPacer::NextSequence(const TSendStreamKey& Key) const {
  if (const auto it = fStreams.find(Key); it != fStreams.end()) return After(it->second.Sequence);
  if (const auto it = fEnded.find(Key); it != fEnded.end()) return After(it->second);
  // Neither running nor ended: a new stream's first packet is 1.
  return 1;
}

std::vector<TSendStreamKey> TSendPacer::Streams() const {
  std::vector<TSendStreamKey> keys;
  keys.reserve(fStreams.size());
  for (const auto& [key, stream] : fStreams) keys.push_back(key);
  return keys;
}

}  // namespace vela
