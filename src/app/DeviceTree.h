#pragma once
// What the Object Explorer shows below a device object besides its subs, so
// that an operator reaches the DMX blocks there: the box manager's DMX pool
// protocol after the boxes, a connection's DMX areas (in area, then out
// area) after its subs, and an input block's sources.
#include <vector>

namespace vela {

class TVelaBrowser;
class TVelaObject;

// The objects shown below Obj, in order.
void DeviceTreeSubs(TVelaObject* Obj, std::vector<TVelaObject*>& Shown);

// Makes Browser show the device tree; takes effect when its root is set next.
void ShowDeviceTree(TVelaBrowser* Browser);

}  // namespace vela
