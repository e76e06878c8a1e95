// Commands a box is watched for: its reports confirm them, answer them with
// a third value, or keep the old value, after which the same bytes go out
// once more and then the field is marked as not taken, told in the event
// stream and counted among the problems with a note on its cell.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include "common/DeviceTestSupport.h"
#include "tyx/TyxBoxEvents.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxProblems.h"

namespace vela {
namespace {

using testing::PortRec;
using testing::PortsReport;
using testing::TFakeClock;

const TEmac kMac = {0x02, 0x56, 0x4C, 0x10, 0x00, 0x07};  // a TYX2-10
constexpr uint32_t kIp = 0x7F00000Au;                     // 127.0.0.10

class TCapture : public ITyxCommandSender {
 public:
  void SendToBox(TCustomTyxBox&, const QByteArray& Packet) override { Packets.push_back(Packet); }
  std::vector<QByteArray> Packets;
};

// A manager with "Stage Left", a two-port box whose port 2 outputs DMX pool
// universe 5 (stored 4), fed report datagrams as the socket would feed them.
class TyxEditWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fBoxes = TTyxBoxes::Create(false);
    Report(4);
    fBox = static_cast<TTyxBox*>(fBoxes->BoxAt(0));
    fBox->SetCommandSender(&fSent);
  }
  void TearDown() override { FreeObj(fBoxes); }

  // A report whose port 2 carries the stored universe, and the name.
  void Report(uint16_t Universe, const QString& Name = QStringLiteral("Stage Left")) {
    TTyxStatusReport report;
    report.ReportType = RT_TwoPortBox;
    report.Mac = kMac;
    report.HasPorts = true;
    report.SVersion = {0, 0, 6, 1};
    report.Ports = {PortRec(P_Dmx_Out, tyxp_VelaPool, 0, 1), PortRec(P_Dmx_Out, tyxp_VelaPool, 0, Universe)};
    report.HasSettings = true;
    report.Name = Name;
    report.LedsLevel = 255;
    fBoxes->HandleStatusDatagram(BytesOf(BuildStatusReport(report)), kIp);
  }
  QStringList ProblemTexts() {
    fProblems.Check(*fBoxes);
    QStringList out;
    for (const TTyxProblem& p : fProblems.Problems()) out << p.Text;
    return out;
  }

  TFakeClock fClock;
  TTyxBoxes* fBoxes = nullptr;
  TTyxBox* fBox = nullptr;
  TCapture fSent;
  TTyxProblems fProblems;
};

// Universe 7 (stored 6) is asked for; the reports then carry these universes.
struct TWatchCase {
  const char* Name;
  std::vector<uint16_t> Reports;
  size_t Sends;  // the command, and once more after two old reports
  bool Marked;   // after the last report
};

const TWatchCase kWatchCases[] = {
    {"ConfirmedAtOnce", {6}, 1, false},
    {"OneReportLate", {4, 6}, 1, false},
    {"LostOnceThenTaken", {4, 4, 6}, 2, false},
    {"NeverTaken", {4, 4, 4}, 2, true},
    {"ThirdValueIsNoRefusal", {4, 8}, 1, false},
    {"MarkLastsWhileTheOldValueStays", {4, 4, 4, 4, 4}, 2, true},
    {"MarkEndsWhenTheValueChanges", {4, 4, 4, 9}, 2, false},
};

void PrintTo(const TWatchCase& c, std::ostream* os) { *os << c.Name; }

class TyxEditWatchCase : public TyxEditWatchTest, public ::testing::WithParamInterface<TWatchCase> {};

TEST_P(TyxEditWatchCase, EndsConfirmedOrMarkedNeverSilently) {
  const TWatchCase& c = GetParam();
  fBox->SetPortUniverse(1, 6);
  ASSERT_EQ(fSent.Packets.size(), 1u);
  const QByteArray command = fSent.Packets.front();
  for (const uint16_t universe : c.Reports) Report(universe);
  ASSERT_EQ(fSent.Packets.size(), c.Sends);
  for (const QByteArray& packet : fSent.Packets) EXPECT_EQ(packet, command);  // the same bytes
  if (c.Marked) {
    EXPECT_EQ(
        fBox->EditWatch().NotTaken(),
        (std::vector<TTyxNotTaken>{{QStringLiteral("port2.universe"), QStringLiteral("7"), QStringLiteral("5")}}));
  } else {
    EXPECT_TRUE(fBox->EditWatch().NotTaken().empty());
  }
  EXPECT_FALSE(fBox->EditWatch().Waiting());
}

