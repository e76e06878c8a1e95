// Setup problems among the boxes: two inputs on one universe, one IP address
// for two boxes, boxes without a name or with one name; the cells each marks
// and the other party its note names.
#include <gtest/gtest.h>

#include <QStringList>

#include "common/DeviceTestSupport.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxProblems.h"

namespace vela {
namespace {

using testing::PortRec;
using testing::PortsReport;
using testing::TFakeClock;

// Every box of a manager gets a MAC that differs only in its last byte, counted from 1 in plan
// order by Make, which is why the expected texts name 02:56:4C:00:00:01 for the first box.
TEmac MacOf(uint8_t Last) { return {0x02, 0x56, 0x4C, 0x00, 0x00, Last}; }

// A disabled port with no protocol, the default for both ports of a plan, so a plan names only the
// ports that matter.
const TOnePortSetup kOff = PortRec(P_Disabled, tyxp_none);

// One two-port box per plan; Make gives it the name, the IP 127.0.0.Ip and the two port setups.
struct TBoxPlan {
  const char* Name;
  uint8_t Ip;  // 127.0.0.Ip
  TOnePortSetup Port1 = kOff;
  TOnePortSetup Port2 = kOff;
};

class TyxProblemsTest : public ::testing::Test {
 protected:
  // Frees whichever manager the last Make built.
  void TearDown() override { FreeObj(fBoxes); }

  // A manager with a two-port box per plan, as their reports make them.
  TTyxBoxes& Make(const std::vector<TBoxPlan>& Plans) {
    // Each call replaces the manager, so a reference returned by an earlier Make must not be used
    // after the next one.
    FreeObj(fBoxes);
    fBoxes = TTyxBoxes::Create(false);
    uint8_t mac = 1;
    for (const TBoxPlan& plan : Plans) {
      // E_Tyx2_10 is a two-port kind, matching the two port setups each plan carries.
      auto* box = static_cast<TTyxBox*>(
          fBoxes->FindOrCreateBox(E_Tyx2_10, QString::fromUtf8(plan.Name), true, MacOf(mac++), 0x7F000000u + plan.Ip));
      // The status report is what gives the box its port setups, as a box on the network would
      // send them.
      TTyxStatusReport report = PortsReport(*box, {plan.Port1, plan.Port2});
      // The name as the box reports it, empty too.
      report.HasSettings = true;
      report.Name = QString::fromUtf8(plan.Name);
      box->TakeStatusReport(report);
    }
    return *fBoxes;
  }
  TVelaObject* Box(int I) const { return fBoxes->BoxAt(I); }

  // Texts are kept in the order Problems() holds them, so the list comparisons also check the
  // order of problems.
  static QStringList Texts(const TTyxProblems& Problems) {
    QStringList out;
    for (const TTyxProblem& p : Problems.Problems()) out << p.Text;
    return out;
  }

