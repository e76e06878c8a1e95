// The box manager: finding and creating boxes from reports and announcements,
// the alive tick, the box operations, the predefined boxes file, and the
// sockets on loopback (free ports, loopback interface only).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <functional>
#include <random>

#include "common/DeviceTestSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxReports.h"

namespace vela {
namespace {

using testing::TFakeClock;
using testing::TFreeAtEnd;

// Packs four octets into one word, first octet highest: kIp(127, 0, 0, 2) gives 0x7F000002, the
// form the box IP accessors are compared against throughout.
constexpr uint32_t kIp(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}

// The fourth byte selects the case and the last byte tells boxes apart; in the first test, Byte3
// 0x10 and 0x11 on a two-port report lead to different kinds.
TEmac Mac(uint8_t Byte3, uint8_t Last) { return {0x00, 0x50, 0xC2, Byte3, 0x00, Last}; }

// Sets one port to DMX output with a full 512-slot universe. Report copies this record onto every
// port, so all ports of a built report share protocol and universe.
TOnePortSetup PortRecord(TTyxProts Protocol, uint16_t Universe) {
  TOnePortSetup r;
  r.EProtocol = Protocol;
  r.Direction = P_Dmx_Out;
  r.Universe = Universe;
  r.DSize = 512;
  return r;
}

QByteArray Report(uint16_t Type, const TEmac& Mac, const QString& Name, uint16_t Universe = 0) {
  TTyxStatusReport r;
  r.ReportType = Type;
  r.Mac = Mac;
  r.Name = Name;
  r.SVersion = {0, 0, 6, 1};  // 1.6.0.0
  r.Ports.assign(static_cast<size_t>(ReportPortCount(Type)), PortRecord(tyxp_ArtNet, Universe));
  r.DefaultIp = kIp(10, 0, 0, 9);
  r.DefaultMask = kIp(255, 0, 0, 0);
  return BuildStatusReport(r);
}

// The span points into Bytes, so the QByteArray must live until the handler returns. That holds
// for each use here, since every datagram is a named local or a temporary of the same full
// expression.
std::span<const uint8_t> Span(const QByteArray& Bytes) { return BytesOf(Bytes); }

// Runs the event loop until Done holds or Ms pass.
bool WaitFor(const std::function<bool()>& Done, int Ms = 3000) {
  // The deadline starts before the first check, so Ms bounds the whole wait rather than each pass.
  QDeadlineTimer deadline(Ms);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    // Each pass runs pending events, socket reads included, for at most 20 ms, so Done is checked
    // again at least that often.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class TyxBoxesTest : public ::testing::Test {
 protected:
  // The alive check and LastSeen follow this clock, as the alive-tick and repeat tests show, so
  // they advance it instead of sleeping.
  TFakeClock fClock;
  // Create(false) starts with an empty list, since the first report yields a count of 1, while
  // Create(true) holds two dummy boxes. TFreeAtEnd frees the manager with the fixture.
  TFreeAtEnd<TTyxBoxes> fBoxes{TTyxBoxes::Create(false)};
  TTyxBoxes& Boxes() { return *fBoxes.Ptr; }
  // Gives the manager one status datagram as if from Ip. It returns the box that was found,
  // created or filled in, or nullptr when the bytes are no report.
  TCustomTyxBox* Feed(const QByteArray& Datagram, uint32_t Ip) {
    return Boxes().HandleStatusDatagram(Span(Datagram), Ip);
  }
};

// ---------------------------------------------------------------------------
// Reports and announcements

TEST_F(TyxBoxesTest, AReportAddsOneBoxPerMacOfTheKindItsTypeAndMacName) {
  struct Case {
    uint16_t Type;
    uint8_t Byte3;
    TTyxKind Kind;
    int Ports;
  };
  // On a two-port report, Byte3 0x10 and 0x11 give the 10 and 100 kinds; the eight-port type gives
  // the eight-port kind with 8 ports.
  const Case cases[] = {
      {RT_TwoPortBox, 0x10, E_Tyx2_10, 2}, {RT_TwoPortBox, 0x11, E_Tyx2_100, 2}, {RT_EightPortBox, 0x10, E_Tyx8_10, 8}};
  // last serves as the MAC's last byte, the source's last octet and the expected box count at
  // once, because each case adds exactly one box.
  int last = 1;
  for (const Case& c : cases) {
    // Type*1000+Byte3 gives each case its own trace label, since Byte3 never reaches 1000.
    SCOPED_TRACE(c.Type * 1000 + c.Byte3);
    const TEmac mac = Mac(c.Byte3, static_cast<uint8_t>(last));
    TCustomTyxBox* box = Feed(Report(c.Type, mac, QStringLiteral("Stage left")), kIp(127, 0, 0, last));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Boxes().BoxCount(), last);
    EXPECT_EQ(box->BoxKind(), c.Kind);
    EXPECT_EQ(box->NumPorts(), c.Ports);
    EXPECT_EQ(box->Name(), QStringLiteral("Stage left"));
    EXPECT_EQ(box->IP(), kIp(127, 0, 0, last));
    EXPECT_TRUE(box->IsDetected());
    EXPECT_TRUE(box->Alive());
    // The same box again adds nothing.
    EXPECT_EQ(Feed(Report(c.Type, mac, QStringLiteral("Stage left")), kIp(127, 0, 0, last)), box);
    EXPECT_EQ(Boxes().BoxCount(), last);
    ++last;
  }
  EXPECT_TRUE(Boxes().IsDetected());
}

TEST_F(TyxBoxesTest, AReportTakesTheSetupAndTellsTheViewsOnlyWhenSomethingChanged) {
  int told = 0;
  // The cast to TTyxBox relies on a report making a full box; an announcement makes a different
  // class, as a later test checks.
  auto* box = static_cast<TTyxBox*>(Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 3), kIp(127, 0, 0, 2)));
  ASSERT_NE(box, nullptr);
  // The handler is attached after the first report, so the creation itself is not counted.
  box->OnDetectedChanged = [&](TConnection*) { ++told; };
  EXPECT_EQ(box->PortUniverse(0), 3);
  EXPECT_EQ(box->PortProtocol(1), tyxp_ArtNet);
  EXPECT_TRUE(box->SetupReceived);

  // An identical report leaves told at 0; the next one, with universe 4, changes the port setups
  // and counts once.
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 3), kIp(127, 0, 0, 2));
  EXPECT_EQ(told, 0);
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 4), kIp(127, 0, 0, 2));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(box->PortUniverse(0), 4);
  // A refused edit asks for the values to be shown again with the next report.
  box->SetDirtyOnNext(true);
  // told is reset so only the notice forced by the flag counts, because the report itself matches
  // what the box already holds.
  told = 0;
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 4), kIp(127, 0, 0, 2));
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(box->DirtyOnNext());
  // A changed name renames the box; a new source address moves it.
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "B", 4), kIp(127, 0, 0, 3));
  EXPECT_EQ(box->Name(), QStringLiteral("B"));
  EXPECT_EQ(box->IP(), kIp(127, 0, 0, 3));
}

