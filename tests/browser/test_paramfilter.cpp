// The parameter filter, the browser toolbar and the header line.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "BrowserFixtures.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserToolbar.h"
#include "browser/ObjectHeader.h"
#include "browser/ParamFilter.h"

using namespace vela;
using namespace vela::testing;

namespace {

class ParamFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    filter.resize(1200, 26);
    filter.show();
    // Each call of OnFilterChanged is counted, so tests can tell when a change was raised and when
    // it was not.
    filter.OnFilterChanged = [this](TParameterFilter*) { ++changes; };
  }
  void Click(QToolButton* b, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Clicks at the button's centre; the modifiers let tests send shift-clicks.
    QTest::mouseClick(b, Qt::LeftButton, mods, b->rect().center());
  }
  TParameterFilter filter;
  int changes = 0;
};

TEST_F(ParamFilterTest, StartsWithAllGroupsAndAuto) {
  // 63 has all six group bits set and 127 all seven display values; Auto is the starting display
  // value.
  EXPECT_EQ(filter.PFilter().ToBits(), 63);
  EXPECT_EQ(filter.DisplayValue(), DS_Auto);
  EXPECT_EQ(filter.ValidDisplay().ToBits(), 127);
  EXPECT_TRUE(filter.AutoButton->isChecked());
  EXPECT_TRUE(filter.ColorButton->isChecked());
  EXPECT_TRUE(filter.FollowConsoleButton->isHidden());
  // The dynamic group's button is shown pressed, not greyed, and stays pressed.
  EXPECT_TRUE(filter.ToolButton2->isEnabled());
  EXPECT_TRUE(filter.ToolButton2->isChecked());
  // Clicking the dynamic group's button leaves it pressed and raises no change.
  Click(filter.ToolButton2);
  EXPECT_TRUE(filter.ToolButton2->isChecked());
  EXPECT_EQ(changes, 0);
}

TEST_F(ParamFilterTest, PlainClickChoosesOneGroupShiftClickToggles) {
  // A plain click keeps only the clicked group; a shift-click toggles one group, so shift-clicking
  // the only group leaves the filter empty.
  Click(filter.ColorButton);
  EXPECT_EQ(filter.PFilter(), TPFilters{FL_Color});
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(filter.ColorButton->isChecked());
  EXPECT_FALSE(filter.FocusButton->isChecked());
  Click(filter.ColorButton, Qt::ShiftModifier);
  EXPECT_TRUE(filter.PFilter().Empty());
  EXPECT_FALSE(filter.ColorButton->isChecked());
  EXPECT_EQ(changes, 2);
  Click(filter.BeamButton, Qt::ShiftModifier);
  Click(filter.ExtraButton, Qt::ShiftModifier);
  EXPECT_EQ(filter.PFilter(), (TPFilters{FL_Beam, FL_Extra}));
  // A plain click on ToolButton1 brings back all six groups (63).
  Click(filter.ToolButton1);
  EXPECT_EQ(filter.PFilter().ToBits(), 63);
  EXPECT_TRUE(filter.FocusButton->isChecked());
}

TEST_F(ParamFilterTest, ClickingThePlainGroupAgainRaisesNothing) {
  Click(filter.PatternButton);
  // Clicking the group that is already the only one raises no second change.
  Click(filter.PatternButton);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(filter.PatternButton->isChecked()) << "the group stays pressed";
}

TEST_F(ParamFilterTest, DisplayValue) {
  // Setting the value it already has raises nothing.
  filter.SetDisplayValue(DS_Auto);
  EXPECT_EQ(changes, 0) << "unchanged value raises nothing";
  Click(filter.TimeButton);
  EXPECT_EQ(filter.DisplayValue(), DS_Time);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(filter.TimeButton->isChecked());
  EXPECT_FALSE(filter.AutoButton->isChecked());
  // Display buttons act as one choice: clicking the pressed one keeps it pressed and raises
  // nothing.
  Click(filter.TimeButton);
  EXPECT_TRUE(filter.TimeButton->isChecked());
  EXPECT_EQ(changes, 1);
  filter.SetDisplayValue(DS_PackedPalettes);
  EXPECT_TRUE(filter.CompressedButton->isChecked());
  // DisplayButton returns the same button for DS_Value and for 128 + DS_Value, and nullptr for 7,
  // which has no button.
  EXPECT_EQ(filter.DisplayButton(128 + DS_Value), filter.ValueButton);
  EXPECT_EQ(filter.DisplayButton(7), nullptr);
}

