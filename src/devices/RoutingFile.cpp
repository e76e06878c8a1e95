/*
 * Captures the DMX routing of the pool protocol and the boxes as a flat list of blocks with their
 * sources. It writes and reads that list as a versioned binary file and applies it back to the
 * live objects. Each block or source is addressed by a TRoutingPath instead of a pointer: an owner
 * text ("pool", "box " plus MAC, or "wan " plus IP), an area (in or out) and a block index.
 * CollectRouting builds paths through OwnerOf and PathOf, and FindRoutingBlock resolves them
 * through FindOwner. ApplyRouting returns whatever could not be resolved, and MergeRouting folds
 * such leftovers into another list without duplicating paths or sources.
 */
#include "devices/RoutingFile.h"

#include <QBuffer>
#include <algorithm>

#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "framework/sstreams.h"
#include "platform/Assertion.h"
#include "platform/Ipv4.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

constexpr uint32_t kEndMark = 0x444E4552;  // "REND"
// Far beyond any real routing; a count above them is a broken file, not a
// reason to allocate.
constexpr int32_t kMaxBlocks = 100'000;
constexpr int32_t kMaxSources = 1'000;

// Returns an empty text for null and for any object that is neither the pool protocol nor a box.
// Callers treat an empty text as a block that cannot be addressed.
QString OwnerOf(TVelaObject* Connection, TTyxBoxes& Boxes) {
  if (!Connection) return QString();
  if (Connection == Boxes.PoolProtocol()) return QStringLiteral("pool");
  if (!Connection->InheritsFrom(TCustomTyxBox::StaticClass())) return QString();
  auto* box = static_cast<TCustomTyxBox*>(Connection);
  // A box entered by hand is known by its address until it is heard.
  if (box->WanBox()) return QStringLiteral("wan ") + box->IpStr();
  return QStringLiteral("box ") + box->MacText();
}

// Does the reverse of OwnerOf. "box " and "wan " are both four characters long, so mid(4) gives
// the key. A wan address is matched only against wan boxes, and a MAC only against the other
// boxes. An unknown prefix gives null.
TConnection* FindOwner(TTyxBoxes& Boxes, const QString& Owner) {
  if (Owner == QLatin1String("pool")) return Boxes.PoolProtocol();
  const bool wan = Owner.startsWith(QLatin1String("wan "));
  if (!wan && !Owner.startsWith(QLatin1String("box "))) return nullptr;
  const QString key = Owner.mid(4);
  for (int i = 0; i < Boxes.BoxCount(); ++i) {
    TCustomTyxBox* box = Boxes.BoxAt(i);
    if (!box || box->WanBox() != wan) continue;
    if (wan ? box->IpStr() == key : box->MacText() == key) return box;
  }
  return nullptr;
}

// The path of a block of a connection's areas; none for a block elsewhere.
std::optional<TRoutingPath> PathOf(TDmxBlock* Block, TTyxBoxes& Boxes) {
  // Gives no path for a block without an area, for an area whose owner is not a TConnection or
  // cannot be addressed, and for an area that is neither the owner's in area nor its out area.
  TDmxArea* area = Block ? Block->Area() : nullptr;
  TVelaObject* owner = area ? area->SOwner() : nullptr;
  if (!owner || !owner->InheritsFrom(TConnection::StaticClass())) return std::nullopt;
  auto* connection = static_cast<TConnection*>(owner);
  TRoutingPath path;
  path.Owner = OwnerOf(connection, Boxes);
  if (path.Owner.isEmpty()) return std::nullopt;
  if (area == connection->InBlocks())
    path.Area = RA_In;
  else if (area == connection->OutBlocks())
    path.Area = RA_Out;
  else
    return std::nullopt;
  // Finds the index by a linear search. A block at index 2 gets Block 2, which Text shows as
  // "block 3".
  for (int i = 0; i < area->Numblocks(); ++i)
    if (area->Block(i) == Block) {
      path.Block = static_cast<uint16_t>(i);
      return path;
    }
  return std::nullopt;
}

