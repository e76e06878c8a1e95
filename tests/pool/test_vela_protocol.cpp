// The DMX pool protocol on real sockets of the loopback interface: what it
// sends by multicast and unicast, what it takes from the groups, the output
// switch and its setting, and the box manager's pool.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "common/DeviceTestSupport.h"
#include "dmx/DeviceSettings.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "platform/Storage.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"

namespace vela {
namespace {

using testing::FreeUdpPort;
using testing::TFreeAtEnd;
using testing::WaitUntil;

constexpr uint32_t kLoopback = 0x7F000001;

// The interface every pool socket of these tests uses, found by its address and put into the pool
// options in SetUp.
QNetworkInterface Loopback() { return *FindNetInterface(QStringLiteral("127.0.0.1")); }

// A member of one pool group on the loopback interface, as another host would be.
class TGroupMember {
 public:
  // Binds every IPv4 address on the pool port with shared reuse, so it can sit beside the pool's
  // own sockets on the same port, then joins the group of NetGroup on the loopback interface only;
  // Joined reports just the outcome of the join.
  TGroupMember(int NetGroup, uint16_t Port) {
    fSocket.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    fJoined = fSocket.joinMulticastGroup(QHostAddress(PoolGroupAddress(NetGroup)), Loopback());
  }
  bool Joined() const { return fJoined; }
  // The next datagram within Ms, or an empty one.
  QByteArray Next(int Ms = 2000) {
    // A timeout gives an empty QByteArray, which the tests compare with QByteArray() to show that
    // nothing arrived within Ms.
    if (!WaitUntil([&] { return fSocket.hasPendingDatagrams(); }, Ms)) return {};
    return fSocket.receiveDatagram().data();
  }
  QUdpSocket& Socket() { return fSocket; }

 private:
  QUdpSocket fSocket;
  bool fJoined = false;
};

// A socket at a box's own address.
class TBoxSocket {
 public:
  // Shared, as the tool's pool sockets take the same port on this host.
  TBoxSocket(uint32_t Ip, uint16_t Port) {
    fBound = fSocket.bind(QHostAddress(Ip), Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
  }
  bool Bound() const { return fBound; }
  QByteArray Next(int Ms = 2000) {
    if (!WaitUntil([&] { return fSocket.hasPendingDatagrams(); }, Ms)) return {};
    return fSocket.receiveDatagram().data();
  }
  // Always waits the whole Ms and only then looks at the queue, so it is true only if nothing came
  // in during that time.
  bool Silent(int Ms) {
    QTest::qWait(Ms);
    return !fSocket.hasPendingDatagrams();
  }

 private:
  QUdpSocket fSocket;
  bool fBound = false;
};

uint16_t TypeOf(const QByteArray& Datagram) {
  // Reads the packet type as a little-endian 16-bit value from the first two bytes, so the bytes
  // 0x0A 0x00 give 10; a datagram shorter than two bytes gives 0.
  return Datagram.size() < 2 ? 0 : static_cast<uint16_t>(uint8_t(Datagram[0]) | (uint8_t(Datagram[1]) << 8));
}

TDmxOneBlock Ramp(int From) {
  TDmxOneBlock levels{};
  // Channel i gets From + i cut to 8 bits, so Ramp(3) runs 3, 4, ..., 255, 0, 1, ...; neighbouring
  // channels always differ, so a shifted or misplaced copy fails the comparison.
  for (int i = 0; i < kDmxChannels; ++i) levels[i] = static_cast<uint8_t>(From + i);
  return levels;
}

QByteArray FullPacket(int NetGroup, int Universe, uint8_t Port, const TDmxOneBlock& Levels) {
  TPoolPacketBuffer buffer;
  // PackFullUniverse fills the buffer and returns the number of bytes it used, and only that many
  // bytes are copied into the QByteArray.
  const size_t size = PackFullUniverse(buffer, NetGroup, Universe, Port, Levels);
  return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(size));
}

class VelaProtocolTest : public ::testing::Test {
 protected:
  // Each test gets a fresh pool with a free UDP port, so tests do not hear each other's datagrams
  // and parallel runs do not share ports; Create alone opens no receive socket.
  void SetUp() override {
    fOptions.Interface = Loopback();
    fOptions.Port = FreeUdpPort();
    fPool = TVelaPoolProtocol::Create(fOptions);
  }
  void TearDown() override { FreeObj(fPool); }
  // Out block Index listens to the universe.
  TDmxBlock* Listen(int Index, int NetGroup, int Universe) {
    // Enabling a pool out block and giving it a group and universe makes it take that universe's
    // levels; blocks with another group or universe stay as they are.
    TDmxBlock* block = fPool->OutBlocks()->Block(Index);
    block->SetEnabled(true);
    block->SetNetGroup(static_cast<uint16_t>(NetGroup));
    block->SetNetUniverse(static_cast<uint16_t>(Universe));
    return block;
  }