TEST_F(ParamFilterTest, ValidDisplayHidesTheOtherButtons) {
  filter.SetValidDisplay(TValidDisplay{DS_Auto, DS_Value});
  int hidden = 0;
  // There are seven display actions; with only Auto and Value valid, five are hidden.
  for (int v = 0; v < 7; ++v) hidden += filter.DisplayAction(v)->isVisible() ? 0 : 1;
  EXPECT_EQ(hidden, 5);
  EXPECT_TRUE(filter.DisplayAction(DS_Auto)->isVisible());
  EXPECT_TRUE(filter.DisplayAction(DS_Value)->isVisible());
  // The buttons' own visibility follows the actions only after the events are processed.
  QApplication::processEvents();  // the tool bar lays its buttons out
  EXPECT_FALSE(filter.TimeButton->isVisible());
  EXPECT_TRUE(filter.ValueButton->isVisible());
}

TEST_F(ParamFilterTest, FollowConsoleNoticeOnlyWhenTheButtonIsShownAndPressed) {
  uint32_t record[5] = {0, 0, 0, 0, 3};
  // A WM_ToolNotice with code 11 whose record carries 3 in its fifth word.
  TMessage notice{WM_ToolNotice, 11, reinterpret_cast<intptr_t>(record), 0};
  // With the follow-console button hidden the notice changes nothing.
  filter.Dispatch(notice);
  EXPECT_EQ(filter.PFilter().ToBits(), 63);
  filter.FollowConsoleButton->show();
  filter.FollowConsoleButton->setChecked(true);
  filter.Dispatch(notice);
  // Shown and pressed, the button lets the notice through: 3 selects FL_Beam only, and 9 brings
  // back all groups.
  EXPECT_EQ(filter.PFilter(), TPFilters{FL_Beam});
  record[4] = 9;
  filter.Dispatch(notice);
  EXPECT_EQ(filter.PFilter().ToBits(), 63);
  notice.WParam = 12;
  record[4] = 1;
  filter.Dispatch(notice);
  EXPECT_EQ(filter.PFilter().ToBits(), 63) << "other codes are not for the filter";
}

// ---------------------------------------------------------------------------
// Toolbar

// A node that may refuse deletion and may accept its copies.
class TEditable : public TFolder {
  // DeleteOk fails while RefuseDelete is set; GetStdSubTypes offers TEditable, plus TFolder with
  // TwoKinds; Acceptdrop counts its calls and returns the owner only with AcceptCopies.
  VELA_CLASS(TEditable, TFolder)
  TEditable() = default;
  explicit TEditable(const QString& n) : TFolder(n) {}
  bool DeleteOk(TVelaObject* S) override { return !RefuseDelete && TFolder::DeleteOk(S); }
  int GetStdSubTypes(TClassArr& Arr) override {
    Arr = {TEditable::StaticClass()};
    if (TwoKinds) Arr.push_back(TFolder::StaticClass());
    return static_cast<int>(Arr.size());
  }
  TVelaObject* Acceptdrop(TVelaObject* From, TSDropkind& Kind, TSDropMode Mode, Qt::KeyboardModifiers Shift) override {
    ++AcceptAsked;
    (void)From, (void)Kind, (void)Mode, (void)Shift;
    return AcceptCopies ? SOwner() : nullptr;
  }
  bool RefuseDelete = false;
  bool TwoKinds = false;
  bool AcceptCopies = false;
  int AcceptAsked = 0;
};
VELA_CLASS_IMPL(TEditable, TFolder)

class ToolbarTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The class is registered under the name "Editable" before any TEditable is built; root gets
    // subs a, b and c.
    RegisterObjType(9010, TEditable::StaticClass(), QStringLiteral("Editable"));
    root = SNew<TEditable>(QStringLiteral("root"));
    roots.push_back(root);
    for (const char* n : {"a", "b", "c"}) {
      auto* s = SNew<TEditable>(QString::fromLatin1(n));
      root->SInsert(s);
      subs.push_back(s);
    }
    browser = NewBrowser();
    browser->SetRootObject(root);
    bar.SetMyBrowser(browser);
  }
  TEditable* root = nullptr;
  std::vector<TEditable*> subs;
  TVelaBrowser* browser = nullptr;
  TBrowserTopToolbar bar;
};

