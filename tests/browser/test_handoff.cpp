// The browser behind the real hand-off of notifications to a main window.
#include <gtest/gtest.h>

#include <QHeaderView>

#include "BrowserFixtures.h"
#include "ControlFixtures.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/PropertiesFrame.h"
#include "framework/WindowHandoff.h"

using namespace vela;
using namespace vela::testing;

namespace {

// A main window stand-in: framework messages go to the dispatcher.
class TWindow : public TMessageReceiver {
 public:
  // Only framework messages are passed to the dispatcher; any other message is dropped.
  void Dispatch(TMessage& m) override {
    if (IsFrameworkMessage(m.Msg)) DispatchFrameworkMessage(m);
  }
};

class HandoffTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // Notifications now go through this window; TearDown clears it again before the member window
    // is destroyed.
    SetNotifyWindow(&window);
    root = SNew<TFolder>(QStringLiteral("root"));
    roots.push_back(root);
  }
  void TearDown() override {
    SetNotifyWindow(nullptr);
    BrowserTest::TearDown();
  }
  TWindow window;
  TFolder* root = nullptr;
};

// Insertion, renaming and removal made after the browser was set up show in the model at once,
// with no Settle in between.
TEST_F(HandoffTest, TreeChangesReachTheBrowserThroughTheWindow) {
  auto* a = SNew<TSensor>(QStringLiteral("a"));
  root->SInsert(a);
  TVelaBrowser* b = NewBrowser();
  b->SetAsListView(true);
  b->SetWithColumns(true);
  b->SetRootObject(root);
  root->SInsert(SNew<TSensor>(QStringLiteral("b")));
  ASSERT_EQ(b->Model()->rowCount(), 2);
  a->SetName(QStringLiteral("renamed"));
  EXPECT_EQ(b->Model()->index(0, 0).data().toString(), "renamed");
  root->SFree(a);
  ASSERT_EQ(b->Model()->rowCount(), 1);
  EXPECT_EQ(b->Model()->index(0, 0).data().toString(), "b");
}

TEST_F(HandoffTest, APropertyFrameHearsWhichFieldOfItsObjectChanged) {
  // A frame that records the field of each data notice.
  class TFieldFrame : public TPropsFrame {
   public:
    ~TFieldFrame() override { BeginDestroy(); }
    std::vector<std::tuple<TSFieldKind, uint32_t, bool>> heard;
    void MyobjectDataChanged(TVelaObject*, TSFieldKind Kind, uint32_t Id, bool Inc) override {
      heard.emplace_back(Kind, Id, Inc);
    }
  };
  auto* fields = static_cast<TFields*>(root->SInsert(SNew<TFields>()));
  TFieldFrame frame;
  frame.SetMyobject(fields);
  // Drops the notices raised by SetMyobject itself, so only the two field changes are counted.
  frame.heard.clear();
  uint16_t word = 5;
  fields->DoSetField(true, FK_Word, kWord, &word);
  fields->DoIncField(true, FK_Word, kWord, 0, 1);
  // At least two notices are required, and the first two must be the set (Inc false) and then the
  // increment (Inc true) of the same field.
  ASSERT_GE(frame.heard.size(), 2u);
  EXPECT_EQ(frame.heard[0], std::make_tuple(FK_Word, uint32_t(kWord), false));
  EXPECT_EQ(frame.heard[1], std::make_tuple(FK_Word, uint32_t(kWord), true));
}

TEST_F(HandoffTest, ReplacedSubCollectionsAreLetGoBeforeTheyAreFreed) {
  for (const char* n : {"old1", "old2"}) root->SInsert(SNew<TSensor>(QString::fromLatin1(n)));
  TVelaBrowser* b = NewBrowser();
  b->SetAsListView(true);
  b->SetWithColumns(true);
  b->SetRootObject(root);
  Settle();
  auto* fresh = SNew<TSCollection>();
  auto* n1 = SNew<TSensor>(QStringLiteral("new"));
  fresh->Insert(n1);
  // The old subs are freed once the views saw SOM_SubsDirty.
  root->SetSubobjects(fresh);
  ASSERT_EQ(b->Model()->rowCount(), 1);
  EXPECT_EQ(b->Model()->index(0, 0).data().toString(), "new");
  Settle();  // paints the rows again, touching no freed object
  EXPECT_EQ(root->OldSubsCollection(), nullptr);
}

TEST_F(HandoffTest, SwitchingColumnsKeepsTheFocusedObject) {
  for (const char* n : {"a", "b", "c"}) root->SInsert(SNew<TSensor>(QString::fromLatin1(n)));
  TVelaBrowser* b = NewBrowser();
  b->SetAsListView(true);
  b->SetRootObject(root);
  // The focus is set with columns off, then columns are switched on and off; the same object must
  // stay selected both times.
  b->SetFocusedIndex(2);
  b->SetWithColumns(true);
  EXPECT_EQ(b->Selected(), root->Sub(2));
  // Column 1 of a sensor list is headed "Reading".
  EXPECT_EQ(b->Model()->headerData(1, Qt::Horizontal).toString(), "Reading");
  EXPECT_FALSE(b->TreeView()->header()->isHidden());
  b->SetWithColumns(false);
  EXPECT_EQ(b->Selected(), root->Sub(2));
  EXPECT_EQ(b->Model()->columnCount(), 1);
}

}  // namespace