  TPoolNetOptions fOptions;
  TVelaPoolProtocol* fPool = nullptr;
};

// A new pool has its output off and no receive socket; sockets appear only once the net is started
// or the output is switched on.
TEST_F(VelaProtocolTest, ConstructionGivesTheNameAndSixteenOutBlocks) {
  EXPECT_EQ(fPool->Name(), QStringLiteral("VelaNet DMX Pool"));
  ASSERT_NE(fPool->OutBlocks(), nullptr);
  EXPECT_EQ(fPool->OutBlocks()->Numblocks(), 16);
  EXPECT_FALSE(fPool->OutBlocks()->OutputRestricted());
  EXPECT_FALSE(fPool->OutputEnabled());
  EXPECT_EQ(fPool->ReceiveDmxSock(0), nullptr);
}

TEST_F(VelaProtocolTest, ABlockGoesToTheGroupOfItsNetGroupOnlyWhileTheOutputIsOn) {
  TGroupMember member(17, fOptions.Port);  // net group 17: 237.1.2.2
  ASSERT_TRUE(member.Joined());
  // An area with one block, created in the state of DMX from VelaNet; its levels start at zero.
  TFreeAtEnd area(TDmxArea::Create1(nullptr, TDmxAreaState{St_DmxFromVelaNet}, 1));
  TDmxBlock* block = area->Block(0);
  block->SetEnabled(true);
  block->SetNetGroup(17);
  block->SetNetUniverse(5);

  // With the output off, SendDmx sends nothing and the sent counter stays at 0; Next waits only
  // 300 ms to show this.
  fPool->SendDmx(area.Ptr, 0, 0);
  EXPECT_EQ(member.Next(300), QByteArray());
  EXPECT_EQ(fPool->DatagramsSent(), 0u);

  fPool->SetOutputEnabled(true);
  fPool->SendDmx(area.Ptr, 0, 0);
  // The block's levels are still all zero, so the pool sends them compressed.
  const QByteArray zeros = member.Next();
  // All zero levels, compressed: a 12-byte header and the 12 bytes of the coding.
  ASSERT_EQ(zeros.size(), 24);
  EXPECT_EQ(zeros.left(4), testing::Hex("0a001105"));
  // The area has only block 0, so index 1 is dropped without sending; the counter stays at 1 to
  // prove this.
  fPool->SendDmx(area.Ptr, 1, 0);  // no such block: nothing
  EXPECT_EQ(fPool->DatagramsSent(), 1u);
}

TEST_F(VelaProtocolTest, MulticastIsNeverCompressedWhileAnOldBoxIsInTheManager) {
  TGroupMember member(0, fOptions.Port);
  ASSERT_TRUE(member.Joined());
  TFreeAtEnd boxes(TTyxBoxes::Create(false));
  fPool->SetTyxBoxes(boxes.Ptr);
  fPool->SetOutputEnabled(true);
  const TDmxOneBlock zeros{};
  // Sends straight to group 0, universe 1, with no box named; with no old box in the manager the
  // zero levels go compressed.
  ASSERT_TRUE(fPool->DoSendDmx(0, 1, zeros, nullptr, 0));
  EXPECT_EQ(TypeOf(member.Next()), PT_CompressedUniverse);

  TTyxBox* old = TTyxBox::CreateDetected(E_Tyx2_10, {0, 1, 2, 0x10, 0, 1}, 0x7F000030, QStringLiteral("Old"));
  TFirmVer version{};
  // Index 3 holds the first number of the version. In these tests firmware 1.5 counts as old and
  // 1.6 takes compressed data.
  version[3] = 1;  // 1.5.3.9
  version[2] = 5;
  version[1] = 3;
  version[0] = 9;
  old->SetSVersion(version);
  boxes->SInsert(old);
  ASSERT_TRUE(fPool->DoSendDmx(0, 1, zeros, nullptr, 0));
  const QByteArray plain = member.Next();
  // Even with all levels zero, the plain packet is 517 bytes, against the 24 bytes of the
  // compressed one.
  EXPECT_EQ(plain.size(), 517);
  EXPECT_EQ(TypeOf(plain), PT_FullUniverse);
  // The same box behind a router takes what it is sent by unicast.
  old->SetWanBox(true);
  ASSERT_TRUE(fPool->DoSendDmx(0, 1, zeros, nullptr, 0));
  EXPECT_EQ(TypeOf(member.Next()), PT_CompressedUniverse);
}

TEST_F(VelaProtocolTest, DmxForAWanBoxGoesToItsAddressWholeOrInPart) {
  const uint32_t boxIp = 0x7F000031;  // 127.0.0.49
  TBoxSocket far(boxIp, fOptions.Port);
  ASSERT_TRUE(far.Bound());
  TFreeAtEnd box(TTyxBox::Create(E_Tyx2_10, QStringLiteral("00:00:00"), QString()));
  box->SetIP(boxIp);
  box->SetWanBox(true);
  const TDmxOneBlock ramp = Ramp(0);
  // Nothing leaves while the output is off, and the box is told so.
  EXPECT_FALSE(fPool->SendDmxToBox(*box.Ptr, 2, 9, 0, ramp));
  fPool->SetOutputEnabled(true);

  // Channels 201 to 300: a type 9 with start 200.
  EXPECT_TRUE(fPool->SendDmxToBox(*box.Ptr, 2, 9, 200, std::span(ramp).subspan(200, 100)));
  const QByteArray part = far.Next();
  ASSERT_EQ(part.size(), 110);
  EXPECT_EQ(part.left(10), testing::Hex("09000209"
                                        "0001"
                                        "c800"
                                        "6400"));
  // A whole universe to a box on old firmware: plain; on newer firmware: compressed where it pays.
  fPool->SendDmxToBox(*box.Ptr, 2, 9, 0, TDmxOneBlock{});
  EXPECT_EQ(TypeOf(far.Next()), PT_FullUniverse);
  TFirmVer version{};
  version[3] = 1;
  version[2] = 6;
  box->SetSVersion(version);
  // Once its firmware is set to 1.6, the same zero universe goes compressed.
  fPool->SendDmxToBox(*box.Ptr, 2, 9, 0, TDmxOneBlock{});
  EXPECT_EQ(TypeOf(far.Next()), PT_CompressedUniverse);
  // A box without an address is not sent to.
  box->SetIP(0);
  // With its address set to 0, DoSendDmx to this box reports false.
  EXPECT_FALSE(fPool->DoSendDmx(2, 9, ramp, box.Ptr, 0));
}

TEST_F(VelaProtocolTest, ATargetGetsItsBlockByUnicast) {
  const uint32_t targetIp = 0x7F000032;
  TBoxSocket far(targetIp, fOptions.Port);
  ASSERT_TRUE(far.Bound());
  TFreeAtEnd area(TDmxArea::Create1(nullptr, TDmxAreaState{St_DmxFromVelaNet}, 2));
  TDmxBlock* block = area->Block(1);
  block->SetEnabled(true);
  block->SetNetUniverse(3);
  const TDmxOneBlock ramp = Ramp(7);
  int index = 0;
  // CopyFromBuf takes the read position by reference, so the position starts at 0 to copy the
  // whole ramp into block 1.
  block->CopyFromBuf(ramp, index);
  fPool->SetOutputEnabled(true);
  // A nonzero target address sends the block by unicast to that address on the pool port, not to
  // the block's group.
  fPool->SendDmx(area.Ptr, 1, targetIp);
  const QByteArray datagram = far.Next();
  // The packet is parsed to check its content and not just its type: universe 3 and the whole ramp
  // must come back unchanged.
  const std::optional<TPoolPacket> packet = ParsePoolPacket(BytesOf(datagram));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Universe, 3);
  EXPECT_EQ(packet->Levels, ramp);
  // A block of fewer than 512 channels goes as a part from channel 1.
  block->SetBlockSize(100);
  fPool->SendDmx(area.Ptr, 1, targetIp);
  const std::optional<TPoolPacket> part = ParsePoolPacket(BytesOf(far.Next()));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->Type, PT_PartUniverse);
  EXPECT_EQ(part->Start, 0);
  EXPECT_EQ(part->Count, 100);
}

