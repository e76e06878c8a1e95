// The bound choice box and check box driven by key and mouse input.
#include <QAbstractItemView>
#include <QTest>

#include "ControlFixtures.h"
#include "browser/VelaCheckBox.h"
#include "browser/VelaComboBox.h"
#include "framework/StatusList.h"

using namespace vela;
using namespace vela::testing;

namespace {

// Binds the box to the Choice field as a word kind, sets the object last, and shows the box
// focused for the key and mouse tests.
class ChoiceTest : public ControlTest {
 protected:
  void Bind(TsaComboBox& box) {
    box.SetFieldKind(FK_WordKind);
    box.SetFieldId(kChoice);
    box.SetMyObject(obj);
    ShowFocused(&box);
  }
};

QStringList Texts(const QComboBox& box) {
  QStringList texts;
  for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
  return texts;
}

// The kind supplies the three item texts. Choice starts at 20, which shows as "Twenty".
TEST_F(ChoiceTest, OffersTheChoiceTextsAndShowsTheFieldValue) {
  TsaComboBox box;
  Bind(box);
  EXPECT_EQ(Texts(box), (QStringList{"Ten", "Twenty", "Thirty"}));
  EXPECT_EQ(box.currentText(), QStringLiteral("Twenty"));
}

// Row 2 is the third item, "Thirty". Clicking it closes the list and writes 30.
TEST_F(ChoiceTest, PickingAnItemWithTheMouseWritesItsValue) {
  TsaComboBox box;
  Bind(box);
  box.showPopup();
  QAbstractItemView* list = box.view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  const QRect r = list->visualRect(list->model()->index(2, 0));
  QTest::mouseMove(list->viewport(), r.center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(obj->Choice, 30);
  EXPECT_EQ(box.currentText(), QStringLiteral("Thirty"));
}

// From "Twenty", Up and then Return picks "Ten", which writes 10.
TEST_F(ChoiceTest, PickingAnItemWithTheKeysWritesItsValue) {
  TsaComboBox box;
  Bind(box);
  box.showPopup();
  QAbstractItemView* list = box.view();
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(obj->Choice, 10);
  EXPECT_EQ(box.currentText(), QStringLiteral("Ten"));
}

// Typing "T" leaves Choice at 20; only the arrow key moves it, from 20 to 30.
TEST_F(ChoiceTest, ClosedBoxArrowKeyWritesAndTypedCharactersAreIgnored) {
  TsaComboBox box;
  Bind(box);
  QTest::keyClicks(&box, QStringLiteral("T"));
  EXPECT_EQ(obj->Choice, 20);
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(obj->Choice, 30);
}

// The status listener is added straight to the list with ST_2. Its delivery waits for StatusPass.
TEST_F(ChoiceTest, NotificationAndStatusDeliveryReadTheValueAgain) {
  TsaComboBox box;
  Bind(box);
  obj->Choice = 10;
  obj->SetDataChanged(FK_WordKind, kChoice, false);
  EXPECT_EQ(box.currentText(), QStringLiteral("Ten"));
  TheStatusList()->AddStatusListener(obj, &box, {}, {ST_2});
  obj->Choice = 30;
  obj->SetStatus(ST_2, true);
  StatusPass();
  EXPECT_EQ(box.currentText(), QStringLiteral("Thirty"));
}

// With items added by the host and an integer field, the value is used as an item index. 1 shows
// "b", and Down writes index 2.
TEST_F(ChoiceTest, HostItemsShowTheValueAsIndexAndWriteTheIndex) {
  TsaComboBox box;
  box.addItems({"a", "b", "c"});
  box.SetFieldKind(FK_Integer);
  box.SetFieldId(kInt);
  obj->Int = 1;
  box.SetMyObject(obj);
  ShowFocused(&box);
  EXPECT_EQ(box.currentText(), QStringLiteral("b"));
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(obj->Int, 2);
}

// Up would write 10. The handler receives that value as two bytes and returns true, so Choice
// stays at 20.
TEST_F(ChoiceTest, OnSetFieldTakesTheChoice) {
  TsaComboBox box;
  uint16_t seen = 0;
  box.OnSetField = [&](QObject*, TVelaObject*, TSFieldKind, uint32_t, const void* data) {
    std::memcpy(&seen, data, 2);
    return true;
  };
  Bind(box);
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(obj->Choice, 20);
}

TEST_F(ChoiceTest, UnbindingClearsTheItems) {
  TsaComboBox box;
  Bind(box);
  box.SetMyObject(nullptr);
  EXPECT_EQ(box.count(), 0);
}

// Graphic drawing limits the list to 8 visible items, each at least 32 pixels tall.
TEST_F(ChoiceTest, GraphicItemsAreTallAndFewer) {
  TsaComboBox box;
  box.SetDrawGr(true);
  Bind(box);
  EXPECT_EQ(box.maxVisibleItems(), 8);
  EXPECT_GE(box.view()->sizeHintForRow(0), 32);
}

// ---- check box

class CheckTest : public ControlTest {};

TEST_F(CheckTest, ClickTogglesABoolField) {
  TsaCheckBox box;
  box.SetFieldKind(FK_Bool);
  box.SetFieldId(kFlag);
  box.SetMyObject(obj);
  ShowFocused(&box);
  EXPECT_FALSE(box.isChecked());
  // The click lands at x 6, halfway down the box, and Space then toggles it back.
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box.height() / 2));
  EXPECT_TRUE(obj->Flag);
  EXPECT_TRUE(box.isChecked());
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_FALSE(obj->Flag);
  EXPECT_FALSE(box.isChecked());
}

