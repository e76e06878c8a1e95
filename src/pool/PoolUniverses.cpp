#include "pool/PoolUniverses.h"

#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/ObjRef.h"
#include "pool/VelaProtocol.h"

namespace vela {

TDmxBlock* BlockForHeardUniverse(TVelaPoolProtocol& Pool, uint8_t NetGroup, uint8_t Universe, bool* Learned) {
  if (Learned) *Learned = false;
  TDmxArea* area = Pool.OutBlocks();
  if (!area) return nullptr;
  for (int i = 0; i < area->Numblocks(); ++i)
    if (TDmxBlock* block = area->Block(i);
        block && block->Enabled() && block->NetGroup() == NetGroup && block->NetUniverse() == Universe)
      return block;
  // A switched-off block already addressed to the universe is asked first, so
  // that switching it on later never puts two blocks on one universe; then
  // the first free one.
  const auto addressed = [&](const TDmxBlock* Block) {
    return Block->NetGroup() == NetGroup && Block->NetUniverse() == Universe;
  };
  for (const bool wantAddressed : {true, false}) {
    for (int i = 0; i < area->Numblocks(); ++i) {
      TDmxBlock* block = area->Block(i);
      if (!block || block->Enabled() || addressed(block) != wantAddressed) continue;
      const uint16_t oldGroup = block->NetGroup();
      const uint16_t oldUniverse = block->NetUniverse();
      block->SetNetGroup(NetGroup);
      block->SetNetUniverse(Universe);
      block->SetEnabled(true);
      if (block->Enabled() && addressed(block)) {
        if (Learned) *Learned = true;
        return block;
      }
      // Refused: the block stays as it was, the next one is asked.
      block->SetEnabled(false);
      block->SetNetGroup(oldGroup);
      block->SetNetUniverse(oldUniverse);
    }
  }
  return nullptr;
}

void LearnHeardUniverses(TVelaPoolProtocol& Pool, std::function<void(TDmxBlock*)> OnLearned) {
  TObjRef<TVelaPoolProtocol> pool(&Pool);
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