TEST_F(VelaProtocolTest, ATargetsCopyIsCompressedOnlyForABoxKnownToTakeIt) {
  const uint32_t targetIp = 0x7F000034;  // 127.0.0.52
  TBoxSocket far(targetIp, fOptions.Port);
  ASSERT_TRUE(far.Bound());
  TFreeAtEnd area(TDmxArea::Create1(nullptr, TDmxAreaState{St_DmxFromVelaNet}, 1));
  // All levels are zero, so compression always pays; the packet type alone shows whether it was
  // allowed.
  area->Block(0)->SetEnabled(true);  // all levels 0: compressed where allowed
  TFreeAtEnd boxes(TTyxBoxes::Create(false));
  fPool->SetOutputEnabled(true);
  auto firmware = [](uint8_t Minor) {
    TFirmVer version{};
    version[3] = 1;
    version[2] = Minor;
    return version;
  };
  // Boxes of the manager: a box on old firmware elsewhere, and at the target's address
  // a box whose firmware and WAN flag the cases set.
  TTyxBox* elsewhere = TTyxBox::CreateDetected(E_Tyx2_10, {0, 1, 2, 0x10, 0, 1}, 0x7F000035, QStringLiteral("Old"));
  elsewhere->SetSVersion(firmware(5));
  boxes->SInsert(elsewhere);
  // This box's address, firmware and WAN flag are set again by each case below.
  TTyxBox* atTarget = TTyxBox::CreateDetected(E_Tyx2_10, {0, 1, 2, 0x10, 0, 2}, 0x7F000036, QStringLiteral("Far"));
  boxes->SInsert(atTarget);
  struct TCase {
    const char* What;
    bool Manager;
    uint32_t BoxIp;
    uint8_t Minor;
    bool Wan;
    uint16_t Type;
  };
  // Compression to a target needs a manager, a box at the target's address, and firmware 1.6. The
  // WAN flag makes no difference here, and an old box elsewhere does not prevent it, unlike with
  // multicast.
  for (const TCase& c :
       {TCase{"no box manager", false, 0x7F000036, 6, false, PT_FullUniverse},
        TCase{"an address no box has", true, 0x7F000036, 6, false, PT_FullUniverse},
        TCase{"a WAN box on old firmware", true, targetIp, 5, true, PT_FullUniverse},
        TCase{"a box on old firmware", true, targetIp, 5, false, PT_FullUniverse},
        TCase{"a WAN box that takes it", true, targetIp, 6, true, PT_CompressedUniverse},
        TCase{"a box that takes it, an old one elsewhere", true, targetIp, 6, false, PT_CompressedUniverse}}) {
    SCOPED_TRACE(c.What);
    // The manager, address, firmware and flag are set again in each case, so nothing carries over
    // from the case before.
    fPool->SetTyxBoxes(c.Manager ? boxes.Ptr : nullptr);
    atTarget->SetIP(c.BoxIp);
    atTarget->SetSVersion(firmware(c.Minor));
    atTarget->SetWanBox(c.Wan);
    fPool->SendDmx(area.Ptr, 0, targetIp);
    EXPECT_EQ(TypeOf(far.Next()), c.Type);
  }
  // Detaches the manager before it is freed at the end of this scope, because the pool itself is
  // freed later, in TearDown.
  fPool->SetTyxBoxes(nullptr);
}