TEST_F(ToolbarTest, TheTrackButtonTakesTheBrowsersAction) {
  EXPECT_EQ(bar.TrackButton->defaultAction(), browser->Track1());
  EXPECT_EQ(bar.BrowseObject(), root);
  // Dropping the browser also drops the track button's action.
  bar.SetMyBrowser(nullptr);
  EXPECT_EQ(bar.TrackButton->defaultAction(), nullptr);
}

TEST_F(ToolbarTest, WithTheRootFocusedTheSiblingCommandsDoNothing) {
  bar.SetFocusedObject(root);
  EXPECT_FALSE(bar.NewSibling->isEnabled());
  EXPECT_FALSE(bar.Clone1->isEnabled());
  EXPECT_FALSE(bar.MoveUp->isEnabled());
  EXPECT_FALSE(bar.MoveDown->isEnabled());
  // Even triggered they change nothing.
  for (QAction* a : {bar.NewSibling, bar.Clone1, bar.Delete, bar.MoveUp, bar.MoveDown}) {
    a->setEnabled(true);
    a->trigger();
  }
  EXPECT_EQ(root->Subcount(), 3);
  EXPECT_EQ(confirmations, 0);
}

TEST_F(ToolbarTest, MoveEnablingFollowsThePlace) {
  bar.SetFocusedObject(subs[0]);
  // The first sub cannot move up and the last cannot move down.
  EXPECT_FALSE(bar.MoveUp->isEnabled());
  EXPECT_TRUE(bar.MoveDown->isEnabled());
  bar.SetFocusedObject(subs[2]);
  EXPECT_TRUE(bar.MoveUp->isEnabled());
  EXPECT_FALSE(bar.MoveDown->isEnabled());
  bar.MoveUp->trigger();
  // Moving c up puts it at index 1; in the model it sits as row 1 under the root's row.
  EXPECT_EQ(root->SIndexof(subs[2]), 1);
  EXPECT_EQ(browser->Selected(), subs[2]) << "the moved object is shown";
  const QModelIndex rootRow = browser->Model()->index(0, 0);
  EXPECT_EQ(browser->Model()->index(1, 0, rootRow).data().toString(), "c");
}

TEST_F(ToolbarTest, SortedSubsCannotBeMoved) {
  auto* sorted = SNew<TFolder>(QStringLiteral("sorted"));
  // The folder's default collection is freed before a TWordIdColl is set silently in its place;
  // move up and move down are then off for its subs.
  FreeObj(sorted->Subobjects());
  sorted->SetsubsSilent(SNew<TWordIdColl>());
  roots.push_back(sorted);
  auto* x = SNew<TEditable>(QStringLiteral("x"));
  auto* y = SNew<TEditable>(QStringLiteral("y"));
  sorted->SInsert(x);
  sorted->SInsert(y);
  bar.SetFocusedObject(x);
  EXPECT_FALSE(bar.MoveUp->isEnabled());
  EXPECT_FALSE(bar.MoveDown->isEnabled());
}