TEST_F(TyxBoxesTest, ARepeatedReportKeepsTheBoxAliveAndAnyLocalChangeMakesItBeTakenInFullAgain) {
  // Repeats of a report the box already holds take a short way; whatever
  // changed the box since must still be put right by the next repeat.
  const QByteArray report = Report(RT_TwoPortBox, Mac(0x10, 1), "A", 3);
  // Every case feeds the same bytes from this source unless its NextIp says otherwise.
  const uint32_t ip = kIp(127, 0, 0, 2);
  // sent is the parsed report, read back by the cases that compare firmware, default address and
  // mask.
  const TTyxStatusReport sent = *ParseStatusReport(report);
  // Change disturbs the box or feeds the manager something else. PutRight checks that the next
  // repeat of report restored what was disturbed, and NextIp is where that repeat comes from.
  struct Case {
    const char* What;
    std::function<void(TTyxBox&, TTyxBoxes&)> Change;
    std::function<bool(const TTyxBox&)> PutRight;
    uint32_t NextIp;
  };
  const Case cases[] = {
      {"renamed here", [](TTyxBox& b, TTyxBoxes&) { b.SetName(QStringLiteral("Here")); },
       [](const TTyxBox& b) { return b.NameIfName() == QStringLiteral("A"); }, ip},
      {"pending port edit", [](TTyxBox& b, TTyxBoxes&) { b.SetPortUniverse(0, 9); },
       [](const TTyxBox& b) { return b.PendingSetup(0)->Universe == 3 && !b.DirtyOnNext(); }, ip},
      {"pending setups discarded", [](TTyxBox& b, TTyxBoxes&) { b.DiscardPendingSetups(); },
       [](const TTyxBox& b) { return b.PendingSetup(1)->Universe == 3; }, ip},
      {"firmware",
       [](TTyxBox& b, TTyxBoxes&) {
         // This version differs from the {0, 0, 6, 1} the report carries, so only taking the
         // report in full brings it back.
         b.SetSVersion({0, 0, 0, 1});
       },
       [&](const TTyxBox& b) { return b.SVersion() == sent.SVersion; }, ip},
      {"default address", [](TTyxBox& b, TTyxBoxes&) { b.SetDefaultIp(kIp(127, 9, 9, 9)); },
       [&](const TTyxBox& b) { return b.DefaultIp() == sent.DefaultIp; }, ip},
      {"default mask", [](TTyxBox& b, TTyxBoxes&) { b.SetDefaultMask(0); },
       [&](const TTyxBox& b) { return b.DefaultMask() == sent.DefaultMask; }, ip},
      {"DHCP", [](TTyxBox& b, TTyxBoxes&) { b.SetUseDHCP(1); }, [](const TTyxBox& b) { return b.UseDHCP() == 0; }, ip},
      {"LEDs", [](TTyxBox& b, TTyxBoxes&) { b.SetLedsLevel(5); }, [](const TTyxBox& b) { return b.LedsLevel() == 0; },
       ip},
      {"need reboot", [](TTyxBox& b, TTyxBoxes&) { b.SetNeedReboot(true); },
       [](const TTyxBox& b) { return !b.NeedReboot(); }, ip},
      {"debug word", [](TTyxBox& b, TTyxBoxes&) { b.SetDebug1(7); }, [](const TTyxBox& b) { return b.Debug1() == 0; },
       ip},
      {"refused edit", [](TTyxBox& b, TTyxBoxes&) { b.SetDirtyOnNext(true); },
       [](const TTyxBox& b) { return !b.DirtyOnNext(); }, ip},
      {"went silent", [](TTyxBox& b, TTyxBoxes&) { b.SetAlive(false); },
       [](const TTyxBox& b) { return b.Alive() && b.SetupReceived; }, ip},
      {"moved", [](TTyxBox&, TTyxBoxes&) {}, [](const TTyxBox& b) { return b.IP() == kIp(127, 0, 0, 3); },
       kIp(127, 0, 0, 3)},
      {"another report taken",
       [&](TTyxBox&, TTyxBoxes& m) { m.HandleStatusDatagram(Span(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 4)), ip); },
       [](const TTyxBox& b) { return b.PortUniverse(0) == 3; }, ip},
      {"a short report taken",
       [&](TTyxBox&, TTyxBoxes& m) {
         // Only the first 140 bytes of a universe-4 report are fed. Whatever this does to the box,
         // port 1 must read universe 3 after the next full repeat.
         m.HandleStatusDatagram(Span(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 4).left(140)), ip);
       },
       [](const TTyxBox& b) { return b.PortUniverse(1) == 3; }, ip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh manager per case keeps any change from leaking into the next case, and each box
    // starts from the same two feeds.
    TFreeAtEnd<TTyxBoxes> boxes{TTyxBoxes::Create(false)};
    const auto feed = [&](uint32_t From) { return boxes.Ptr->HandleStatusDatagram(Span(report), From); };
    // The first feed creates the box and takes the report in full.
    auto* box = static_cast<TTyxBox*>(feed(ip));
    ASSERT_NE(box, nullptr);
    // The second, identical feed changes nothing and leaves the report's fingerprint on the box;
    // this is the state the short way depends on.
    feed(ip);
    ASSERT_NE(box->ReportFingerprint(), 0u) << "a report that changed nothing leaves its fingerprint";
    int told = 0;
    box->OnDetectedChanged = [&](TConnection*) { ++told; };
    // Moving two seconds ahead lets the LastSeen check below tell a fresh stamp from the old one.
    fClock.AdvanceSeconds(2);
    EXPECT_EQ(feed(ip), box);
    EXPECT_EQ(box->LastSeen(), fClock.Now()) << "a repeat still stamps the box alive";
    EXPECT_EQ(told, 0);

    c.Change(*box, *boxes.Ptr);
    // The count of handled datagrams must rise by exactly one for the next feed, so repeats are
    // still counted.
    const uint64_t handled = boxes.Ptr->StatusDatagrams();
    EXPECT_EQ(feed(c.NextIp), box);
    EXPECT_TRUE(c.PutRight(*box));
    EXPECT_EQ(boxes.Ptr->BoxCount(), 1);
    EXPECT_EQ(boxes.Ptr->StatusDatagrams(), handled + 1);
    // Once the box holds the report again, its repeats take the short way.
    feed(c.NextIp);
    EXPECT_NE(box->ReportFingerprint(), 0u);
  }
}