TEST_F(VelaProtocolTest, ReceivedUniversesFillTheMatchingOutBlocksOnce) {
  // DoStartNet opens one receive socket for each pool group; if it fails, the assertion prints
  // OpenErrorText.
  ASSERT_TRUE(fPool->DoStartNet()) << fPool->OpenErrorText().toStdString();
  TDmxBlock* wanted = Listen(0, 1, 4);
  TDmxBlock* compressed = Listen(1, 1, 6);
  // Has the same universe but another group, so it must stay at zero.
  TDmxBlock* other = Listen(2, 2, 4);
  QUdpSocket sender;
  ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.0.40")), 0));
  sender.setMulticastInterface(Loopback());
  const QHostAddress group(PoolGroupAddress(1));

  const TDmxOneBlock ramp = Ramp(3);
  sender.writeDatagram(FullPacket(1, 4, 0, ramp), group, fOptions.Port);
  // Only the socket of that group hears it.
  QUdpSocket* own = fPool->ReceiveDmxSock(1);
  // Only group 1's socket is waited on; each of the other group sockets must then have nothing
  // pending.
  ASSERT_TRUE(own->waitForReadyRead(2000));
  for (int i = 0; i < kPoolGroupCount; ++i) {
    if (i == 1) continue;
    EXPECT_FALSE(fPool->ReceiveDmxSock(i)->hasPendingDatagrams()) << i;
  }
  // Delivery runs through the event loop, so the test waits until the levels arrive instead of
  // checking them at once.
  ASSERT_TRUE(WaitUntil([&] { return wanted->Levels() == ramp; }));
  EXPECT_TRUE(fPool->IsDetected());
  EXPECT_EQ(other->Levels(), TDmxOneBlock{});

  // A short type 3 is ignored; a type 10 is decoded.
  sender.writeDatagram(FullPacket(1, 4, 0, TDmxOneBlock{}).left(516), group, fOptions.Port);
  TDmxOneBlock flat;
  flat.fill(0x22);
  TPoolPacketBuffer buffer;
  // The last argument allows compression, and flat levels make compression pay; the assertion
  // checks that the type really is compressed.
  const size_t size = PackUniverse(buffer, 1, 6, 0, flat, true);
  ASSERT_EQ(TypeOf(QByteArray(reinterpret_cast<const char*>(buffer.data()), 2)), PT_CompressedUniverse);
  sender.writeDatagram(reinterpret_cast<const char*>(buffer.data()), static_cast<qint64>(size), group, fOptions.Port);
  ASSERT_TRUE(WaitUntil([&] { return compressed->Levels() == flat; }));
  EXPECT_EQ(wanted->Levels(), ramp);
}

