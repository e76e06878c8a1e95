#include "channels/ChannelTypes.h"

#include "channels/ChanColl.h"
#include "framework/sobjects.h"

namespace vela {

void RegisterChannelTypes() {
  RegisterObjType(kChanCollType, TChanColl::StaticClass());
  RegisterObjType(kActiveCollType, TActiveColl::StaticClass());
}

}  // namespace vela
