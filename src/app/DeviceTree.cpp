#include "app/DeviceTree.h"

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "dmx/Connection.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void DeviceTreeSubs(TVelaObject* Obj, std::vector<TVelaObject*>& Shown) {
  if (!Obj) return;
  for (int i = 0; i < Obj->Subcount(); ++i) Shown.push_back(Obj->Sub(i));
  if (Obj->InheritsFrom(TTyxBoxes::StaticClass())) {
    // The pool the manager started: where DMX heard on the network arrives.
    if (TVelaPoolProtocol* pool = static_cast<TTyxBoxes*>(Obj)->PoolProtocol()) Shown.push_back(pool);
  }
  if (Obj->InheritsFrom(TConnection::StaticClass())) {
    auto* device = static_cast<TConnection*>(Obj);
    for (TDmxArea* area : {device->InBlocks(), device->OutBlocks()})
      if (area && area->Numblocks() > 0) Shown.push_back(area);
  } else if (Obj->InheritsFrom(TDmxBlock::StaticClass())) {
    // Where an input block takes its levels from; blocks dropped here are added.
    if (TAcnDevs* sources = static_cast<TDmxBlock*>(Obj)->ACNDevs()) Shown.push_back(sources);
  }
}

void ShowDeviceTree(TVelaBrowser* Browser) {
  if (Browser) Browser->Model()->OnGetSubs = DeviceTreeSubs;
}

}  // namespace vela