TEST_F(TyxBoxesTest, ReportsThatChangeTheirBoxAreEachTakenAndTheFirstRepeatKeepsItsFingerprint) {
  const uint32_t ip = kIp(127, 0, 0, 2);
  const QByteArray first = Report(RT_TwoPortBox, Mac(0x10, 1), "A", 3);
  const QByteArray second = Report(RT_TwoPortBox, Mac(0x10, 1), "A", 4);
  auto* box = static_cast<TTyxBox*>(Feed(first, ip));
  ASSERT_NE(box, nullptr);
  int told = 0;
  box->OnDetectedChanged = [&](TConnection*) { ++told; };
  // Changes in turn: each one taken, none leaves a fingerprint behind.
  for (int i = 0; i < 4; ++i) {
    // Even passes send the universe-4 report and odd passes the universe-3 one. Each feed
    // therefore differs from what the box holds: told runs 1, 2, 3, 4 and the fingerprint stays 0.
    const QByteArray& next = i % 2 == 0 ? second : first;
    EXPECT_EQ(Feed(next, ip), box);
    EXPECT_EQ(box->PortUniverse(0), i % 2 == 0 ? 4 : 3);
    EXPECT_EQ(told, i + 1);
    EXPECT_EQ(box->ReportFingerprint(), 0u);
  }
  // The first repeat changes nothing and keeps that report's fingerprint.
  EXPECT_EQ(Feed(first, ip), box);
  // After the fourth pass the box holds first's data, so feeding first again is a first repeat. It
  // stores the fingerprint computed over first's bytes.
  EXPECT_EQ(box->ReportFingerprint(), FullReportFingerprint(Span(first)));
  EXPECT_EQ(told, 4);
  // A change after a kept fingerprint is still taken in full.
  EXPECT_EQ(Feed(second, ip), box);
  EXPECT_EQ(box->PortUniverse(0), 4);
  EXPECT_EQ(told, 5);
  // Taking second in full clears the stored fingerprint again.
  EXPECT_EQ(box->ReportFingerprint(), 0u);
  EXPECT_EQ(Boxes().BoxCount(), 1);
}

TEST_F(TyxBoxesTest, AReportDuringTheBoxsOwnUpdateOnlyRefreshesItsAliveState) {
  auto* box = static_cast<TTyxBox*>(Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 3), kIp(127, 0, 0, 2)));
  ASSERT_NE(box, nullptr);
  // The box is marked silent first, so the test can see that the report still refreshes the alive
  // state.
  box->SetAlive(false);
  // Raising UpdatingBox above zero marks the box's own update as running. The report below differs
  // in universe and source address, and neither may be taken.
  ++box->UpdatingBox;
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 9), kIp(127, 0, 0, 7));
  // The counter is lowered before the checks, so the box is left as the fixture found it.
  --box->UpdatingBox;
  EXPECT_TRUE(box->Alive());
  EXPECT_EQ(box->PortUniverse(0), 3);
  EXPECT_EQ(box->IP(), kIp(127, 0, 0, 2));
}

TEST_F(TyxBoxesTest, AReportHandledWhileAnotherIsTakenDoesNotDisturbIt) {
  // Box A comes back alive, and its change notice (told before the report's
  // data is taken) hands the manager box B's report, as an event handler that
  // pumps messages may: both boxes end with their own reports.
  auto* a = static_cast<TTyxBox*>(Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A", 3), kIp(127, 0, 0, 2)));
  // B has eight ports, so its last port, index 7, can be checked after the nested report.
  auto* b = static_cast<TTyxBox*>(Feed(Report(RT_EightPortBox, Mac(0x10, 2), "B", 5), kIp(127, 0, 0, 3)));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Because A is dead, its next report first tells that A is back alive; that notice comes before
  // the report's data is taken.
  a->SetAlive(false);
  int nested = 0;
  a->OnDetectedChanged = [&](TConnection*) {
    // Only the first notice feeds B's report, so the second notice, for A's changed data, does not
    // nest again.
    if (nested++ == 0) Feed(Report(RT_EightPortBox, Mac(0x10, 2), "B2", 6), kIp(127, 0, 0, 3));
  };
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A2", 4), kIp(127, 0, 0, 2));
  EXPECT_EQ(nested, 2) << "back alive, then changed";
  EXPECT_EQ(a->Name(), QStringLiteral("A2"));
  EXPECT_EQ(a->NumPorts(), 2);
  EXPECT_EQ(a->PortUniverse(0), 4);
  EXPECT_EQ(a->PortUniverse(1), 4);
  EXPECT_EQ(b->Name(), QStringLiteral("B2"));
  EXPECT_EQ(b->PortUniverse(7), 6);
  // Four datagrams in all: the two initial reports, A2, and B2 fed from inside the notice.
  EXPECT_EQ(Boxes().StatusDatagrams(), 4u);
}

TEST_F(TyxBoxesTest, AReportFromAHandEnteredWanBoxsAddressFillsInThatBox) {
  // A box added by hand becomes a WAN box once it has an address, as the next lines check.
  TTyxBox* wan = Boxes().AddTyx2();
  Boxes().SetBoxIp(wan, QStringLiteral("127.0.0.44"));
  EXPECT_TRUE(wan->WanBox());
  EXPECT_FALSE(wan->IsDetected());
  EXPECT_EQ(Feed(Report(RT_TwoPortBox, Mac(0x10, 9), "Far away"), kIp(127, 0, 0, 44)), wan);
  EXPECT_EQ(Boxes().BoxCount(), 1);
  EXPECT_TRUE(wan->IsDetected());
  EXPECT_EQ(wan->BoxMac(), Mac(0x10, 9));
  EXPECT_EQ(wan->Name(), QStringLiteral("Far away"));
  EXPECT_EQ(wan->CommandDestination(), kIp(127, 0, 0, 44));
}

TEST_F(TyxBoxesTest, AReportFromAFreedBoxsMacAddsItAgain) {
  // Three boxes at indices 0 to 2, whose MAC last bytes and source octets are 1 to 3.
  for (uint8_t i = 1; i <= 3; ++i) Feed(Report(RT_TwoPortBox, Mac(0x10, i), "Box"), kIp(127, 0, 0, i));
  TCustomTyxBox* freed = Boxes().BoxAt(1);
  // Freeing the middle box removes its MAC from lookup, which the assertion below requires.
  Boxes().SFree(freed);
  ASSERT_EQ(Boxes().GetBox(Mac(0x10, 2)), nullptr);
  // A report for the freed MAC creates a new box at the end of the list, and the box with MAC 3
  // moves up to index 1.
  TCustomTyxBox* again = Feed(Report(RT_TwoPortBox, Mac(0x10, 2), "Again"), kIp(127, 0, 0, 2));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Boxes().BoxCount(), 3);
  EXPECT_EQ(Boxes().BoxAt(2), again);
  EXPECT_EQ(again->Name(), QStringLiteral("Again"));
  EXPECT_EQ(Feed(Report(RT_TwoPortBox, Mac(0x10, 3), "Box"), kIp(127, 0, 0, 3)), Boxes().BoxAt(1));
}