INSTANTIATE_TEST_SUITE_P(Reports, TyxEditWatchCase, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TyxEditWatchTest, ANotTakenFieldIsToldAndMarksItsCellUntilEditedAgain) {
  QSignalSpy events(&fBoxes->Events(), &TTyxBoxEvents::BoxEvent);
  fBox->SetPortUniverse(1, 6);
  for (int i = 0; i < 3; ++i) Report(4);

  QStringList notTaken;
  for (const QList<QVariant>& e : events) {
    const auto event = e.at(0).value<TTyxBoxEvent>();
    if (event.Kind == TTyxEventKind::NotTaken) notTaken << event.Text();
  }
  ASSERT_EQ(notTaken.size(), 1);
  EXPECT_EQ(notTaken.first(), QStringLiteral("not taken TYX2-10 \"Stage Left\" 02:56:4C:10:00:07 127.0.0.10: the box "
                                             "did not take port2.universe 7 (still 5)"));

  EXPECT_EQ(ProblemTexts(), QStringList{QStringLiteral("Stage Left port 2 did not take universe 7 (still 5)")});
  EXPECT_EQ(fProblems.NoteOf(fBox, FK_Word, TYF_PortUniverse + 1),
            QStringLiteral("Stage Left did not take universe 7 (still 5)"));
  EXPECT_EQ(fProblems.NoteOf(fBox, FK_Word, TYF_PortUniverse + 0), QString());

  // Asking again starts afresh: no mark while the new command is watched.
  fBox->SetPortUniverse(1, 7);
  EXPECT_EQ(ProblemTexts(), QStringList());
  Report(7);
  EXPECT_FALSE(fBox->EditWatch().Waiting());
  EXPECT_EQ(ProblemTexts(), QStringList());
}

TEST_F(TyxEditWatchTest, NameAndLedsAreWatchedToo) {
  fBox->SetBoxName(QStringLiteral("  Stage Right "));
  fBox->SendLeds(false);
  ASSERT_EQ(fSent.Packets.size(), 2u);
  for (int i = 0; i < 3; ++i) Report(4);
  EXPECT_EQ(fSent.Packets.size(), 4u);
  EXPECT_EQ(ProblemTexts(), (QStringList{QStringLiteral("Stage Left did not take name \u201CStage Right\u201D "
                                                        "(still \u201CStage Left\u201D)"),
                                         QStringLiteral("Stage Left did not take leds Off (still On)")}));
  EXPECT_FALSE(fProblems.NoteOf(fBox, FK_Text, TYF_Name).isEmpty());
  EXPECT_FALSE(fProblems.NoteOf(fBox, FK_Bool, TYF_Leds).isEmpty());
  // The name taken at last ends its mark; the LEDs stay marked.
  Report(4, QStringLiteral("Stage Right"));
  EXPECT_EQ(ProblemTexts(), QStringList{QStringLiteral("Stage Right did not take leds Off (still On)")});
}

TEST_F(TyxEditWatchTest, AWatchedBoxsRepeatedReportsAreLookedAtInFull) {
  // Identical reports normally take a short way that looks at nothing; a
  // watched box must see each of them.
  for (int i = 0; i < 3; ++i) Report(4);
  fBox->SetPortUniverse(1, 6);
  for (int i = 0; i < 3; ++i) Report(4);
  EXPECT_EQ(fSent.Packets.size(), 2u);
  EXPECT_EQ(fBox->EditWatch().NotTaken().size(), 1u);
}

TEST_F(TyxEditWatchTest, GivingUpSendsWhatWasNotRepeatedOnce) {
  fBox->SetPortUniverse(1, 6);
  fBox->RepeatWaitingCommands();
  fBox->RepeatWaitingCommands();
  ASSERT_EQ(fSent.Packets.size(), 2u);
  EXPECT_EQ(fSent.Packets[1], fSent.Packets[0]);
  Report(4);
  Report(4);
  EXPECT_EQ(fSent.Packets.size(), 2u);  // already repeated
}

}  // namespace
}  // namespace vela
