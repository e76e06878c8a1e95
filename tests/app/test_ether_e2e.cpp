// The Art-Net and Streaming ACN receivers of the main window: made at start
// in an "Ethernet Output/Input" container that the Object Explorer shows,
// listening on the boxes' interface for the universes the boxes' ports use.
#include <gtest/gtest.h>

#include "SimulatedNetwork.h"
#include "app/EtherFeature.h"
#include "app/ExplorerRoot.h"
#include "ethernet/DmxEther.h"
#include "ethernet/EtherReceiver.h"

namespace vela::testing {
namespace {

using EtherReceivers = SimulatedNetwork;

TEST_F(EtherReceivers, StartWithTheWindowShownInTheExplorerAndListenForThePortsUniverses) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  TEtherFeature* ether = Window().Feature<TEtherFeature>();
  ASSERT_NE(ether, nullptr);
  TDmxEtherOutputs* container = ether->Container();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->NodeText(), QStringLiteral("Ethernet Output/Input"));
  QStringList wrappers;
  for (int i = 0; i < container->WrapperCount(); ++i) wrappers << container->Wrapper(i)->NodeText();
  EXPECT_EQ(wrappers, (QStringList{"ART-NET", "Streaming ACN"}));
  EXPECT_GE(Window().ExplorerRoot()->Subobjects()->IndexOf(container), 0);
  ASSERT_NE(ether->ArtNet(), nullptr);
  ASSERT_NE(ether->Sacn(), nullptr);
  EXPECT_TRUE(ether->ArtNet()->NetStarted()) << ether->ArtNet()->NetErrorText().toStdString();
  EXPECT_TRUE(ether->Sacn()->NetStarted()) << ether->Sacn()->NetErrorText().toStdString();

  // A port set to sACN universe 58 (stored 57) and one to Art-Net 0:1:3: both listened for.
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57));
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_Out, tyxp_ArtNet, 1, 3));
  EXPECT_TRUE(WaitUntil([&] { return ether->Sacn()->WatchedUniverses().count(58) == 1; }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return ether->ArtNet()->WatchedUniverses().count(0x13) == 1; }, 3000));
  const TUniverseView view = ether->Overview().View(*ParseUniverseAddress(QStringLiteral("sacn:58")));
  ASSERT_EQ(view.Ports.size(), 1u);
  EXPECT_EQ(view.Ports[0].Port, 1);
  EXPECT_EQ(view.Status, QStringLiteral("no data"));
}

}  // namespace
}  // namespace vela::testing
