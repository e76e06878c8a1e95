#pragma once
// Object types of the channel classes: their tags in object streams.
#include <cstdint>

namespace vela {

constexpr uint32_t kChanCollType = 901;
constexpr uint32_t kActiveCollType = 902;
constexpr uint32_t kVChannelType = 903;
constexpr uint32_t kVGraphicType = 904;
constexpr uint32_t kVChannelcollType = 905;

// Registers the streamable classes of this library; idempotent.
void RegisterChannelTypes();

}  // namespace vela