TEST_F(TyxBoxesTest, AfterABoxIsReplacedTheFirstBoxInListOrderWithTheMacTakesTheReport) {
  for (uint8_t i = 1; i <= 3; ++i) Feed(Report(RT_TwoPortBox, Mac(0x10, i), "Box"), kIp(127, 0, 0, i));
  TCustomTyxBox* last = Boxes().BoxAt(2);
  // Before any replacement, the last box takes its own MAC's report.
  ASSERT_EQ(Feed(Report(RT_TwoPortBox, Mac(0x10, 3), "Box"), kIp(127, 0, 0, 3)), last);
  // The middle box goes and a box with the last box's MAC takes its place:
  // the list is as long as before, and the newcomer now comes first.
  Boxes().SFree(Boxes().BoxAt(1));
  // Index 1 was just freed, so inserting here keeps the count at 3, with two boxes holding MAC 3
  // at indices 1 and 2.
  TTyxBox* newcomer = TTyxBox::CreateDetected(E_Tyx2_10, Mac(0x10, 3), kIp(127, 0, 0, 9), QStringLiteral("New"));
  Boxes().SAtInsert(newcomer, 1);
  ASSERT_EQ(Boxes().BoxCount(), 3);
  // The newcomer at index 1 comes before last at index 2, so it takes both the report and the
  // lookup.
  EXPECT_EQ(Feed(Report(RT_TwoPortBox, Mac(0x10, 3), "Box"), kIp(127, 0, 0, 3)), newcomer);
  EXPECT_EQ(Boxes().GetBox(Mac(0x10, 3)), newcomer);
  // Moved to the front, the older box of that MAC is the first again.
  Boxes().MoveSub(last, true, 0, true);
  // After the move the order is last, the MAC 1 box, newcomer. So last takes the report again, and
  // the MAC 1 box has shifted to index 1.
  EXPECT_EQ(Feed(Report(RT_TwoPortBox, Mac(0x10, 3), "Box"), kIp(127, 0, 0, 3)), last);
  EXPECT_EQ(Boxes().GetBox(Mac(0x10, 1)), Boxes().BoxAt(1));
}

TEST_F(TyxBoxesTest, AnnouncementsAddUninitialisedBoxesThatAReportReplacesInPlace) {
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "First"), kIp(127, 0, 0, 1));
  const QByteArray announcement = BuildAnnouncement(Mac(0x20, 2), QStringLiteral("Fresh"));
  // An announcement adds a box of the uninitialised kind, which is not a TTyxBox.
  TCustomTyxBox* fresh = Boxes().HandleAnnouncementDatagram(Span(announcement), kIp(127, 0, 0, 2));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->BoxKind(), E_Tyx2_100_Uninitialized);
  EXPECT_FALSE(fresh->InheritsFrom(TTyxBox::StaticClass()));
  // A third box after it lets the test check that the replacement keeps its place between
  // neighbours.
  Feed(Report(RT_TwoPortBox, Mac(0x10, 3), "Last"), kIp(127, 0, 0, 3));
  ASSERT_EQ(Boxes().BoxCount(), 3);

  // The same box reports: it becomes a full TYX2-10/100 at the same place.
  TCustomTyxBox* full = Feed(Report(RT_TwoPortBox, Mac(0x20, 2), "Set up"), kIp(127, 0, 0, 2));
  // The count stays 3 and index 1 holds the new full box, so the uninitialised box was replaced in
  // place rather than a box being added.
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Boxes().BoxCount(), 3);
  EXPECT_EQ(Boxes().BoxAt(1), full);
  EXPECT_EQ(full->BoxKind(), E_Tyx2_100);
  EXPECT_TRUE(full->InheritsFrom(TTyxBox::StaticClass()));
  EXPECT_EQ(Boxes().BoxAt(2)->Name(), QStringLiteral("Last"));

  // An announcement for a box already held as a full box only marks it alive.
  full->SetAlive(false);
  // The same announcement finds the full box by its MAC, marks it alive and leaves its kind
  // unchanged.
  EXPECT_EQ(Boxes().HandleAnnouncementDatagram(Span(announcement), kIp(127, 0, 0, 2)), full);
  EXPECT_EQ(Boxes().BoxCount(), 3);
  EXPECT_EQ(full->BoxKind(), E_Tyx2_100);
  EXPECT_TRUE(full->Alive());
}

TEST_F(TyxBoxesTest, OnInsertedIsToldOfNewAndFirstDetectedBoxesOnly) {
  std::vector<TCustomTyxBox*> inserted;
  Boxes().OnInserted = [&](TCustomTyxBox* b) { inserted.push_back(b); };
  // The second, identical report finds the box it created, so the hook fires only once.
  TCustomTyxBox* box = Feed(Report(RT_EightPortBox, Mac(0x10, 1), "A"), kIp(127, 0, 0, 1));
  Feed(Report(RT_EightPortBox, Mac(0x10, 1), "A"), kIp(127, 0, 0, 1));
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0], box);
}

// What the list shows of a box, as text, for comparing before and after.
QString Snapshot(TCustomTyxBox* box) {
  // Joins everything the list shows into one '|'-separated text, so any changed field of a kept
  // box yields a different string.
  QStringList parts{box->Name(),
                    box->MacText(),
                    box->IpStr(),
                    box->KindText(),
                    box->GetVersionStr(),
                    box->StatusText(),
                    QString::number(box->DefaultIp()),
                    QString::number(box->DefaultMask()),
                    QString::number(box->UseDHCP())};
  // Only full boxes carry LED level, web flag and per-port setups; uninitialised boxes stop at the
  // common fields.
  if (box->InheritsFrom(TTyxBox::StaticClass())) {
    auto* full = static_cast<TTyxBox*>(box);
    parts << QString::number(full->LedsLevel()) << QString::number(full->WebDisabled());
    for (const TTyxPort& port : full->TyxPorts()) {
      // Both the confirmed setup and the pending edit are hexed, so a stray pending change is
      // caught as well.
      const TOnePortSetup::TBytes confirmed = port.Setup.ToBytes();
      const TOnePortSetup::TBytes pending = port.NewSetup.ToBytes();
      parts << QByteArray(reinterpret_cast<const char*>(confirmed.data()), confirmed.size()).toHex()
            << QByteArray(reinterpret_cast<const char*>(pending.data()), pending.size()).toHex();
    }
  }
  return parts.join('|');
}