TEST_F(VelaProtocolTest, FullUniversesFromABoxGoToItsOutBlock) {
  TFreeAtEnd boxes(TTyxBoxes::Create(false));
  fPool->SetTyxBoxes(boxes.Ptr);
  const uint32_t boxIp = 0x7F000033;
  TTyxBox* box = TTyxBox::CreateDetected(E_Tyx2_10, {0, 1, 2, 0x10, 0, 2}, boxIp, QStringLiteral("In"));
  boxes->SInsert(box);
  box->EnsureOutArea(2, false);
  box->EnableOutBlock(1, true);
  const TDmxOneBlock ramp = Ramp(9);
  const QByteArray packet = FullPacket(0, 1, 1, ramp);
  // HandleDatagram is called directly with the sender's address, without sockets. Port 1 of the
  // packet selects the box's out block 1, the enabled one of the two.
  fPool->HandleDatagram(BytesOf(packet), boxIp);
  EXPECT_EQ(box->OutBlocks()->Block(1)->Levels(), ramp);
  // From another address, or naming a port beyond 1: nothing.
  box->OutBlocks()->Block(1)->SetEnabled(false);
  box->OutBlocks()->Block(1)->SetEnabled(true);
  fPool->HandleDatagram(BytesOf(packet), kLoopback);
  // Port 2 lies beyond the box's two out blocks (0 and 1), so it is dropped.
  fPool->HandleDatagram(BytesOf(FullPacket(0, 1, 2, ramp)), boxIp);
  EXPECT_EQ(box->OutBlocks()->Block(1)->Levels(), TDmxOneBlock{});
}