  TFakeClock fClock;
  TTyxBoxes* fBoxes = nullptr;
};

TEST_F(TyxProblemsTest, EachKindOfProblemIsFoundAndNamesTheOtherParty) {
  const TOnePortSetup artIn = PortRec(P_Dmx_In, tyxp_ArtNet, 0, 1);
  struct Case {
    const char* what;
    std::vector<TBoxPlan> boxes;
    QStringList problems;
  };
  // Universes print as the protocol counts them: Art-Net value 1 shows as Universe 1 with its
  // SubNet, while sACN value 4 shows as Universe 5 with no subnet, so a leftover subnet 3 on sACN
  // does not separate two inputs.
  const Case cases[] = {
      {"nothing wrong",
       {{"Left", 10, artIn, PortRec(P_Dmx_Out, tyxp_ArtNet, 0, 1)},
        {"Right", 11, PortRec(P_Dmx_In, tyxp_ArtNet, 0, 2)}},
       {}},
      {"two inputs on one universe",
       {{"Left", 10, artIn}, {"Right", 11, kOff, artIn}},
       {"Two DMX inputs feed Art-Net SubNet 0 Universe 1: Left port 1, Right port 2"}},
      {"the same universe on another subnet or protocol is another universe",
       {{"Left", 10, artIn},
        {"Right", 11, PortRec(P_Dmx_In, tyxp_ArtNet, 1, 1), PortRec(P_Dmx_In, tyxp_Pathport, 0, 1)}},
       {}},
      {"three inputs, counted from one on sACN",
       {{"A", 10, PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 0, 4), PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 0, 4)},
        {"B", 11, PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 0, 4)}},
       {"Three DMX inputs feed E1.31-2009 sACN Universe 5: A port 1, A port 2, B port 1"}},
      {"a subnet left over from another protocol does not part two inputs of a protocol without subnets",
       {{"A", 10, PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 3, 4)}, {"B", 11, PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 0, 4)}},
       {"Two DMX inputs feed E1.31-2009 sACN Universe 5: A port 1, B port 1"}},
      {"one IP address for two boxes",
       {{"Left", 10}, {"Right", 10}, {"Other", 12}},
       {"Two boxes have the IP address 127.0.0.10: Left, Right"}},
      {"no name", {{"", 10}, {"Right", 11}}, {"A box without a name: 02:56:4C:00:00:01"}},
      {"one name in any case",
       {{"Truss", 10}, {"truss ", 11}},
       {"Two boxes are named \u201CTruss\u201D: 02:56:4C:00:00:01, 02:56:4C:00:00:02"}},
  };
  // Each case gets a fresh checker and a fresh manager, so no problem carries over from the case
  // before.
  for (const Case& c : cases) {
    TTyxProblems problems;
    problems.Check(Make(c.boxes));
    EXPECT_EQ(Texts(problems), c.problems) << c.what;
    // Count must agree with the texts, one per problem.
    EXPECT_EQ(problems.Count(), c.problems.size()) << c.what;
  }
}

TEST_F(TyxProblemsTest, TheCellsOfAProblemCarryANoteThatNamesTheOthers) {
  const TOnePortSetup artIn = PortRec(P_Dmx_In, tyxp_ArtNet, 0, 1);
  TTyxProblems problems;
  // Left and Right share IP 10 and an Art-Net 0:1 input, and the third box has no name, so three
  // problems: the double input, the double IP and the missing name.
  problems.Check(Make({{"Left", 10, artIn}, {"Right", 10, kOff, artIn}, {"", 12}}));
  struct Case {
    int box;
    TSFieldKind fk;
    uint32_t id;
    const char* note;
  };
  // A port's cells are addressed by field id plus port index, so TYF_PortUniverse + 1 is the
  // universe of port 2. Every setup cell of a port in the problem carries the note, each naming
  // the other party, and cells outside any problem answer empty.
  const Case cases[] = {
      {0, FK_Word, TYF_PortUniverse, "Right port 2 also feeds Art-Net SubNet 0 Universe 1"},
      {0, FK_Word, TYF_PortSubNet, "Right port 2 also feeds Art-Net SubNet 0 Universe 1"},
      {0, FK_ByteKind, TYF_PortProtocol, "Right port 2 also feeds Art-Net SubNet 0 Universe 1"},
      {0, FK_ByteKind, TYF_PortMode, "Right port 2 also feeds Art-Net SubNet 0 Universe 1"},
      {1, FK_Word, TYF_PortUniverse + 1, "Left port 1 also feeds Art-Net SubNet 0 Universe 1"},
      {1, FK_Word, TYF_PortUniverse, ""},  // its first port is not part of it
      {0, FK_Special, TYF_Ip, "Right has the same IP address"},
      {1, FK_Special, TYF_Ip, "Left has the same IP address"},
      {2, FK_Special, TYF_Ip, ""},
      {2, FK_Text, TYF_Name, "This box has no name"},
      {0, FK_Text, TYF_Name, ""},
      {0, FK_Special, TYF_Mac, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(problems.NoteOf(Box(c.box), c.fk, c.id), c.note) << "box " << c.box << " field " << c.fk << "." << c.id;
  // The count text has a plural for several problems and a singular for one, as the next test
  // shows.
  EXPECT_EQ(problems.CountText(), "3 problems");
}

// Check answers true only when the problems found differ from those of the previous look.
TEST_F(TyxProblemsTest, ALookTellsWhetherAnythingChanged) {
  const TOnePortSetup artIn = PortRec(P_Dmx_In, tyxp_ArtNet, 0, 1);
  TTyxProblems problems;
  // No problem against a fresh checker that had none: nothing changed, so false.
  EXPECT_FALSE(problems.Check(Make({{"Left", 10, artIn}, {"Right", 11}})));
  EXPECT_EQ(problems.CountText(), "No problems");
  // Right's first port now feeds the same Art-Net universe as Left's first port: one problem
  // appears.
  TTyxBoxes& boxes = Make({{"Left", 10, artIn}, {"Right", 11, artIn}});
  EXPECT_TRUE(problems.Check(boxes));
  EXPECT_FALSE(problems.Check(boxes)) << "the same problems again";
  EXPECT_EQ(problems.CountText(), "1 problem");
  // The problem is gone, which is a change too.
  EXPECT_TRUE(problems.Check(Make({{"Left", 10, artIn}, {"Right", 11}})));
  EXPECT_EQ(problems.Count(), 0);
}

TEST_F(TyxProblemsTest, UnconfiguredAndDummyBoxesCarryNoNameProblems) {
  // An empty manager, so only the boxes added below take part.
  TTyxBoxes& boxes = Make({});
  // Unconfigured boxes announce themselves with their factory name, all the same.
  for (uint8_t mac : {20, 21})
    boxes.FindOrCreateBox(E_Tyx2_100_Uninitialized, QStringLiteral("TYX2 unconfigured"), true, MacOf(mac),
                          0x7F000000u + mac);
  TTyxProblems problems;
  problems.Check(boxes);
  EXPECT_EQ(problems.Count(), 0) << Texts(problems).join(" | ").toStdString();

  // This manager is not fBoxes, so the test frees it itself.
  TTyxBoxes* dummies = TTyxBoxes::Create(true);  // "/TEST": two boxes named "Dummy"
  problems.Check(*dummies);
  EXPECT_EQ(problems.Count(), 0) << Texts(problems).join(" | ").toStdString();
  FreeObj(dummies);
}

}  // namespace
}  // namespace vela

