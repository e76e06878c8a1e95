/*
 * Keeps, per universe number, every source one protocol hears and the levels they merge to; the
 * protocol is fixed at construction and each Take method for another protocol returns null without
 * changing anything. A data packet finds or creates its universe and source (by CID for sACN, by
 * IP for Art-Net and the pool), passes the sequence check, copies its levels into the source, and
 * then calls Merge. Merge keeps only the sources at the highest priority, merges them
 * highest-takes-precedence, and calls OnUniverseChanged when something listed changed. Expire
 * drops silent sources and merges again. Discovery pages and Art-Net node names are kept in maps
 * of their own.
 */
#include "ethernet/UniverseSources.h"

#include <algorithm>
#include <cstring>

namespace vela {

namespace {
// E1.31's window of packets taken as late rather than as a new run of sequence numbers.
constexpr int kSacnOutOfOrderWindow = 20;
// Art-Net numbers its packets 1..255 (0: not numbered).
constexpr int kArtNetSequenceRing = 255;
}  // namespace

// NoData breaks out to the final return, which also covers any value outside the enum.
QString UniverseStatusText(TUniverseStatus Status) {
  switch (Status) {
    case TUniverseStatus::Live: return QStringLiteral("live");
    case TUniverseStatus::TwoSources: return QStringLiteral("two sources");
    case TUniverseStatus::NoData: break;
  }
  return QStringLiteral("no data");
}

// ---------------------------------------------------------------------------
// TDataSource

void TDataSource::CountPacket(TDeviceTicks Now) {
  // The first packet only opens the rate window. Later packets are counted until a second has
  // passed; for example, 44 counted over 1.02 s gives a rate of about 43.1, and the window
  // restarts at Now.
  ++Packets;
  LastHeard = Now;
  if (fRateStart == kNeverTicks) {
    fRateStart = Now;
    return;
  }
  ++fRateCount;
  const double seconds = SecondsBetween(fRateStart, Now);
  if (seconds >= 1.0) {
    fRate = fRateCount / seconds;
    fRateStart = Now;
    fRateCount = 0;
  }
}

bool TDataSource::TakeSacnSequence(uint8_t Sequence) {
  if (!fHasSequence) {
    fHasSequence = true;
    fLastSequence = Sequence;
    return true;
  }
  // The difference wraps to a signed byte. For example, last 250 and new 3 give (3 - 250) as uint8
  // = 9, so 8 packets are lost; last 10 and new 5 give -5.
  const auto diff = static_cast<int8_t>(static_cast<uint8_t>(Sequence - fLastSequence));
  // Rejects duplicates (diff 0) and packets up to 19 behind the last; the last sequence stays as
  // it was.
  if (diff <= 0 && diff > -kSacnOutOfOrderWindow) {
    ++SequenceErrors;
    return false;
  }
  // A jump forward by more than one counts one error plus the skipped packets. A jump back by 20
  // or more counts an error only, and the count restarts from this sequence.
  if (diff != 1) {
    ++SequenceErrors;
    if (diff > 1) PacketsLost += static_cast<uint64_t>(diff - 1);
  }
  fLastSequence = Sequence;
  return true;
}

void TDataSource::TakeArtNetSequence(uint8_t Sequence) {
  if (Sequence == 0) return;
  if (fHasSequence) {
    // Sequence 0 means unnumbered, so 255 is followed by 1.
    const int expected = fLastSequence == kArtNetSequenceRing ? 1 : fLastSequence + 1;
    if (Sequence != expected) {
      ++SequenceErrors;
      // Less than half the ring ahead: packets lost; else this one came late
      // and the count goes on from the last in order.
      const int ahead = (Sequence - expected + kArtNetSequenceRing) % kArtNetSequenceRing;
      // For example, with 255 expected and 3 received, ahead is 3 (255, 1 and 2 were lost). With
      // 250 received, ahead is 250, which is at least 127, so the packet is late and the last
      // sequence is kept.
      if (ahead >= kArtNetSequenceRing / 2) return;
      PacketsLost += static_cast<uint64_t>(ahead);
    }
  }
  fHasSequence = true;
  fLastSequence = Sequence;
}

// Returns the first source in the order heard; sACN sources sharing one IP are told apart only by
// CID.
const TDataSource* TUniverseData::FindSource(uint32_t Ip) const {
  for (const TDataSource& source : Sources)
    if (source.Ip == Ip) return &source;
  return nullptr;
}

// ---------------------------------------------------------------------------
// TUniverseSources

TUniverseSources::TUniverseSources(TDataProtocol Protocol)
    : fProtocol(Protocol),
      fTimeoutSeconds(Protocol == TDataProtocol::Sacn ? kSacnSourceTimeoutSeconds : kArtNetSourceTimeoutSeconds) {}

// operator[] inserts an empty slot for a new number, which is then filled. Universes are
// heap-held, so returned pointers stay valid as the map grows.
TUniverseData& TUniverseSources::UniverseFor(uint16_t Number) {
  std::unique_ptr<TUniverseData>& slot = fUniverses[Number];
  if (!slot) {
    slot = std::make_unique<TUniverseData>();
    slot->Universe = Number;
  }
  return *slot;
}

const TUniverseData* TUniverseSources::Universe(uint16_t Number) const {
  const auto found = fUniverses.find(Number);
  return found == fUniverses.end() ? nullptr : found->second.get();
}

// The hash map has no order, hence the sort.
std::vector<uint16_t> TUniverseSources::UniverseNumbers() const {
  std::vector<uint16_t> numbers;
  numbers.reserve(fUniverses.size());
  for (const auto& [number, universe] : fUniverses) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

TDataSource* TUniverseSources::SacnSource(TUniverseData& Universe, const TCid& Cid) {
  for (TDataSource& source : Universe.Sources)
    if (source.Cid == Cid) return &source;
  return nullptr;
}

TDataSource* TUniverseSources::ArtNetSource(TUniverseData& Universe, uint32_t Ip) {
  for (TDataSource& source : Universe.Sources)
    if (source.Ip == Ip) return &source;
  return nullptr;
}

void TUniverseSources::RemoveSacnSource(TUniverseData& Universe, const TCid& Cid) {
  std::erase_if(Universe.Sources, [&](const TDataSource& Source) { return Source.Cid == Cid; });
}

const TUniverseData* TUniverseSources::TakeSacnData(const TE131Packet& Packet, uint32_t SourceIp, TDeviceTicks Now) {
  if (fProtocol != TDataProtocol::Sacn || Packet.Kind != TE131Kind::Data) return nullptr;
  if (Packet.StreamTerminated()) {
    // The source is gone at once; the packet's levels are not taken.
    const auto found = fUniverses.find(Packet.Universe);
    // An unknown universe or CID returns null and creates no universe.
    if (found == fUniverses.end() || !SacnSource(*found->second, Packet.Cid)) return nullptr;
    RemoveSacnSource(*found->second, Packet.Cid);
    // Changed is true so listeners hear of the lost source.
    Merge(*found->second, true);
    return found->second.get();
  }
  // Checked before UniverseFor creates the universe, so a first-heard universe reports a change.
  const bool known = fUniverses.count(Packet.Universe) != 0;
  TUniverseData& universe = UniverseFor(Packet.Universe);
  bool changed = !known;
  TDataSource* source = SacnSource(universe, Packet.Cid);
  if (!source) {
    universe.Sources.emplace_back();
    source = &universe.Sources.back();
    source->Cid = Packet.Cid;
    changed = true;
  }
  // A new source has no sequence yet, so its first packet is always taken. A rejected packet
  // neither counts nor refreshes LastHeard.
  if (!source->TakeSacnSequence(Packet.Sequence)) return nullptr;
  source->CountPacket(Now);
  source->Ip = SourceIp;
  const auto nameBytes = reinterpret_cast<const char*>(Packet.SourceName.data());
  const auto nameSize = static_cast<qsizetype>(Packet.SourceName.size());
  // Raw name bytes are compared so the name is decoded from UTF-8 only when it differs.
  if (source->fNameBytes.size() != nameSize || std::memcmp(source->fNameBytes.constData(), nameBytes, nameSize) != 0) {
    source->fNameBytes = QByteArray(nameBytes, nameSize);
    source->Name = QString::fromUtf8(source->fNameBytes);
    changed = true;
  }
  if (source->Priority != Packet.Priority || source->Preview != Packet.Preview()) {
    source->Priority = Packet.Priority;
    source->Preview = Packet.Preview();
    changed = true;
  }
  // Other start codes (per-channel priorities, text...) keep the source alive but carry no levels.
  if (Packet.StartCode == 0) {
    // For example, after a 512-slot packet, a 100-slot packet leaves levels 100..511 zeroed and
    // SlotCount at 100.
    const auto count = static_cast<uint16_t>(Packet.Slots.size());
    std::copy(Packet.Slots.begin(), Packet.Slots.end(), source->Levels.begin());
    if (count < source->SlotCount)
      std::fill(source->Levels.begin() + count, source->Levels.begin() + source->SlotCount, 0);
    source->SlotCount = count;
    // A source's first levels count as a change because only from now on does it take part in the
    // merge.
    changed = changed || !source->HasLevels;
    source->HasLevels = true;
  }
  universe.LastHeard = Now;
  Merge(universe, changed);
  return &universe;
}

const TUniverseData* TUniverseSources::TakeArtDmx(const TArtDmx& Packet, uint32_t SourceIp, TDeviceTicks Now) {
  if (fProtocol != TDataProtocol::ArtNet) return nullptr;
  // The callback updates the sequence counters and physical port before the packet is counted. The
  // Art-Net sequence check never rejects a packet.
  return TakeLevelsByIp(Packet.PortAddress, SourceIp, Packet.Levels, Now, [&](TDataSource& Source) {
    Source.TakeArtNetSequence(Packet.Sequence);
    Source.Physical = Packet.Physical;
  });
}

const TUniverseData* TUniverseSources::TakePoolLevels(uint16_t Universe, uint32_t SourceIp,
                                                      std::span<const uint8_t> Levels, TDeviceTicks Now) {
  if (fProtocol != TDataProtocol::Pool) return nullptr;
  // Pool datagrams carry no sequence, so nothing is done before counting.
  return TakeLevelsByIp(Universe, SourceIp, Levels, Now, [](TDataSource&) {});
}

const TUniverseData* TUniverseSources::TakeLevelsByIp(uint16_t Number, uint32_t SourceIp,
                                                      std::span<const uint8_t> Levels, TDeviceTicks Now,
                                                      const std::function<void(TDataSource&)>& Counted) {
  const bool known = fUniverses.count(Number) != 0;
  TUniverseData& universe = UniverseFor(Number);
  bool changed = !known;
  TDataSource* source = ArtNetSource(universe, SourceIp);
  if (!source) {
    universe.Sources.emplace_back();
    source = &universe.Sources.back();
    source->Ip = SourceIp;
    // A name learned earlier from NameArtNetNode is given to the new source at once.
    if (const auto name = fArtNetNames.find(SourceIp); name != fArtNetNames.end()) source->Name = name->second;
    changed = true;
  }
  Counted(*source);
  source->CountPacket(Now);
  // A span longer than kDmxChannels is cut to it, so the copy stays within Levels.
  const auto count = static_cast<uint16_t>(std::min<size_t>(Levels.size(), kDmxChannels));
  std::copy_n(Levels.begin(), count, source->Levels.begin());
  if (count < source->SlotCount)
    std::fill(source->Levels.begin() + count, source->Levels.begin() + source->SlotCount, 0);
  source->SlotCount = count;
  changed = changed || !source->HasLevels;
  source->HasLevels = true;
  universe.LastHeard = Now;
  Merge(universe, changed);
  return &universe;
}

void TUniverseSources::TakeSacnDiscovery(const TE131Packet& Packet, TDeviceTicks) {
  if (fProtocol != TDataProtocol::Sacn || Packet.Kind != TE131Kind::Discovery) return;
  // The first page from a CID creates its entry.
  std::vector<std::vector<uint16_t>>& pages = fAnnounced[Packet.Cid];
  // A list of another length starts over.
  if (pages.size() != size_t(Packet.LastPage) + 1) pages.assign(size_t(Packet.LastPage) + 1, {});
  std::vector<uint16_t>& page = pages[Packet.Page];
  // A page heard again replaces its earlier list.
  page.clear();
  for (size_t i = 0; i < Packet.UniverseCount(); ++i) page.push_back(Packet.ListedUniverse(i));
}

// Union of every page of every CID. For example, {3,1} and {3,7} give {1,3,7}.
std::vector<uint16_t> TUniverseSources::AnnouncedUniverses() const {
  std::vector<uint16_t> all;
  for (const auto& [cid, pages] : fAnnounced)
    for (const std::vector<uint16_t>& page : pages) all.insert(all.end(), page.begin(), page.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// Kept for sources heard later. Existing sources at Ip are renamed in every universe, and each
// rename is reported directly, without a merge, since levels do not change.
void TUniverseSources::NameArtNetNode(uint32_t Ip, const QString& Name) {
  fArtNetNames[Ip] = Name;
  for (auto& [number, universe] : fUniverses)
    for (TDataSource& source : universe->Sources)
      if (source.Ip == Ip && source.Name != Name) {
        source.Name = Name;
        if (OnUniverseChanged) OnUniverseChanged(*universe);
      }
}

void TUniverseSources::Expire(TDeviceTicks Now) {
  for (auto& [number, universe] : fUniverses) {
    const size_t removed = std::erase_if(universe->Sources, [&](const TDataSource& Source) {
      // Strictly longer than the time-out. A universe left with no sources stays listed with
      // NoData.
      return SecondsBetween(Source.LastHeard, Now) > fTimeoutSeconds;
    });
    if (removed > 0) Merge(*universe, true);
  }
}

void TUniverseSources::Merge(TUniverseData& Universe, bool Changed) {
  const TUniverseStatus oldStatus = Universe.Status;
  const uint8_t oldPriority = Universe.Priority;
  // Preview data is shown in the list only.
  const auto merges = [](const TDataSource& Source) { return Source.HasLevels && !Source.Preview; };
  // Starting at -1 means that with no merging source no priority matches, and winners stays 0.
  int top = -1;
  for (const TDataSource& source : Universe.Sources)
    if (merges(source)) top = std::max<int>(top, source.Priority);
  int winners = 0;
  for (const TDataSource& source : Universe.Sources) {
    if (!merges(source) || source.Priority != top) continue;
    // The first winner's levels are copied; later ones are merged per channel by maximum. For
    // example, at priority 100, 40 and 70 give 70, and a source at 90 is ignored.
    if (++winners == 1) {
      Universe.Levels = source.Levels;
    } else {
      for (int i = 0; i < kDmxChannels; ++i) Universe.Levels[i] = std::max(Universe.Levels[i], source.Levels[i]);
    }
  }
  // Without sources the last levels stay, as a receiver holds its last look.
  Universe.Status = winners == 0   ? TUniverseStatus::NoData
                    : winners == 1 ? TUniverseStatus::Live
                                   : TUniverseStatus::TwoSources;
  Universe.Priority = winners == 0 ? 0 : static_cast<uint8_t>(top);
  // Level changes alone are not reported; only Changed, status or priority changes are.
  if ((Changed || Universe.Status != oldStatus || Universe.Priority != oldPriority) && OnUniverseChanged)
    OnUniverseChanged(Universe);
}

}  // namespace vela
