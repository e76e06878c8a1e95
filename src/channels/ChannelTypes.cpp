/*
 * Registers each channel class with its object-stream tag, so that a streamed object of any of
 * these five types can be made again from its tag.
 */
#include "channels/ChannelTypes.h"

#include "channels/ChanColl.h"
#include "channels/DevLayout.h"
#include "framework/sobjects.h"

namespace vela {

void RegisterChannelTypes() {
  RegisterObjType(kChanCollType, TChanColl::StaticClass());
  RegisterObjType(kActiveCollType, TActiveColl::StaticClass());
  RegisterObjType(kVChannelType, TVChannel::StaticClass());
  RegisterObjType(kVGraphicType, TVGraphic::StaticClass());
  RegisterObjType(kVChannelcollType, TVChannelcoll::StaticClass());
}

}  // namespace vela
