// The up-down associated with a bound text edit: it shows the field, an
// operator's step by mouse or key writes it, the host may refuse a step, and
// it follows the edit in and out of sight.
#include <QHBoxLayout>
#include <QTest>
#include <vector>

#include "ControlFixtures.h"
#include "browser/UpDown.h"
#include "browser/VelaEdit.h"
#include "framework/SConstants.h"

using namespace vela;
using namespace vela::testing;

namespace {

// An edit with an up-down beside it on one parent, as frames place them.
class UpDownTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    auto* row = new QHBoxLayout(&parent);
    edit = new TsaEdit(&parent);
    updown = new TUpDown(&parent);
    row->addWidget(edit);
    row->addWidget(updown);
    edit->SetFieldKind(FK_Word);
    edit->SetFieldId(kWord);
    updown->SetMin(1);
    updown->SetMax(300);
    updown->SetAssociate(edit);
  }
  void TearDown() override {
    // The controls let go of the object before it goes.
    edit->SetMyObject(nullptr);
    ControlTest::TearDown();
  }
  void ClickArrow(bool Up) {
    QTest::mouseClick(updown, Qt::LeftButton, Qt::NoModifier,
                      QPoint(updown->width() / 2, Up ? updown->height() / 4 : updown->height() * 3 / 4));
  }

  QWidget parent;
  TsaEdit* edit = nullptr;
  TUpDown* updown = nullptr;
};

TEST_F(UpDownTest, ShowsTheFieldAsItsPositionCountedFromOneWithZeroAsOne) {
  edit->SetZeroAsOne(true);
  edit->SetMyObject(obj);
  EXPECT_EQ(updown->Position(), 101);
  EXPECT_EQ(edit->text(), "101");
  obj->Word = 7;
  obj->SetDataChanged(FK_Word, kWord, false);
  EXPECT_EQ(updown->Position(), 8) << "the up-down follows the object";
  EXPECT_EQ(edit->text(), "8");
  // A value beyond the range shows as the nearest end of it.
  obj->Word = 500;
  obj->SetDataChanged(FK_Word, kWord, false);
  EXPECT_EQ(updown->Position(), 300);
  EXPECT_EQ(edit->text(), "300");
}

TEST_F(UpDownTest, AStepByMouseOrKeyIsWrittenToTheField) {
  edit->SetZeroAsOne(true);
  edit->SetMyObject(obj);
  ShowFocused(edit);
  struct TCase {
    const char* How;
    std::function<void()> Do;
    uint16_t Written;
  };
  const std::vector<TCase> cases = {
      {"up arrow clicked", [&] { ClickArrow(true); }, 101},
      {"down arrow clicked", [&] { ClickArrow(false); }, 100},
      {"Up key in the edit", [&] { QTest::keyClick(edit, Qt::Key_Up); }, 101},
      {"Down key in the edit", [&] { QTest::keyClick(edit, Qt::Key_Down); }, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.How);
    obj->Writes = 0;
    c.Do();
    EXPECT_EQ(obj->Word, c.Written);
    EXPECT_EQ(obj->Writes, 1) << "one step, one write";
    EXPECT_EQ(edit->text(), QString::number(c.Written + 1));
  }
  // Leaving the edit afterwards writes nothing more: the text is the object's.
  obj->Writes = 0;
  edit->clearFocus();
  EXPECT_EQ(obj->Writes, 0);
}

TEST_F(UpDownTest, ARefusedWriteShowsTheObjectsValueAgain) {
  obj->Word = 998;
  obj->RefusedWord = 999;
  updown->SetMax(2000);
  edit->SetMyObject(obj);
  ShowFocused(edit);
  ClickArrow(true);
  EXPECT_EQ(obj->Word, 998);
  EXPECT_EQ(updown->Position(), 998);
  EXPECT_EQ(edit->text(), "998");
}

TEST_F(UpDownTest, TheHostSeesEveryProposedPositionAndMayRefuseIt) {
  edit->SetMyObject(obj);
  updown->SetMax(101);
  ShowFocused(edit);
  std::vector<std::pair<int, TUpDownDirection>> asked;
  bool allow = false;
  updown->OnChangingEx = [&](QObject* Sender, int NewValue, TUpDownDirection Direction) {
    EXPECT_EQ(Sender, updown);
    asked.emplace_back(NewValue, Direction);
    return allow;
  };
  obj->Writes = 0;
  ClickArrow(true);
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(asked, (std::vector<std::pair<int, TUpDownDirection>>{{101, updUp}, {99, updDown}}));
  EXPECT_EQ(updown->Position(), 100) << "a refused step leaves the position";
  EXPECT_EQ(obj->Writes, 0);

  // At the top of the range the host still hears the step beyond it; allowed,
  // the position stays at the top and nothing is written.
  allow = true;
  ClickArrow(true);
  EXPECT_EQ(obj->Word, 101);
  asked.clear();
  obj->Writes = 0;
  ClickArrow(true);
  EXPECT_EQ(asked, (std::vector<std::pair<int, TUpDownDirection>>{{102, updUp}}));
  EXPECT_EQ(updown->Position(), 101);
  EXPECT_EQ(obj->Writes, 0);
}

TEST_F(UpDownTest, WithoutAnObjectTheEditShowsThePositionAndWritesNothing) {
  updown->SetPosition(42);
  EXPECT_EQ(edit->text(), "42");
  ShowFocused(edit);
  ClickArrow(true);
  EXPECT_EQ(edit->text(), "43");
  EXPECT_EQ(obj->Writes, 0);
  updown->SetMax(40);
  EXPECT_EQ(edit->text(), "40") << "a narrower range moves the position into it";
}

TEST_F(UpDownTest, FollowsTheEditInAndOutOfSightAndEnabledState) {
  parent.show();
  ASSERT_TRUE(updown->isVisible());
  edit->hide();
  EXPECT_FALSE(updown->isVisible());
  edit->show();
  EXPECT_TRUE(updown->isVisible());
  edit->setEnabled(false);
  EXPECT_FALSE(updown->isEnabled());
  const int before = updown->Position();
  ClickArrow(true);
  EXPECT_EQ(updown->Position(), before) << "a disabled up-down does not step";
  edit->setEnabled(true);
  EXPECT_TRUE(updown->isEnabled());
}

}  // namespace