// Drops sources that have a null reference or whose block has no path, so the entry holds only
// sources that can be addressed.
TRoutingBlock BlockEntry(TDmxBlock& Block, const TRoutingPath& Path, TTyxBoxes& Boxes) {
  TRoutingBlock entry{Path, Block.Enabled(), Block.NetGroup(), Block.NetUniverse(), {}};
  if (TAcnDevs* sources = Block.ACNDevs()) {
    for (int i = 0; i < sources->Count(); ++i) {
      TDeviceRef* ref = sources->Ref(i);
      const std::optional<TRoutingPath> from = ref ? PathOf(ref->SourceBlock(), Boxes) : std::nullopt;
      if (!from) continue;
      entry.Sources.push_back({*from, ref->DMX(), ref->Start(), ref->Size(), ref->Priority(), ref->TimeOut()});
    }
  }
  return entry;
}

void AddArea(TRouting& Out, TConnection* Connection, TDmxArea* Area, uint8_t Which, bool OnlyRouted, TTyxBoxes& Boxes) {
  if (!Area) return;
  const QString owner = OwnerOf(Connection, Boxes);
  for (int i = 0; i < Area->Numblocks(); ++i) {
    TDmxBlock* block = Area->Block(i);
    if (!block) continue;
    TRoutingBlock entry = BlockEntry(*block, {owner, Which, static_cast<uint16_t>(i)}, Boxes);
    // With OnlyRouted, a disabled block without sources is left out. The boxes' in areas use this
    // option, while the pool keeps all of its blocks.
    if (OnlyRouted && !entry.Enabled && entry.Sources.empty()) continue;
    Out.push_back(std::move(entry));
  }
}

// Writes the owner, then the area byte, then the block word. ReadPath reads them back in the same
// order.
void WritePath(TSWriter& W, const TRoutingPath& P) {
  W.WriteString(P.Owner);
  W.WriteByte(P.Area);
  W.WriteWord(P.Block);
}

TRoutingPath ReadPath(TSReader& R) {
  TRoutingPath p;
  p.Owner = R.ReadString();
  p.Area = R.ReadByte();
  // An area byte above RA_Out is rejected as a damaged stream.
  if (p.Area > RA_Out) throw EStreamReadError("unknown area");
  p.Block = R.ReadWord();
  return p;
}

int32_t ReadCount(TSReader& R, int32_t Max) {
  // A negative or oversized count throws, and ReadRouting reports that as "truncated or damaged".
  const int32_t n = R.ReadInteger();
  if (n < 0 || n > Max) throw EStreamReadError("a count beyond reason");
  return n;
}

// Adds the source to Block when it is not there yet.
void LinkSource(TDmxBlock& Block, TDmxBlock& From, const TRoutingSource& Source) {
  // An existing reference is reused, so applying the same source twice updates it instead of
  // adding a second one. If AddDevRef gives null, the source is skipped.
  TDeviceRef* ref = Block.GetDevRef(&From);
  if (!ref) ref = Block.AddDevRef(&From);
  if (!ref) return;
  ref->SetDMX(Source.Patch);
  ref->SetStart(Source.Start);
  ref->SetSize(Source.Size);
  ref->SetPriority(Source.Priority);
  ref->SetTimeOut(Source.TimeOut);
}

}  // namespace

// Shows the block one-based, so {"pool", RA_Out, 0} reads "pool out block 1".
QString TRoutingPath::Text() const {
  return QStringLiteral("%1 %2 block %3")
      .arg(Owner, Area == RA_In ? QStringLiteral("in") : QStringLiteral("out"))
      .arg(Block + 1);
}

