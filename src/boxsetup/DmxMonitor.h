#pragma once
// The DMX monitor: an output map over the DMX pool's out area, the live
// levels of every pool universe heard on the network. While it is open the
// pool gives each universe it hears an out block of its own (up to sixteen);
// the packed layout, which it starts with, shows the channels of those
// universes one after the other, and "No Input" stands in the window until
// the first one is heard. The status line names the block, net group,
// universe and channel under the pointer.
namespace vela {

class TOutputform;
class TVelaPoolProtocol;

// A new monitor window over Pool (shown by the caller); null without a pool.
TOutputform* MakeDmxMonitor(TVelaPoolProtocol* Pool);

}  // namespace vela