TEST_F(VelaProtocolTest, TheReceiverTakesFullUniversesAndHandsOnlyPlainOnesToTheManager) {
  TFreeAtEnd boxes(TTyxBoxes::Create(false));
  fPool->SetTyxBoxes(boxes.Ptr);
  const uint32_t boxIp = 0x7F000037;
  TTyxBox* box = TTyxBox::CreateDetected(E_Tyx2_10, {0, 1, 2, 0x10, 0, 3}, boxIp, QStringLiteral("In"));
  boxes->SInsert(box);
  box->EnsureOutArea(2, false);
  box->EnableOutBlock(1, true);
  TDmxBlock* listening = Listen(0, 0, 1);
  int heard = 0;
  // Counts the universes the pool reports hearing; it is reset to nullptr at the end because it
  // captures the local variable heard.
  fPool->OnUniverseHeard = [&heard](uint8_t, uint8_t) { ++heard; };
  TDmxOneBlock flat;
  flat.fill(0x22);
  TPoolPacketBuffer buffer;
  // The buffer is reused, so the compressed bytes are copied out before PackPartUniverse
  // overwrites them.
  const QByteArray compressed(reinterpret_cast<const char*>(buffer.data()),
                              static_cast<qsizetype>(PackUniverse(buffer, 0, 1, 0, flat, true)));
  const QByteArray part(reinterpret_cast<const char*>(buffer.data()),
                        static_cast<qsizetype>(PackPartUniverse(buffer, 0, 1, 0, std::span(flat).first(100))));
  struct TCase {
    uint16_t Type;
    QByteArray Datagram;
    bool Taken;     // into the pool's out block, heard, detected
    bool ToTheBox;  // handed to the manager: into the box's out block of port 1
  };
  // A full universe goes to both the pool and the box, a compressed one only to the pool, and a
  // part to neither.
  for (const TCase& c :
       {TCase{PT_FullUniverse, FullPacket(0, 1, 1, flat), true, true},
        TCase{PT_CompressedUniverse, compressed, true, false}, TCase{PT_PartUniverse, part, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "type " << c.Type);
    ASSERT_EQ(TypeOf(c.Datagram), c.Type);
    int index = 0;
    const TDmxOneBlock zeros{};
    // Each case starts with zero levels, cleared box levels and detection off, so it shows only
    // what its own datagram does.
    listening->CopyFromBuf(zeros, index);
    box->OutBlocks()->Block(1)->SetEnabled(false);
    box->OutBlocks()->Block(1)->SetEnabled(true);
    fPool->SetIsDetected(false);
    heard = 0;
    fPool->HandleDatagram(BytesOf(c.Datagram), boxIp);
    EXPECT_EQ(listening->Levels() == flat, c.Taken);
    EXPECT_EQ(heard, c.Taken ? 1 : 0);
    EXPECT_EQ(fPool->IsDetected(), c.Taken);
    EXPECT_EQ(box->OutBlocks()->Block(1)->Levels() == flat, c.ToTheBox);
  }
  fPool->OnUniverseHeard = nullptr;
}

TEST_F(VelaProtocolTest, TheOutputSwitchIsKeptInTheSettings) {
  QTemporaryDir dir;
  auto storage = TSettingsStorage::OpenIni(dir.filePath(QStringLiteral("settings.ini")));
  // The device settings are global, so they point to a temporary ini file for this test and are
  // set back to nullptr at its end.
  SetDeviceSettings(storage.get());
  {
    TFreeAtEnd first(TVelaPoolProtocol::Create(fOptions));
    // With no stored key, the output starts off.
    EXPECT_FALSE(first->OutputEnabled());  // absent: off
    const uint8_t on = 1;
    // Setting the field switches the output and writes the value to the settings straight away.
    first->SetFieldValue(FK_Bool, PPF_OutputEnabled, &on, false);
    EXPECT_TRUE(first->OutputEnabled());
  }
  // The value is stored under the pool's name in the OutputEnabled key; the default of -1 tells a
  // missing key apart from a stored 0.
  EXPECT_EQ(storage->ReadInteger(QStringLiteral("VelaNet DMX Pool"), QStringLiteral("OutputEnabled"), -1), 1);
  TFreeAtEnd second(TVelaPoolProtocol::Create(fOptions));
  EXPECT_TRUE(second->OutputEnabled());
  // Switching off is stored too, so a pool created afterwards starts with its output off.
  second->SetOutputEnabled(false);
  TFreeAtEnd third(TVelaPoolProtocol::Create(fOptions));
  EXPECT_FALSE(third->OutputEnabled());
  SetDeviceSettings(nullptr);
}

TEST_F(VelaProtocolTest, SwitchingTheOutputOffKeepsAStartedNetListening) {
  ASSERT_TRUE(fPool->DoStartNet());
  fPool->SetOutputEnabled(true);
  // Once the net is started, switching the output off leaves the receive socket of every group
  // open.
  fPool->SetOutputEnabled(false);
  for (int i = 0; i < kPoolGroupCount; ++i) EXPECT_NE(fPool->ReceiveDmxSock(i), nullptr) << i;
  // Without a started net the socket opened for sending goes again.
  TFreeAtEnd sender(TVelaPoolProtocol::Create(fOptions));
  // Switching the output on opens a socket for sending even without a started net, and switching
  // it off closes that socket again.
  sender->SetOutputEnabled(true);
  EXPECT_NE(sender->ReceiveDmxSock(0), nullptr);
  sender->SetOutputEnabled(false);
  EXPECT_EQ(sender->ReceiveDmxSock(0), nullptr);
}

}  // namespace
}  // namespace vela