// Writes, in order: the file mark, the file version word, the stream version byte and the block
// count. Each block then follows with its path, enabled flag, net group, net universe and source
// count. Each source follows with its path and a streamed TDeviceRef. The file closes with the end
// mark.
QByteArray WriteRouting(const TRouting& Routing) {
  QByteArray bytes;
  {
    auto* out = new QBuffer(&bytes);
    out->open(QIODevice::WriteOnly);
    TSWriter w(out, 4096, W_ToFile, EV_6);
    w.Write(kRoutingFileMark, sizeof kRoutingFileMark);
    w.WriteWord(kRoutingFileVersion);
    w.WriteByte(EV_6);
    w.WriteInteger(static_cast<int32_t>(Routing.size()));
    for (const TRoutingBlock& b : Routing) {
      WritePath(w, b.Path);
      w.WriteBool(b.Enabled);
      w.WriteWord(b.NetGroup);
      w.WriteWord(b.NetUniverse);
      w.WriteInteger(static_cast<int32_t>(b.Sources.size()));
      for (const TRoutingSource& s : b.Sources) {
        WritePath(w, s.Path);
        // The reference under its registered type, as the tree streams it.
        TSOwned<TDeviceRef> ref(SNew<TDeviceRef>());
        ref->SetDMX(s.Patch);
        ref->SetStart(s.Start);
        ref->SetSize(s.Size);
        ref->SetPriority(s.Priority);
        ref->SetTimeOut(s.TimeOut);
        ref->SetRefObjType(static_cast<uint16_t>(kDmxBlockType));
        w.Put(ref.get());
      }
    }
    w.WriteDWord(kEndMark);
  }
  return bytes;
}

// On every failure it returns nullopt and stores the reason in Error when Error is given, so a
// partly read routing is never returned. Stream errors thrown by TSReader or by the checks in this
// file become "truncated or damaged", and assertion failures become "damaged".
std::optional<TRouting> ReadRouting(const QByteArray& Bytes, QString* Error) {
  auto fail = [&](const QString& Why) -> std::optional<TRouting> {
    if (Error) *Error = Why;
    return std::nullopt;
  };
  auto* in = new QBuffer;
  in->setData(Bytes);
  in->open(QIODevice::ReadOnly);
  TSReader r(in, 4096, R_FromFile, EV_6);
  TRouting routing;
  try {
    char mark[sizeof kRoutingFileMark];
    r.Read(mark, sizeof mark);
    if (!std::equal(std::begin(mark), std::end(mark), std::begin(kRoutingFileMark)))
      return fail(QStringLiteral("not a routing file"));
    const uint16_t version = r.ReadWord();
    // A newer file gets its own message. Any other version that differs from kRoutingFileVersion
    // is reported as unknown, because only the current version is read.
    if (version > kRoutingFileVersion)
      return fail(QStringLiteral("written by a newer version of the program (file version %1, this program reads %2)")
                      .arg(version)
                      .arg(kRoutingFileVersion));
    if (version != kRoutingFileVersion) return fail(QStringLiteral("unknown file version %1").arg(version));
    // The stream version must be EV_6, the same version the writer uses.
    if (const uint8_t stream = r.ReadByte(); stream != EV_6)
      return fail(QStringLiteral("unknown stream version %1").arg(stream));
    const int32_t blocks = ReadCount(r, kMaxBlocks);
    for (int32_t b = 0; b < blocks; ++b) {
      TRoutingBlock entry;
      entry.Path = ReadPath(r);
      entry.Enabled = r.ReadBool();
      entry.NetGroup = r.ReadWord();
      entry.NetUniverse = r.ReadWord();
      const int32_t sources = ReadCount(r, kMaxSources);
      for (int32_t s = 0; s < sources; ++s) {
        TRoutingSource source;
        source.Path = ReadPath(r);
        // The owned pointer frees the object that was read once its fields have been copied. An
        // object of any class other than TDeviceRef fails the read.
        TSOwned<TSobject> obj(r.Get());
        if (!obj || !obj->InheritsFrom(TDeviceRef::StaticClass()))
          return fail(QStringLiteral("a source without its reference"));
        auto* ref = static_cast<TDeviceRef*>(obj.get());
        source.Patch = ref->DMX();
        source.Start = ref->Start();
        source.Size = ref->Size();
        source.Priority = ref->Priority();
        source.TimeOut = ref->TimeOut();
        entry.Sources.push_back(source);
      }
      routing.push_back(std::move(entry));
    }
    // Bytes left after the end mark count as damage, so a valid file ends exactly at the mark.
    if (r.ReadDWord() != kEndMark || r.BytesLeft() != 0) return fail(QStringLiteral("damaged at the end"));
  } catch (const EStreamReadError&) {
    return fail(QStringLiteral("truncated or damaged"));
  } catch (const EVelaAssertion&) {
    return fail(QStringLiteral("damaged"));
  }
  return routing;
}