namespace vela {
namespace {

// Left has an sACN output and an input, Right an output and a disabled port, all on the same
// universe; the problem texts take the universe wording from TPortData.
TEST_F(TyxProblemsTest, DataProblemsComeFromWhatArrivesOnThePorts) {
  const TOnePortSetup sacnOut = PortRec(P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57);
  const TOnePortSetup sacnIn = PortRec(P_Dmx_In, tyxp_ACNLiteFinal, 0, 57);
  TTyxBoxes& boxes = Make({{"Left", 10, sacnOut, sacnIn}, {"Right", 11, sacnOut}});
  const struct {
    const char* What;
    TPortData Data;
    QStringList Problems;
  } cases[] = {
      {"live", {TPortDataState::Live, 0, "sACN universe 58", ""}, {}},
      {"quiet, but not yet for 3 s", {TPortDataState::NoData, 2.9, "sACN universe 58", ""}, {}},
      {"no data for 3 s: the outputs only",
       {TPortDataState::NoData, 3.0, "sACN universe 58", ""},
       {"No source has sent sACN universe 58 for 3 s (Left port 1, Right port 1)"}},
      {"two sources: every port of the universe",
       {TPortDataState::TwoSources, 0, "sACN universe 58", "Desk (127.0.0.2), Backup (127.0.0.3)"},
       {"Two sources send sACN universe 58: Desk (127.0.0.2), Backup (127.0.0.3) (Left port 1, Left port 2, Right "
        "port 1)"}},
      {"not monitored", {TPortDataState::NotMonitored, 10, "sACN universe 58", ""}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTyxProblems problems;
    // Disabled ports get an empty TPortData, so Right port 2 appears in no problem.
    problems.PortData = [&](const TTyxBox& Box, int Port) {
      return Box.PortMode(Port) == P_Disabled ? TPortData{} : c.Data;
    };
    problems.Check(boxes);
    EXPECT_EQ(Texts(problems), c.Problems);
    // The note sits on the universe cell of each port concerned.
    const QString note = problems.NoteOf(Box(1), FK_Word, TYF_PortUniverse + 0);
    EXPECT_EQ(note.isEmpty(), c.Problems.isEmpty()) << note.toStdString();
  }
  // Without PortData no data problem is sought, and these boxes have no setup problem: one input,
  // distinct names and IPs.
  TTyxProblems without;
  without.Check(boxes);
  EXPECT_EQ(without.Count(), 0) << "nothing is looked for while no receiver tells";
}

}  // namespace
}  // namespace vela