namespace vela {
namespace {

TEST(TyxBoxesPool, TheNetStartBringsAPoolAndTheStepTimer) {
  testing::TFreeAtEnd boxes(TTyxBoxes::Create(false));
  TTyxNetOptions options;
  options.Interface = QStringLiteral("127.0.0.1");
  options.StatusPort = testing::FreeUdpPort();
  options.AnnouncePort = testing::FreeUdpPort();
  options.PoolPort = testing::FreeUdpPort();
  boxes->SetNetOptions(options);
  // StartNet creates the pool on PoolPort and the loopback interface, and starts the 40 ms
  // periodic timer; if it fails, the assertion prints OpenErrorText.
  ASSERT_TRUE(boxes->StartNet()) << boxes->OpenErrorText().toStdString();
  TVelaPoolProtocol* pool = boxes->PoolProtocol();
  ASSERT_NE(pool, nullptr);
  // The manager's protocol is the pool object itself.
  EXPECT_EQ(boxes->TyxProtocol(), pool);
  EXPECT_EQ(pool->TyxBoxes(), boxes.Ptr);
  EXPECT_TRUE(boxes->PoolErrorText().isEmpty()) << boxes->PoolErrorText().toStdString();
  EXPECT_EQ(pool->NetOptions().Port, options.PoolPort);
  ASSERT_TRUE(pool->NetOptions().Interface);
  // Interfaces are compared by index, because the stored options hold a copy of the interface.
  EXPECT_EQ(pool->NetOptions().Interface->index(), FindNetInterface(QStringLiteral("127.0.0.1"))->index());
  for (int i = 0; i < kPoolGroupCount; ++i) EXPECT_NE(pool->ReceiveDmxSock(i), nullptr) << i;
  ASSERT_NE(boxes->PeriodicTimer(), nullptr);
  EXPECT_EQ(boxes->PeriodicTimer()->interval(), 40);
  EXPECT_TRUE(boxes->PeriodicTimer()->isActive());

  // The timer's step reaches the boxes: a WAN box sends its changed range.
  const uint32_t boxIp = 0x7F000034;
  QUdpSocket far;
  ASSERT_TRUE(far.bind(QHostAddress(boxIp), options.PoolPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
  TTyxBox* wan = boxes->AddTyx2();
  boxes->SetBoxIp(wan, QStringLiteral("127.0.0.52"));
  wan->SetMaxMin(1, 10, 1, 512);
  TOnePortSetup setup = *wan->PortSetup(0);
  setup.EProtocol = tyxp_VelaPool;
  setup.Direction = P_Dmx_Out;
  setup.Universe = 3;
  // Port 0 of the box becomes a pool output of universe 3, fed from in block 0.
  wan->TyxPorts()[0].Setup = setup;
  wan->EnableInBlock(0, true);
  // Only channel 0 changes, to 99, so the box's changed range begins at channel 0.
  wan->InBlocks()->Block(0)->SetLevel(0, 99);
  wan->SetAlive(true);  // it answers its polls: only such a box is sent DMX
  pool->SetOutputEnabled(true);
  // Nothing here sends DMX directly; the datagram comes from the timer's step alone.
  ASSERT_TRUE(testing::WaitUntil([&] { return far.hasPendingDatagrams(); }));
  const QByteArray part = far.receiveDatagram().data();
  ASSERT_EQ(part.size(), 20);
  EXPECT_EQ(part.left(11), testing::Hex("09000003"
                                        "0001"
                                        "0000"
                                        "0a00"
                                        "63"));
  // A second start keeps the pool object (views and WAN boxes hold on to it
  // and its blocks) and opens its sockets again on the new port.
  TDmxBlock* block = pool->OutBlocks()->Block(0);
  options.PoolPort = testing::FreeUdpPort();
  boxes->SetNetOptions(options);
  ASSERT_TRUE(boxes->StartNet());
  EXPECT_EQ(boxes->PoolProtocol(), pool);
  EXPECT_EQ(pool->OutBlocks()->Block(0), block);
  EXPECT_EQ(boxes->TyxProtocol(), pool);
  EXPECT_EQ(pool->NetOptions().Port, options.PoolPort);
  for (int i = 0; i < kPoolGroupCount; ++i) {
    ASSERT_NE(pool->ReceiveDmxSock(i), nullptr) << i;
    // The sockets are opened again on the new pool port.
    EXPECT_EQ(pool->ReceiveDmxSock(i)->localPort(), options.PoolPort) << i;
  }
  // A start that fails closes the pool's sockets but keeps the object.
  options.Interface = QStringLiteral("no-such-interface");
  boxes->SetNetOptions(options);
  EXPECT_FALSE(boxes->StartNet());
  EXPECT_EQ(boxes->PoolProtocol(), pool);
  for (int i = 0; i < kPoolGroupCount; ++i) EXPECT_EQ(pool->ReceiveDmxSock(i), nullptr) << i;
}

}  // namespace
}  // namespace vela