TEST_F(TyxBoxesTest, DatagramsThatAreNoReportNameNoBoxAndNeverHarmTheList) {
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "Kept", 3), kIp(127, 0, 0, 1));
  Feed(Report(RT_EightPortBox, Mac(0x10, 3), "Eight kept", 9), kIp(127, 0, 0, 3));
  Feed(Report(RT_TwoPortBox, Mac(0x02, 4), "Tyx2-10 kept", 1), kIp(127, 0, 0, 4));
  const int known = Boxes().BoxCount();
  ASSERT_EQ(known, 3);
  // The pointers and snapshots are taken before the noise, for comparison afterwards.
  std::vector<TCustomTyxBox*> boxes;
  QStringList before;
  for (int i = 0; i < known; ++i) {
    boxes.push_back(Boxes().BoxAt(i));
    before << Snapshot(Boxes().BoxAt(i));
  }
  const TEmac mac = Mac(0x10, 1);
  // The tool's own commands come back through the group.
  const QByteArray own[] = {
      BuildIdentifyCommand(mac), BuildSetNameCommand(mac, "x"), BuildLedsCommand(mac, true), BuildPoll(), QByteArray(),
      QByteArray(1, '\x01')};
  // None of the tool's own commands, the poll, an empty datagram or a single byte may be read as a
  // report from a box.
  for (const QByteArray& d : own) EXPECT_EQ(Feed(d, kIp(127, 0, 0, 1)), nullptr);

  // Short reports of every length and random bytes of any length.
  const QByteArray full = Report(RT_EightPortBox, Mac(0x10, 2), "Eight");
  // Feeds prefixes of a valid eight-port report at lengths 0, 7, 14 and so on, below its full
  // size. No known box holds MAC 0x10/2.
  for (int n = 0; n < full.size(); n += 7) Feed(full.left(n), kIp(127, 0, 0, 2));
  // The fixed seed 7 makes the random datagrams the same in every run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    // Each datagram is 0 to 2047 random bytes.
    QByteArray d(static_cast<int>(random() % 2048), '\0');
    for (char& c : d) c = static_cast<char>(random());
    // On every third datagram of at least two bytes, the first two bytes are overwritten; i's
    // parity picks 1 or 101 for the first byte.
    if (i % 3 == 0 && d.size() >= 2) d[0] = char(i % 2 ? 1 : 101), d[1] = 0;
    // The sources 127.0.1.x and 127.0.2.x belong to no known box. uint8_t(i) wraps after 255, so
    // the addresses repeat.
    Feed(d, kIp(127, 0, 1, uint8_t(i)));
    Boxes().HandleAnnouncementDatagram(Span(d), kIp(127, 0, 2, uint8_t(i)));
  }
  // Every box is still there, in its place, found by its MAC, and shows what it showed.
  ASSERT_GE(Boxes().BoxCount(), known);
  for (int i = 0; i < known; ++i) {
    EXPECT_EQ(Boxes().BoxAt(i), boxes[i]) << i;
    EXPECT_EQ(Boxes().GetBox(boxes[i]->BoxMac()), boxes[i]) << i;
    EXPECT_EQ(Snapshot(boxes[i]), before[i]) << i;
  }
}

TEST_F(TyxBoxesTest, TheAliveTickTakesSilentBoxesDownAndAReportBringsThemBack) {
  TCustomTyxBox* box = Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A"), kIp(127, 0, 0, 1));
  // Ten seconds after the report the box still counts as alive at the poll, while 11.5 seconds
  // later it does not; the limit as tested lies between the two.
  fClock.AdvanceSeconds(10);
  Boxes().SendPoll();
  EXPECT_TRUE(box->Alive());
  fClock.AdvanceSeconds(1.5);
  Boxes().SendPoll();
  EXPECT_FALSE(box->Alive());
  EXPECT_EQ(box->StatusText(), QStringLiteral("Not Alive"));
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A"), kIp(127, 0, 0, 1));
  EXPECT_EQ(box->StatusText(), QStringLiteral("Alive"));
}

// ---------------------------------------------------------------------------
// Box operations

