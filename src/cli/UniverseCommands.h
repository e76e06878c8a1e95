#pragma once
// velactl universes and velactl levels: what the network carries on the
// universes the boxes use, from the DMX pool and the Art-Net and sACN
// receivers of the session (they only listen).
namespace vela::cli {

class TCliSession;

// Listens for --seconds and prints every universe a box port uses, heard or
// named with --universe (the addresses were read with the options).
int RunUniverses(TCliSession& S);
// Waits up to --seconds for the universe and prints its merged levels; exit 3
// when nothing arrived.
int RunLevels(TCliSession& S);

}  // namespace vela::cli
