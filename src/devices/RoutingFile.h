#pragma once
// The DMX routing as one file: which blocks of the DMX pool and of the boxes
// are enabled on which group and universe, and which blocks feed which
// (the sources dropped on a WAN box's block). Blocks are named by a path
// that outlives the run: the owner ("pool", "box 02:56:4C:80:00:02" for a
// box that reports, "wan 127.0.0.11" for a box entered by hand), the area
// and the block's index.
//
// The file is an object stream of this program (version EV_6): an eight-byte
// mark, the file's own version, the stream version, then the blocks, each
// source carrying its reference object (patch, range, priority, time-out)
// under its registered type, and an end mark. Anything else is refused as
// a whole: a file is read completely or not at all.
//
// Model code: it reads and sets blocks of the box manager's tree, no files.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "dmx/DMX.h"

namespace vela {

class TDmxBlock;
class TTyxBoxes;
class TVelaObject;

// What this program writes and reads; a higher one is a newer program's.
constexpr uint16_t kRoutingFileVersion = 1;
inline constexpr char kRoutingFileMark[8] = {'V', 'E', 'L', 'A', 'R', 'O', 'U', 'T'};

enum TRoutingArea : uint8_t { RA_In = 0, RA_Out = 1 };

struct TRoutingPath {
  QString Owner;  // "pool", "box <MAC>", "wan <IP>"
  uint8_t Area = RA_In;
  uint16_t Block = 0;  // from 0
  bool operator==(const TRoutingPath&) const = default;
  // "wan 127.0.0.11 in block 1" (blocks counted from one).
  QString Text() const;
};

struct TRoutingSource {
  TRoutingPath Path;
  uint16_t Patch = 1;  // first channel in the receiving block, from 1
  uint16_t Start = 1;
  uint16_t Size = kDmxChannels;
  uint16_t Priority = 0;
  double TimeOut = 0;
  bool operator==(const TRoutingSource&) const = default;
};

struct TRoutingBlock {
  TRoutingPath Path;
  bool Enabled = false;
  uint16_t NetGroup = 0;
  uint16_t NetUniverse = 0;
  std::vector<TRoutingSource> Sources;
  bool operator==(const TRoutingBlock&) const = default;
};

using TRouting = std::vector<TRoutingBlock>;

// ---- the file's bytes
QByteArray WriteRouting(const TRouting& Routing);
// The routing of Bytes, or none with the reason in Error (truncated, not a
// routing file, a newer version, a broken object...).
std::optional<TRouting> ReadRouting(const QByteArray& Bytes, QString* Error = nullptr);

// ---- the tree
// The routing the manager holds now: every block of the pool's areas, and
// the in blocks of the boxes that are enabled or have sources.
TRouting CollectRouting(TTyxBoxes& Boxes);
// The block a path names, or null while its owner is not there.
TDmxBlock* FindRoutingBlock(TTyxBoxes& Boxes, const TRoutingPath& Path);

// Sets what it can of Routing into the manager's blocks and returns what is
// left: blocks whose owner is not there yet, and sources whose block is not
// there yet (in an entry of their target whose settings are then already set).
TRouting ApplyRouting(TTyxBoxes& Boxes, const TRouting& Routing);
// Adds the entries of Pending missing from Routing: whole blocks, or the
// sources of a block that Routing holds without them.
void MergeRouting(TRouting& Routing, const TRouting& Pending);

}  // namespace vela