TEST_F(TyxBoxesTest, DummyBoxesStandInTheListFromTheStart) {
  // Create(true) starts with two dummy boxes, one of each port count, marked as demo.
  TFreeAtEnd<TTyxBoxes> test(TTyxBoxes::Create(true));
  ASSERT_EQ(test->BoxCount(), 2);
  const TTyxKind kinds[] = {E_Tyx2_10, E_Tyx8_10};
  for (int i = 0; i < 2; ++i) {
    auto* box = static_cast<TTyxBox*>(test->BoxAt(i));
    EXPECT_EQ(box->BoxKind(), kinds[i]);
    EXPECT_EQ(box->Name(), QStringLiteral("Dummy"));
    EXPECT_EQ(box->MacName(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(box->AsDemo);
  }
  EXPECT_EQ(test->Name(), QStringLiteral("Ethernet Velaboxes"));
  EXPECT_EQ(test->GetStateindex(), -1);
  EXPECT_NE(test->RQ(RQ_DeleteDenied), 0);
  EXPECT_NE(test->RQ(RQ_BrowseEditDenied), 0);
}

TEST_F(TyxBoxesTest, BoxOperationsActOnlyOnTheManagersOwnBoxes) {
  TTyxBox* wan = Boxes().AddTyx2();
  // With no address yet, the hand-added box is what GetBox returns for a MAC no box ever reported.
  EXPECT_EQ(Boxes().GetBox(Mac(0x10, 77)), wan);  // a WAN box still without address
  // The octet 300 is out of range, so the text is refused and the address stays 0.
  Boxes().SetBoxIp(wan, QStringLiteral("127.0.0.300"));
  EXPECT_EQ(wan->IP(), 0u);
  // Surrounding spaces are trimmed before parsing.
  Boxes().SetBoxIp(wan, QStringLiteral(" 127.0.0.30 "));
  EXPECT_EQ(wan->IP(), kIp(127, 0, 0, 30));
  // Once the box has an address, the unknown MAC finds nothing.
  EXPECT_EQ(Boxes().GetBox(Mac(0x10, 77)), nullptr);
  // The arguments are min1, max1, min2, max2, as the stored file shows for 1, 24, 100, 512. Here
  // port 2 spans 5 to 200, so index 1 has max 200.
  Boxes().SetMaxMin(wan, 2, 100, 5, 200);
  EXPECT_EQ(wan->ChRange()[1].Max, 200);

  // This box is not held by the manager, and TFreeAtEnd frees it. Both calls below must leave it
  // untouched: IP 0 and a range maximum of 512.
  TFreeAtEnd<TTyxBox> stranger(TTyxBox::Create(E_Tyx2_10, "00:00:01", "x"));
  Boxes().SetBoxIp(stranger.Ptr, QStringLiteral("127.0.0.31"));
  Boxes().SetMaxMin(stranger.Ptr, 2, 3, 4, 5);
  EXPECT_EQ(stranger->IP(), 0u);
  EXPECT_EQ(stranger->ChRange()[0].Max, 512);
}

TEST_F(TyxBoxesTest, CompressionIsAllowedUnlessALocalBoxCannotTakeIt) {
  auto reportWith = [](const TEmac& mac, TFirmVer version) {
    TTyxStatusReport r;
    r.Mac = mac;
    r.SVersion = version;
    r.Ports.assign(2, PortRecord(tyxp_VelaPool, 0));
    return BuildStatusReport(r);
  };
  // A box on firmware {0, 0, 6, 1} alone leaves compression allowed.
  TCustomTyxBox* modern = Feed(reportWith(Mac(0x10, 1), {0, 0, 6, 1}), kIp(127, 0, 0, 1));
  EXPECT_TRUE(Boxes().CompressedAllowed());
  // Adding a box on {0, 3, 5, 1} forbids compression for the whole manager, while the per-box
  // query answers for each box alone.
  TCustomTyxBox* old = Feed(reportWith(Mac(0x10, 2), {0, 3, 5, 1}), kIp(127, 0, 0, 2));
  EXPECT_FALSE(Boxes().CompressedAllowed());
  EXPECT_TRUE(Boxes().CompressedAllowed(modern));
  EXPECT_FALSE(Boxes().CompressedAllowed(old));
  // As a WAN box, the old box no longer counts against compression.
  old->SetWanBox(true);
  EXPECT_TRUE(Boxes().CompressedAllowed());
}

TEST_F(TyxBoxesTest, NetAndUniverseLimits) {
  struct Case {
    bool IsNet;
    int Value;
    bool Valid;
  };
  // Net accepts 0 to 255 and universe 0 to 32766. The value just past each limit, and -1 for net,
  // is refused.
  const Case cases[] = {{true, 0, true},   {true, 255, true},    {true, 256, false},
                        {true, -1, false}, {false, 32766, true}, {false, 32767, false}};
  for (const Case& c : cases) {
    bool fromOne = false;
    // max and min start at values the call must overwrite: after every call, valid or not, min is
    // 0 and max is 255 or 32766.
    int max = 0, min = 1;
    EXPECT_EQ(Boxes().ValidateNetUniverse(c.IsNet, c.Value, fromOne, max, min), c.Valid) << c.Value;
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, c.IsNet ? 255 : 32766);
    // fromOne ends true only for universes.
    EXPECT_EQ(fromOne, !c.IsNet);
  }
}

TEST_F(TyxBoxesTest, DmxPoolDataFromABoxGoesIntoTheOutBlockOfItsPort) {
  TCustomTyxBox* box = Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "A"), kIp(127, 0, 0, 1));
  // The out area gets one block per port, block i for port i.
  TDmxArea* area = box->EnsureOutArea(2, false);
  ASSERT_NE(area, nullptr);
  for (int i = 0; i < 2; ++i) area->Block(i)->SetEnabled(true);
  // 517 bytes: the byte at index 4 picks the port, 1 meaning block 1, and bytes 5 to 516 are the
  // 512 levels. So index 5 lands on level 0 and index 516 on level 511.
  QByteArray packet(517, '\0');
  packet[0] = 3;
  packet[4] = 1;
  packet[5] = char(200);
  packet[516] = char(7);
  Boxes().HandleDmxPoolIn(kIp(127, 0, 0, 1), Span(packet));
  EXPECT_EQ(area->Block(1)->Levels()[0], 200);
  EXPECT_EQ(area->Block(1)->Levels()[511], 7);
  EXPECT_EQ(area->Block(0)->Levels()[0], 0);
  // Port 2, a short packet or an unknown source change nothing.
  packet[4] = 2;
  Boxes().HandleDmxPoolIn(kIp(127, 0, 0, 1), Span(packet));
  packet[4] = 0;
  Boxes().HandleDmxPoolIn(kIp(127, 0, 0, 1), Span(packet.left(516)));
  Boxes().HandleDmxPoolIn(kIp(127, 0, 0, 9), Span(packet));
  EXPECT_EQ(area->Block(0)->Levels()[0], 0);
}

// ---------------------------------------------------------------------------
// The predefined boxes file

class PredefinedTest : public TyxBoxesTest {
 protected:
  // The file lies in a temporary directory that is removed with the fixture.
  QString Path() const { return fDir.filePath(QStringLiteral("VelaBoxes.def")); }
  void Write(const QByteArray& Text) {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
  }
  QByteArray Read() const {
    QFile f(Path());
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir fDir;
};

TEST_F(PredefinedTest, StoreWritesOneLineAndOneSectionPerWanBoxAndLoadReadsThemBack) {
  // This unrelated section is written first and must survive the store unchanged.
  Write("[Other]\r\nKeep=1\r\n");
  TTyxBox* a = Boxes().AddTyx2();
  Boxes().SetBoxIp(a, QStringLiteral("127.0.0.20"));
  Boxes().SetMaxMin(a, 1, 24, 100, 512);
  // This box came from a report and has no hand-set address, so it is left out of the file.
  Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "Local"), kIp(127, 0, 0, 1));  // not a WAN box: not stored
  ASSERT_TRUE(Boxes().StorePredefined(Path(), QStringLiteral("WanBoxes")));
  EXPECT_EQ(Read(), QByteArray("[Other]\r\nKeep=1\r\n"
                               "[WanBoxes]\r\n127.0.0.20=TYX2-10-00:00:00\r\n"
                               "[127.0.0.20]\r\nMin1=1\r\nMax1=24\r\nMin2=100\r\nMax2=512\r\n"));

  // A second manager reads the file back, so loading does not depend on the state of the manager
  // that stored it.
  TFreeAtEnd<TTyxBoxes> other(TTyxBoxes::Create(false));
  ASSERT_TRUE(other->LoadPredefined(Path(), QStringLiteral("WanBoxes")));
  ASSERT_EQ(other->BoxCount(), 1);
  auto* loaded = static_cast<TTyxBox*>(other->BoxAt(0));
  EXPECT_TRUE(loaded->WanBox());
  EXPECT_EQ(loaded->IP(), kIp(127, 0, 0, 20));
  EXPECT_EQ(loaded->ChRange()[0].Max, 24);
  EXPECT_EQ(loaded->ChRange()[1].Min, 100);
}

