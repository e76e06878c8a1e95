#pragma once
// What the Ethernet protocol tests share: protocol objects on the loopback
// interface, each on a free port, with the device clock in the test's hand;
// and the unicast targets of a wrapper.
#include <gtest/gtest.h>

#include "common/DeviceTestSupport.h"
#include "common/EtherTestSenders.h"
#include "common/LoopbackNet.h"
#include "ethernet/DmxEther.h"
#include "ethernet/EtherReceiver.h"

namespace vela::testing {

class EtherLoopbackTest : public ::testing::Test {
 protected:
  TEtherReceiveOptions Options() {
    TEtherReceiveOptions options;
    options.Interface = Loopback();
    options.Port = FreeUdpPort();
    return options;
  }
  TFakeClock fClock;
};

// A target of Wrapper copying its block Block to Ip (first octet in the top byte).
inline TDmxTarget* AddTarget(TEtherOutputProtocol* Wrapper, bool Enabled, int Block, uint32_t Ip) {
  auto* target = SNew<TDmxTarget>();
  target->SetEnabled(Enabled);
  target->SetSourceBlock(static_cast<uint8_t>(Block));
  target->SetIp(Ip);
  Wrapper->SInsert(target);
  return target;
}

}  // namespace vela::testing
