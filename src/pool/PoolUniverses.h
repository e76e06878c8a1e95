#pragma once
// The DMX pool's out blocks for the universes heard on the network: a
// universe that no enabled out block takes yet gets the first disabled out
// block, addressed to its net group and universe and enabled, so that its
// levels are kept from then on. The DMX monitor lets the pool learn the
// universes this way while it is open.
#include <cstdint>
#include <functional>

namespace vela {

class TDmxBlock;
class TVelaPoolProtocol;

// The enabled out block of the pool that takes (NetGroup, Universe); when
// there is none, the first disabled block that lets itself be addressed to
// it and enabled (Learned is then set). Null when every block is taken by
// another universe.
TDmxBlock* BlockForHeardUniverse(TVelaPoolProtocol& Pool, uint8_t NetGroup, uint8_t Universe, bool* Learned = nullptr);
// From now on every universe the pool hears gets its out block; OnLearned
// is told of each block newly addressed.
void LearnHeardUniverses(TVelaPoolProtocol& Pool, std::function<void(TDmxBlock* Block)> OnLearned = {});
void StopLearningUniverses(TVelaPoolProtocol& Pool);

}  // namespace vela