TEST_F(PredefinedTest, StoringWithoutWanBoxesRemovesTheSectionAndKeepsTheRest) {
  Write("[WanBoxes]\r\n127.0.0.20=TYX2-10-00:00:00\r\n[127.0.0.20]\r\nMin1=3\r\n");
  ASSERT_TRUE(Boxes().StorePredefined(Path(), QStringLiteral("WanBoxes")));
  // The WanBoxes section goes, while the per-address ranges section stays as written.
  EXPECT_EQ(Read(), QByteArray("[127.0.0.20]\r\nMin1=3\r\n"));
}

TEST_F(PredefinedTest, LoadingMarksAKnownBoxAndSkipsBadEntries) {
  TCustomTyxBox* known = Feed(Report(RT_TwoPortBox, Mac(0x10, 1), "Known"), kIp(127, 0, 0, 5));
  Write(
      "; hand-edited\n[wanboxes]\n"
      "127.0.0.5=x\nnot-an-ip=x\n127.0.0.300=x\n127.0.0.6 = x\n127.0.0.6=again\n=x\n0.0.0.0=x\n"
      "[127.0.0.5]\nmin1=abc\nMAX1=600\nMin2=10\nMax2=5\n"
      "[127.0.0.6]\nMin1=2\nMax1=20\n");
  ASSERT_TRUE(Boxes().LoadPredefined(Path(), QStringLiteral("WanBoxes")));
  ASSERT_EQ(Boxes().BoxCount(), 2);
  EXPECT_EQ(Boxes().BoxAt(0), known);
  // The entry for a reported box's address marks that box as WAN instead of adding another one.
  EXPECT_TRUE(known->WanBox());
  const TChRange& r = static_cast<TTyxBox*>(known)->ChRange();
  // With min1=abc and MAX1=600, port 1 is expected at the full 1 to 512.
  EXPECT_EQ(r[0].Min, 1);
  EXPECT_EQ(r[0].Max, 512);
  EXPECT_EQ(r[1].Min, 1);  // a reversed range reads as the whole universe
  EXPECT_EQ(r[1].Max, 512);
  auto* added = static_cast<TTyxBox*>(Boxes().BoxAt(1));
  EXPECT_EQ(added->IP(), kIp(127, 0, 0, 6));
  EXPECT_EQ(added->ChRange()[0].Min, 2);
  EXPECT_EQ(added->ChRange()[0].Max, 20);
  // A missing file reads as empty.
  EXPECT_TRUE(Boxes().LoadPredefined(fDir.filePath(QStringLiteral("none.def")), QStringLiteral("WanBoxes")));
  // Loading an absent file succeeds and adds nothing.
  EXPECT_EQ(Boxes().BoxCount(), 2);
}

// StorePredefined rewrites the whole file: everything it does not own comes
// back byte for byte, in the encoding the file was read in.
struct TRoundTripCase {
  // what labels the case, before is written to the file, and after is the file expected after each
  // store.
  const char* what;
  QByteArray before;
  QByteArray after;
};

class PredefinedRoundTripTest : public PredefinedTest, public ::testing::WithParamInterface<TRoundTripCase> {};

// What the tool writes for its one WAN box at 127.0.0.20 (ranges 1-24 and 100-512).
const QByteArray kOwnedWanBoxes("[WanBoxes]\r\n127.0.0.20=TYX2-10-00:00:00\r\n");
// This is the per-address section for that box; in every case below it ends the file.
const QByteArray kOwnedRanges("[127.0.0.20]\r\nMin1=1\r\nMax1=24\r\nMin2=100\r\nMax2=512\r\n");

TEST_P(PredefinedRoundTripTest, KeepsEveryByteItDoesNotOwn) {
  const TRoundTripCase& c = GetParam();
  // The file is written first, then the box that kOwnedWanBoxes and kOwnedRanges describe is set
  // up.
  Write(c.before);
  TTyxBox* box = Boxes().AddTyx2();
  Boxes().SetBoxIp(box, QStringLiteral("127.0.0.20"));
  Boxes().SetMaxMin(box, 1, 24, 100, 512);
  ASSERT_TRUE(Boxes().StorePredefined(Path(), QStringLiteral("WanBoxes")));
  EXPECT_EQ(Read(), c.after) << c.what;
  // A second store changes nothing.
  ASSERT_TRUE(Boxes().StorePredefined(Path(), QStringLiteral("WanBoxes")));
  // Storing over its own output must give the same bytes.
  EXPECT_EQ(Read(), c.after) << c.what;
}