TEST_F(ToolbarTest, NewSubButtonDropsDownWhenThereAreSeveralKinds) {
  // Before any object is focused the button has its drop-down arrow.
  EXPECT_EQ(bar.NewSubButton->menu(), bar.PopupMenu1);
  EXPECT_EQ(bar.NewSubButton->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(bar.NewSubButton->defaultAction(), bar.NewSub);
  bar.SetFocusedObject(subs[0]);
  // One sub kind: the plain NewSub action, no menu.
  EXPECT_EQ(bar.NewSubButton->menu(), nullptr);
  EXPECT_EQ(bar.NewSubButton->defaultAction(), bar.NewSub);
  subs[1]->TwoKinds = true;
  bar.SetFocusedObject(subs[1]);
  EXPECT_EQ(bar.NewSubButton->menu(), bar.PopupMenu1);
  EXPECT_TRUE(bar.Defaultsub1->isVisible());
  EXPECT_TRUE(bar.Sub11->isVisible());
  // With two kinds the second entry is labelled "Folder" and creates a TFolder under the focused
  // object.
  EXPECT_EQ(bar.Sub11->text(), "Folder");
  EXPECT_FALSE(bar.Sub21->isVisible());
  bar.Sub11->trigger();
  ASSERT_EQ(subs[1]->Subcount(), 1);
  EXPECT_EQ(subs[1]->Sub(0)->ClassType(), TFolder::StaticClass());
}

TEST_F(ToolbarTest, NewSiblingGoesToTheFocusedPlaceAndIsShown) {
  bar.SetFocusedObject(subs[1]);
  bar.NewSibling->trigger();
  ASSERT_EQ(root->Subcount(), 4);
  // The new sibling takes the focused place, index 1, pushing b to index 2, and is selected.
  EXPECT_EQ(root->SIndexof(subs[1]), 2);
  EXPECT_EQ(browser->Selected(), root->Sub(1));
}

TEST_F(ToolbarTest, CloneFreesTheCopyUnlessTheOwnerTakesIt) {
  bar.SetFocusedObject(subs[0]);
  int inserted = 0;
  auto notify = FrameworkHooks().Notify;
  // Counts SOM_Inserted notifications and forwards each one to the hook it replaced; the hook is
  // restored at the end.
  FrameworkHooks().Notify = [&](uint32_t m, TVelaObject* o, intptr_t s, int32_t i) {
    if (m == SOM_Inserted) ++inserted;
    notify(m, o, s, i);
  };
  bar.Clone1->trigger();
  EXPECT_EQ(subs[0]->AcceptAsked, 1);
  EXPECT_EQ(root->Subcount(), 3);
  // The owner refused the copy, so no sub was added and nothing was announced.
  EXPECT_EQ(inserted, 0) << "no notification for a refused copy";
  subs[0]->AcceptCopies = true;
  bar.Clone1->trigger();
  ASSERT_EQ(root->Subcount(), 4);
  EXPECT_EQ(inserted, 1);
  // The accepted copy of a is placed right after it, at index 1, and is selected.
  EXPECT_EQ(root->Sub(1)->NameIfName(), "a");
  EXPECT_EQ(browser->Selected(), root->Sub(1));
  FrameworkHooks().Notify = notify;
}

TEST_F(ToolbarTest, DeleteAsksUnlessTheOwnerRefuses) {
  root->RefuseDelete = true;
  bar.SetFocusedObject(subs[0]);
  // With the owner refusing, nothing is asked and nothing is deleted.
  bar.Delete->trigger();
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(root->Subcount(), 3);
  root->RefuseDelete = false;
  confirmAnswer = [](const QString&, const QString&) { return false; };
  bar.Delete->trigger();
  EXPECT_EQ(confirmations, 1);
  // The question names the object after a carriage return; answering no keeps all three subs.
  EXPECT_EQ(lastConfirmText, "Confirm delete\ra");
  EXPECT_EQ(root->Subcount(), 3);
  confirmAnswer = [](const QString&, const QString&) { return true; };
  ASSERT_EQ(browser->Model()->rowCount(browser->Model()->index(0, 0)), 3);
  bar.Delete->trigger();
  EXPECT_EQ(root->Subcount(), 2);
  // Answering yes removes the object and its row from the model.
  EXPECT_EQ(browser->Model()->rowCount(browser->Model()->index(0, 0)), 2) << "the row went with the object";
}

TEST_F(ToolbarTest, TreeToolsEnabledSwitchesTheTreeGroup) {
  bar.SetTreeToolsEnabled(false);
  for (QAction* a : bar.ActionList1()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  bar.SetTreeToolsEnabled(true);
  for (QAction* a : bar.ActionList1()) EXPECT_TRUE(a->isEnabled());
  // The tree group holds six actions; MoveUp has Ctrl+U.
  EXPECT_EQ(bar.ActionList1().size(), 6u);
  EXPECT_EQ(bar.MoveUp->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
}

// ---------------------------------------------------------------------------
// Header line

TEST(ObjectHeader, StoresItsObjectAndTellsAboutChanges) {
  TObjectBrowserHeader header;
  TVelaObject* obj = SNew<TVelaObject>();
  obj->SetName(QStringLiteral("Manager"));
  int changed = 0;
  header.OnMyobjectChanged = [&](TPropsFrame*) { ++changed; };
  // SetMyNoname stores the object but raises no change.
  header.SetMyNoname(obj);
  EXPECT_EQ(header.MyNoname(), obj);
  EXPECT_EQ(changed, 0);
  header.SetMyobject(obj);
  header.SetMyobject(obj);
  // Setting the same object twice raises the change only once.
  EXPECT_EQ(changed, 1);
  // The header's combo shows the object's name and cannot be edited.
  EXPECT_EQ(header.sComboEdit1->currentText(), "Manager");
  EXPECT_FALSE(header.sComboEdit1->isEditable());
  EXPECT_EQ(header.BackBtn->toolTip(), "Back");
  FreeObj(obj);
}

}  // namespace