// Collects the pool's in and out areas in full, then only the routed blocks of each box's in area.
// The boxes' out areas are not collected.
TRouting CollectRouting(TTyxBoxes& Boxes) {
  TRouting routing;
  if (TVelaPoolProtocol* pool = Boxes.PoolProtocol()) {
    AddArea(routing, pool, pool->InBlocks(), RA_In, false, Boxes);
    AddArea(routing, pool, pool->OutBlocks(), RA_Out, false, Boxes);
  }
  for (int i = 0; i < Boxes.BoxCount(); ++i)
    if (TCustomTyxBox* box = Boxes.BoxAt(i)) AddArea(routing, box, box->InBlocks(), RA_In, true, Boxes);
  return routing;
}

TDmxBlock* FindRoutingBlock(TTyxBoxes& Boxes, const TRoutingPath& Path) {
  TConnection* owner = FindOwner(Boxes, Path.Owner);
  if (!owner) return nullptr;
  TDmxArea* area = Path.Area == RA_In ? owner->InBlocks() : owner->OutBlocks();
  return area ? area->Block(Path.Block) : nullptr;
}

// Calls each setter only when its value differs. An entry whose block is missing is kept whole in
// the result. An entry whose block exists keeps only its unresolved sources: with three sources
// and one unresolved, the result holds that entry with one source.
TRouting ApplyRouting(TTyxBoxes& Boxes, const TRouting& Routing) {
  TRouting left;
  for (const TRoutingBlock& entry : Routing) {
    TDmxBlock* block = FindRoutingBlock(Boxes, entry.Path);
    if (!block) {
      left.push_back(entry);
      continue;
    }
    if (block->NetGroup() != entry.NetGroup) block->SetNetGroup(entry.NetGroup);
    if (block->NetUniverse() != entry.NetUniverse) block->SetNetUniverse(entry.NetUniverse);
    if (block->Enabled() != entry.Enabled) block->SetEnabled(entry.Enabled);
    // The waiting entry carries the block's settings, so applying it later sets them again along
    // with the sources.
    TRoutingBlock waiting{entry.Path, entry.Enabled, entry.NetGroup, entry.NetUniverse, {}};
    for (const TRoutingSource& source : entry.Sources) {
      if (TDmxBlock* from = FindRoutingBlock(Boxes, source.Path))
        LinkSource(*block, *from, source);
      else
        waiting.Sources.push_back(source);
    }
    if (!waiting.Sources.empty()) left.push_back(std::move(waiting));
  }
  return left;
}

// A path not yet in Routing is appended whole. For a path already there, only sources with new
// paths are added: a known source keeps its old values, and the block's settings in Routing stay
// unchanged.
void MergeRouting(TRouting& Routing, const TRouting& Pending) {
  for (const TRoutingBlock& entry : Pending) {
    const auto same =
        std::find_if(Routing.begin(), Routing.end(), [&](const TRoutingBlock& b) { return b.Path == entry.Path; });
    if (same == Routing.end()) {
      Routing.push_back(entry);
      continue;
    }
    for (const TRoutingSource& source : entry.Sources) {
      const bool known = std::any_of(same->Sources.begin(), same->Sources.end(),
                                     [&](const TRoutingSource& s) { return s.Path == source.Path; });
      if (!known) same->Sources.push_back(source);
    }
  }
}

}  // namespace vela