// Case 2 rewrites the old WanBoxes section where it stood, before [Last], and appends the ranges.
// In the LF case, the matching WanBoxes section stays and the appended ranges take LF ends. A
// missing final line end is added only when text must follow it.
INSTANTIATE_TEST_SUITE_P(
    Files, PredefinedRoundTripTest,
    ::testing::Values(TRoundTripCase{"blank keys stay unparsed lines", "[Other]\r\n  =x\r\n=y\r\n \t= z \r\nKey=v\r\n",
                                     "[Other]\r\n  =x\r\n=y\r\n \t= z \r\nKey=v\r\n" + kOwnedWanBoxes + kOwnedRanges},
                      TRoundTripCase{"comments, blank and unparsed lines, spacing",
                                     "; before any section\r\n[ Other ]\r\n; Key=commented\r\n\r\nno equals sign\r\n"
                                     "Key = spaced value \r\n[WanBoxes]\r\n127.0.0.9 = old box\r\n[Last]\r\nA=1\r\n",
                                     "; before any section\r\n[ Other ]\r\n; Key=commented\r\n\r\nno equals sign\r\n"
                                     "Key = spaced value \r\n" +
                                         kOwnedWanBoxes + "[Last]\r\nA=1\r\n" + kOwnedRanges},
                      TRoundTripCase{"UTF-8 with its mark and characters outside Windows-1252",
                                     "\xEF\xBB\xBF[B\xC3\xBChne]\r\nName=\xD0\x97\xD0\xB0\xD0\xBB \xE2\x84\x96"
                                     "1 \xE2\x98\x83\r\n",
                                     "\xEF\xBB\xBF[B\xC3\xBChne]\r\nName=\xD0\x97\xD0\xB0\xD0\xBB \xE2\x84\x96"
                                     "1 \xE2\x98\x83\r\n" +
                                         kOwnedWanBoxes + kOwnedRanges},
                      TRoundTripCase{"Windows-1252 stays Windows-1252, undefined bytes too",
                                     "[B\xFChne]\r\nName=Saal \x80 \x81\x8D\r\n",
                                     "[B\xFChne]\r\nName=Saal \x80 \x81\x8D\r\n" + kOwnedWanBoxes + kOwnedRanges},
                      TRoundTripCase{"LF line ends stay LF, also in the lines the tool writes",
                                     "[Other]\nA=1\n\nB=2\n[WanBoxes]\n127.0.0.20=TYX2-10-00:00:00\n",
                                     "[Other]\nA=1\n\nB=2\n[WanBoxes]\n127.0.0.20=TYX2-10-00:00:00\n"
                                     "[127.0.0.20]\nMin1=1\nMax1=24\nMin2=100\nMax2=512\n"},
                      TRoundTripCase{"a last line without an end, the tool's section before it",
                                     "[WanBoxes]\r\n127.0.0.20=old name\r\n[Other]\r\nA=1",
                                     kOwnedWanBoxes + "[Other]\r\nA=1\r\n" + kOwnedRanges},
                      TRoundTripCase{"a last line without an end gets one only when a section must follow it",
                                     "[Other]\r\nA=1", "[Other]\r\nA=1\r\n" + kOwnedWanBoxes + kOwnedRanges}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Sockets on loopback

quint16 FreePort() {
  // Binding to port 0 lets the system pick a free loopback port. The probe closes when it goes out
  // of scope, so the manager can bind that number.
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

class TyxBoxesNetTest : public TyxBoxesTest {
 protected:
  void SetUp() override {
    // Every socket of the manager uses the loopback interface, with ports picked by FreePort. The
    // options are set before StartNet, which each net test calls itself.
    fOptions.Interface = QStringLiteral("127.0.0.1");
    fOptions.StatusPort = FreePort();
    fOptions.AnnouncePort = FreePort();
    fOptions.PoolPort = FreePort();
    Boxes().SetNetOptions(fOptions);
  }
  TTyxNetOptions fOptions;
};

TEST_F(TyxBoxesNetTest, ReportsArrivingOnTheStatusPortAddBoxes) {
  ASSERT_TRUE(Boxes().StartNet()) << Boxes().OpenErrorText().toStdString();
  EXPECT_EQ(Boxes().Name(), QStringLiteral("Ethernet Velaboxes"));
  // After a successful start the poll timer runs every 1000 ms.
  EXPECT_EQ(Boxes().PollTimer()->interval(), 1000);
  QUdpSocket box;
  ASSERT_TRUE(box.bind(QHostAddress(QStringLiteral("127.0.0.21")), 0));
  box.writeDatagram(Report(RT_EightPortBox, Mac(0x10, 1), "Over the wire"), QHostAddress::LocalHost,
                    fOptions.StatusPort);
  // An oversized datagram is cut to the receive buffer and read as a report.
  QByteArray big = Report(RT_TwoPortBox, Mac(0x10, 2), "Big");
  // 4000 extra bytes after a complete report make the datagram larger than the receive buffer.
  big.append(QByteArray(4000, 'x'));
  box.writeDatagram(big, QHostAddress::LocalHost, fOptions.StatusPort);
  // Both datagrams are read through the event loop, in the order they were sent.
  ASSERT_TRUE(WaitFor([&] { return Boxes().BoxCount() == 2; }));
  EXPECT_EQ(Boxes().BoxAt(0)->Name(), QStringLiteral("Over the wire"));
  EXPECT_EQ(Boxes().BoxAt(0)->IP(), kIp(127, 0, 0, 21));
  EXPECT_EQ(Boxes().BoxAt(1)->Name(), QStringLiteral("Big"));

  // Announcements go to their own port and add an uninitialised box at the end.
  box.writeDatagram(BuildAnnouncement(Mac(0x20, 3), "New"), QHostAddress::LocalHost, fOptions.AnnouncePort);
  ASSERT_TRUE(WaitFor([&] { return Boxes().BoxCount() == 3; }));
  EXPECT_EQ(Boxes().BoxAt(2)->BoxKind(), E_Tyx2_100_Uninitialized);
}

TEST_F(TyxBoxesNetTest, WanBoxesArePolledAndCommandedAtTheirOwnAddress) {
  ASSERT_TRUE(Boxes().StartNet()) << Boxes().OpenErrorText().toStdString();
  QUdpSocket far;
  ASSERT_TRUE(far.bind(QHostAddress(QStringLiteral("127.0.0.22")), fOptions.StatusPort, QUdpSocket::ShareAddress));
  TTyxBox* wan = Boxes().AddTyx2();
  Boxes().SetBoxIp(wan, QStringLiteral("127.0.0.22"));
  // The poll reaches the WAN box at its own address, which the hand-entered address makes known.
  Boxes().SendPoll();
  ASSERT_TRUE(WaitFor([&] { return far.hasPendingDatagrams(); }));
  EXPECT_EQ(far.receiveDatagram().data(), BuildPoll());
  // Identify sends the identify command with the box's MAC to that same address.
  wan->Identify();
  ASSERT_TRUE(WaitFor([&] { return far.hasPendingDatagrams(); }));
  EXPECT_EQ(far.receiveDatagram().data(), BuildIdentifyCommand(wan->BoxMac()));
}

TEST_F(TyxBoxesNetTest, AStatusPortHeldExclusivelyMakesTheStartFailAndTheNameSaySo) {
  QUdpSocket holder;
  // An exclusive bind on every IPv4 address blocks the manager from binding the status port.
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, fOptions.StatusPort, QUdpSocket::DontShareAddress));
  EXPECT_FALSE(Boxes().StartNet());
  EXPECT_TRUE(Boxes().OpenError());
  EXPECT_EQ(Boxes().Name(), QStringLiteral("Ethernet Velaboxes, initialization failed"));
  // A failed start leaves no poll timer.
  EXPECT_EQ(Boxes().PollTimer(), nullptr);
}

TEST_F(TyxBoxesNetTest, AnUnknownInterfaceIsRefusedWithItsReason) {
  // The interface may be given by name or by address, and each kind of unknown value has its own
  // reason.
  const std::pair<const char*, const char*> cases[] = {{"no-such-if0", "no interface is named no-such-if0"},
                                                       {"127.0.0.99", "no local interface has the address"}};
  for (const auto& [text, reason] : cases) {
    fOptions.Interface = QString::fromLatin1(text);
    Boxes().SetNetOptions(fOptions);
    EXPECT_FALSE(Boxes().StartNet());
    // The reason is checked by substring; the full text is printed on failure.
    EXPECT_TRUE(Boxes().OpenErrorText().contains(QString::fromLatin1(reason))) << Boxes().OpenErrorText().toStdString();
    EXPECT_EQ(Boxes().Name(), TTyxBoxes::FailedName());
  }
  // The loopback address resolves to an interface, and looking that interface up by its name gives
  // the same index, so lookups by name and by address agree.
  ASSERT_TRUE(FindNetInterface(QStringLiteral("127.0.0.1")).has_value());
  EXPECT_EQ(FindNetInterface(FindNetInterface(QStringLiteral("127.0.0.1"))->name())->index(),
            FindNetInterface(QStringLiteral("127.0.0.1"))->index());
}

}  // namespace
}  // namespace vela