// Bit offset 3 means the box controls the value 8. Bits starts at 5; checking gives 5 | 8 = 13,
// and unchecking gives 5 again.
TEST_F(CheckTest, BitOfAByteFieldIsSetAndCleared) {
  TsaCheckBox box;
  box.SetFieldKind(FK_Byte);
  box.SetFieldId(kBits);
  box.SetBitOffset(3);
  box.SetMyObject(obj);
  ShowFocused(&box);
  EXPECT_FALSE(box.isChecked());
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_EQ(obj->Bits, 13);
  EXPECT_TRUE(box.isChecked());
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_EQ(obj->Bits, 5);
  EXPECT_FALSE(box.isChecked());
}

// Setting bit 0 of 100 would give 101, which the object refuses. Word stays 100 and the box stays
// unchecked, then follows the notified Word of 1.
TEST_F(CheckTest, TheBoxFollowsTheObjectNotTheClick) {
  TsaCheckBox box;
  box.SetFieldKind(FK_Word);
  box.SetFieldId(kWord);
  box.SetBitOffset(0);
  obj->RefusedWord = 101;  // setting bit 0 of 100 is refused
  box.SetMyObject(obj);
  ShowFocused(&box);
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_EQ(obj->Word, 100);
  EXPECT_FALSE(box.isChecked());
  obj->Word = 1;
  obj->SetDataChanged(FK_Word, kWord, false);
  EXPECT_TRUE(box.isChecked());
}

TEST_F(CheckTest, UnboundBoxIgnoresClicks) {
  TsaCheckBox box;
  ShowFocused(&box);
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_FALSE(box.isChecked());
}

// The grandchild is owned through the child's subs. Freeing the child must unbind both boxes and
// empty the choice items.
TEST_F(CheckTest, DeletingAnOwnerOfTheObjectUnbindsCheckAndChoiceBox) {
  TFields* child = SNew<TFields>();
  TFields* grandchild = SNew<TFields>();
  obj->CreateStdSubs();
  obj->SInsert(child);
  child->CreateStdSubs();
  child->SInsert(grandchild);
  TsaCheckBox check;
  check.SetFieldKind(FK_Bool);
  check.SetFieldId(kFlag);
  check.SetMyObject(grandchild);
  TsaComboBox choice;
  choice.SetFieldKind(FK_WordKind);
  choice.SetFieldId(kChoice);
  choice.SetMyObject(grandchild);
  ASSERT_EQ(check.MyObject(), grandchild);
  ASSERT_GT(choice.count(), 0);
  obj->SFree(child);
  EXPECT_EQ(check.MyObject(), nullptr);
  EXPECT_EQ(choice.MyObject(), nullptr);
  EXPECT_EQ(choice.count(), 0);
}

}  // namespace
