/*
 * Links the universes that the pool protocol hears to its out blocks. LearnHeardUniverses installs
 * a handler on Pool.OnUniverseHeard that passes each heard universe to BlockForHeardUniverse.
 * StopLearningUniverses clears that handler again.
 */
#include "pool/PoolUniverses.h"

#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/ObjRef.h"
#include "pool/VelaProtocol.h"

namespace vela {

TDmxBlock* BlockForHeardUniverse(TVelaPoolProtocol& Pool, uint8_t NetGroup, uint8_t Universe, bool* Learned) {
  // Learned is cleared first, so it reads false when the pool has no out area.
  if (Learned) *Learned = false;
  TDmxArea* area = Pool.OutBlocks();
  return area ? area->BlockForAddress(NetGroup, Universe, false, Learned) : nullptr;
}

void LearnHeardUniverses(TVelaPoolProtocol& Pool, std::function<void(TDmxBlock*)> OnLearned) {
  TObjRef<TVelaPoolProtocol> pool(&Pool);
  // The handler holds pool as a TObjRef and does nothing once Get yields null. Installing it
  // replaces any handler set before.
  Pool.OnUniverseHeard = [pool, OnLearned = std::move(OnLearned)](uint8_t NetGroup, uint8_t Universe) {
    TVelaPoolProtocol* p = pool.Get();
    if (!p) return;
    bool learned = false;
    TDmxBlock* block = BlockForHeardUniverse(*p, NetGroup, Universe, &learned);
    if (learned && OnLearned) OnLearned(block);
  };
}

void StopLearningUniverses(TVelaPoolProtocol& Pool) { Pool.OnUniverseHeard = nullptr; }

}  // namespace vela
