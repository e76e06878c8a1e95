// Property frames: binding and notifications, the one-row editor table, the
// all-rows frame, the editor pane routine, layout strings, the source frame.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include "ControlFixtures.h"
#include "browser/AllPropsFrame.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/DropDownEditors.h"
#include "browser/InpSources.h"
#include "browser/OnePropFrame.h"
#include "browser/PropertiesFrame.h"
#include "browser/VelaBitButton.h"
#include "browser/VelaCheckBox.h"
#include "browser/VelaComboBox.h"
#include "browser/VelaEdit.h"
#include "framework/FrameworkHooks.h"
#include "framework/SConstants.h"

using namespace vela;
using namespace vela::testing;

namespace {

// A frame that records what it is told.
class TRecordingFrame : public TPropsFrame {
 public:
  using TPropsFrame::TPropsFrame;
  // Each frame subclass in these tests calls BeginDestroy from its own destructor, before the base
  // TPropsFrame part is torn down.
  ~TRecordingFrame() override { BeginDestroy(); }
  // One recorded notification: the object, the field kind, whether it arrived as an increment, and
  // the frame's InternalChange() value at that moment, which the tests compare against 1 (inside
  // the frame's own refresh) and 0.
  struct Call {
    TVelaObject* Obj;
    TSFieldKind Kind;
    bool Inc;
    int Internal;
  };
  std::vector<Call> calls;
  // The unnamed uint32_t argument is dropped; calls are appended in arrival order, so calls[0] is
  // always the first notification since the last clear().
  void MyobjectDataChanged(TVelaObject* Obj, TSFieldKind Kind, uint32_t, bool Inc) override {
    calls.push_back({Obj, Kind, Inc, InternalChange()});
  }
};

// An object whose definitions are a number of text rows.
class TRowsObject : public TVelaObject {
 public:
  // How many text definitions DefaultPDef produces; the tests change it (5, 3, 2, 4) to make an
  // all-rows frame read a shorter or longer definition list.
  int Rows = 5;
  QString Values[8];
  // Text ids 1 to 8 map onto Values[0] to Values[7], e.g. id 1 is Values[0], which is why the
  // first row's editor shows Values[0]; the comma expression stores the pointer and then returns
  // true, and every other kind or id goes to the base class.
  bool GetFieldPointer(TSFieldKind k, uint32_t id, void*& p) override {
    if (k == FK_Text && id >= 1 && id <= 8) return p = &Values[id - 1], true;
    return TVelaObject::GetFieldPointer(k, id, p);
  }
  // Rebuilds Arr from nothing: definition i gets id i + 1, caption "Row i+1", width 80 and edit
  // mode; with Rows = 5 that is ids 1 to 5 and captions "Row 1" to "Row 5", and 5 is returned.
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt&) override {
    Arr.clear();
    for (int i = 0; i < Rows; ++i)
      SetArrData(Arr, i, FK_Text, static_cast<uint32_t>(i + 1), QStringLiteral("Row %1").arg(i + 1), 80, {LPE_Edit}, {},
                 {}, nullptr);
    return static_cast<uint16_t>(Rows);
  }
};

// A frame class of its own, answered as an object's editor class.
class TOtherFrame : public TPropsFrame {
  // Gives TOtherFrame a frame class info of its own, distinct from TallPropsFrm's, so that an
  // object can answer it as a different editor class.
  VELA_PROPS_FRAME(TOtherFrame)
 public:
  using TPropsFrame::TPropsFrame;
  ~TOtherFrame() override { BeginDestroy(); }
};
VELA_PROPS_FRAME_IMPL(TOtherFrame, TPropsFrame)

class TWithEditor : public TVelaObject {
 public:
  // Returned unchanged by ParamEditorClass; left null, the object has no editor class of its own.
  const void* Editor = nullptr;
  const void* ParamEditorClass() override { return Editor; }
};

// An object that owns one object in a field of its own (exchanged in place).
class THolder : public TVelaObject {
 public:
  TVelaObject* Member = nullptr;
  // Besides storing Obj, the holder becomes its SOwner, so freeing or exchanging the holder also
  // concerns the member.
  void Hold(TVelaObject* Obj) {
    Member = Obj;
    Obj->SetSOwner(this);
  }
  // ExchangeObject puts New into Member's place; frames bound to the old member are expected to
  // end up bound to New.
  void Exchange(TVelaObject* New) { ExchangeObject(Member, New); }
  // The held member is freed together with its holder.
  ~THolder() override { FreeObj(Member); }
};

// True when r is in the view list, i.e. when a frame is registered to hear data notifications.
bool InViewList(TViewList& views, TMessageReceiver* r) { return views.Views()->ScanIndexOf(r) >= 0; }

class PropsFrameTest : public BrowserTest {
 protected:
  // Adds obj to the fixture's roots and hands it back, so an object can be created, kept and used
  // in one expression.
  template <class T>
  T* Own(T* obj) {
    roots.push_back(obj);
    return obj;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Binding and notifications

TEST_F(PropsFrameTest, BindingRegistersRefreshesAndTellsOnlyAboutAnotherObject) {
  TRecordingFrame frame;
  auto* a = Own(SNew<TFolder>(QStringLiteral("A")));
  int changed = 0;
  frame.OnMyobjectChanged = [&](TPropsFrame* f) {
    EXPECT_EQ(f, &frame);
    ++changed;
  };
  // Binding registers the frame in the view list and refreshes it once with FK_Undefined, while
  // InternalChange() is 1; after the refresh it is back to 0.
  frame.SetMyobject(a);
  EXPECT_TRUE(InViewList(views, &frame));
  ASSERT_EQ(frame.calls.size(), 1u);
  EXPECT_EQ(frame.calls[0].Kind, FK_Undefined);
  EXPECT_EQ(frame.calls[0].Internal, 1);  // raised while the frame updates itself
  EXPECT_EQ(frame.InternalChange(), 0);
  // The same object again: refreshed, but no change event.
  frame.SetMyobject(a);
  EXPECT_EQ(frame.calls.size(), 2u);
  EXPECT_EQ(changed, 1);
  // Unbinding counts as a change and takes the frame out of the view list.
  frame.SetMyobject(nullptr);
  EXPECT_EQ(changed, 2);
  EXPECT_FALSE(InViewList(views, &frame));
  // With KeepDataListening set, the frame stays registered even after it is unbound again.
  frame.SetKeepDataListening(true);
  frame.SetMyobject(a);
  frame.SetMyobject(nullptr);
  EXPECT_TRUE(InViewList(views, &frame));
}

TEST_F(PropsFrameTest, FollowsDataIncrementsDeletionOfAnOwnerAndExchange) {
  TRecordingFrame frame;
  auto* root = Own(SNew<TFolder>(QStringLiteral("Root")));
  auto* folder = static_cast<TFolder*>(root->SInsert(SNew<TFolder>(QStringLiteral("Folder"))));
  auto* fields = static_cast<TFields*>(folder->SInsert(SNew<TFields>()));
  auto* other = static_cast<TFields*>(root->SInsert(SNew<TFields>()));
  frame.SetMyobject(fields);
  frame.calls.clear();

  // A set on the bound object reaches the frame once as FK_Word, not an increment, inside an
  // internal change; the identical set on the sibling object is not forwarded.
  uint16_t word = 5;
  fields->DoSetField(true, FK_Word, kWord, &word);
  other->DoSetField(true, FK_Word, kWord, &word);  // not the frame's object
  ASSERT_EQ(frame.calls.size(), 1u);
  EXPECT_EQ(frame.calls[0].Kind, FK_Word);
  EXPECT_FALSE(frame.calls[0].Inc);
  EXPECT_EQ(frame.calls[0].Internal, 1);
  // An increment arrives with Inc true; at least one more call is expected, not exactly one.
  fields->DoIncField(true, FK_Word, kWord, 0, 1);
  ASSERT_GE(frame.calls.size(), 2u);
  EXPECT_TRUE(frame.calls[1].Inc);

  // Deleting an owner lets go of the object.
  root->SFree(folder, true);
  EXPECT_EQ(frame.Myobject(), nullptr);

  // The replacement of an exchanged object is bound; the replaced object
  // goes right after.
  auto* holder = Own(SNew<THolder>());
  // The holder owns the first TFields, so the exchange below happens through an owner the frame
  // does not know about.
  holder->Hold(SNew<TFields>());
  frame.SetMyobject(holder->Member);
  TVelaObject* replacement = SNew<TFields>();
  holder->Exchange(replacement);
  EXPECT_EQ(frame.Myobject(), replacement);

  // An exchanged owner takes the object with it.
  auto* outer = Own(SNew<THolder>());
  // Here the bound object sits one level below the exchanged one: inner holds innermost, and
  // replacing inner with a new folder leaves the frame unbound.
  auto* inner = SNew<TFolder>(QStringLiteral("Inner holder"));
  outer->Hold(inner);
  auto* innermost = inner->SInsert(SNew<TFields>());
  frame.SetMyobject(innermost);
  outer->Exchange(SNew<TFolder>(QStringLiteral("New holder")));
  EXPECT_EQ(frame.Myobject(), nullptr);
}

// Controls are bound through a group box and a plain panel, but the nested frame's edit keeps the
// object its own frame was given.
TEST_F(PropsFrameTest, BindsControlsThroughPanelsButNotNestedFramesAndNamesItsWindow) {
  auto* a = Own(SNew<TFields>());
  a->SetName(QStringLiteral("Alpha"));
  auto* b = Own(SNew<TFields>());
  QWidget window;
  auto* frame = new TRecordingFrame(&window);
  auto* group = new QGroupBox(frame);
  auto* panel = new QFrame(group);
  auto* deep = new TsaEdit(panel);
  deep->SetFieldKind(FK_Text);
  deep->SetFieldId(kText);
  auto* check = new TsaCheckBox(frame);
  check->SetFieldKind(FK_Bool);
  check->SetFieldId(kFlag);
  auto* nested = new TRecordingFrame(frame);
  auto* nestedEdit = new TsaEdit(nested);
  nested->SetMyobject(b);

  // Binding fills the bound edit from the object at once; "first" is the object's initial text.
  frame->SetMyobject(a);
  EXPECT_EQ(deep->MyObject(), a);
  EXPECT_EQ(deep->text(), "first");
  EXPECT_EQ(check->MyObject(), a);
  EXPECT_EQ(nestedEdit->MyObject(), b);
  // The frame is the window's only control: the window takes its caption.
  EXPECT_EQ(window.windowTitle(), "Alpha");
  // The label makes the frame one of two child controls, so the rename to "Beta" is not copied
  // into the caption.
  auto* second = new QLabel(&window);
  a->SetName(QStringLiteral("Beta"));
  frame->SetMyobject(b);
  EXPECT_EQ(window.windowTitle(), "Alpha");  // two controls now: untouched
  // With the label gone the frame is again the only control, and rebinding to a copies its current
  // name.
  delete second;
  frame->SetMyobject(a);
  EXPECT_EQ(window.windowTitle(), "Beta");
}

// ---------------------------------------------------------------------------
// Layout strings

TEST_F(PropsFrameTest, LayoutStringsAndRecreation) {
  TallPropsFrm frame;
  // Without an object the class number is written as 0.
  EXPECT_EQ(frame.AsString(), "ClassName=TallPropsFrm,ObjectClass=0");
  EXPECT_EQ(SplitCommaText(frame.AsString()), (QStringList{"ClassName=TallPropsFrm", "ObjectClass=0"}));
  // A comma text inside a comma text comes back whole.
  const QStringList outer{"Left=1", "PropsFrame=" + frame.AsString(), "Name=two words", "Q=a\"b"};
  EXPECT_EQ(SplitCommaText(CommaText(outer)), outer);

  auto* root = Own(SNew<TFolder>(QStringLiteral("Root")));
  auto* device = root->SInsert(SNew<TDevice>(QStringLiteral("Dev"), std::vector<int>{}));
  frame.SetMyobject(device);
  // Once a device is bound, its class number appears in the layout string in place of 0.
  EXPECT_EQ(frame.AsString(), "ClassName=TallPropsFrm,ObjectClass=9002");

  QWidget window;
  // Rebuilds a frame from the split pairs: the named class, parented to window, and bound again to
  // the device under root.
  TPropsFrame* made = CreatePropsFrameFromStrings(&window, SplitCommaText(frame.AsString()), root);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "TallPropsFrm");
  EXPECT_EQ(made->Myobject(), device);
  EXPECT_EQ(made->parentWidget(), &window);
  // An empty text, a text without ClassName and an unknown class name each give no frame.
  for (const QString& text : {QString(), QStringLiteral("ObjectClass=9002"), QStringLiteral("ClassName=TNoSuchFrame")})
    EXPECT_EQ(CreatePropsFrameFromStrings(&window, SplitCommaText(text), root), nullptr) << text.toStdString();
}

// ---------------------------------------------------------------------------
// One row

TEST_F(PropsFrameTest, OneRowPicksTheEditorByFieldKind) {
  auto* obj = Own(SNew<TFields>());
  struct Case {
    TSFieldKind kind;
    uint32_t id;
    TLpEditModes modes;
    const char* editor;
    bool enabled;
  };
  // Disabled cases: a Bool without LPE_Edit, a Date without it, a Text without it, and Calculated
  // or Status kinds even with LPE_Edit, since they only show a value.
  const Case cases[] = {
      {FK_Bool, kFlag, {LPE_Edit}, "TsaCheckBox", true},
      {FK_Bool, kFlag, {}, "TsaCheckBox", false},
      {FK_WordKind, kChoice, {LPE_Edit}, "TsaComboBox", true},
      {FK_ByteBits, kBitGroups, {LPE_Edit}, "TLMDVelaCheckListCombo", true},
      {FK_Date, kDate, {}, "TLmdVelaCalendarEdit", false},
      {FK_UniqueId, 1, {LPE_Edit}, "TSaBitButton", true},
      {FK_Word, kWord, {LPE_Edit}, "TsaEdit", true},
      {FK_Text, kText, {}, "TsaEdit", false},
      {FK_Calculated, 1, {LPE_Edit}, "TsaEdit", false},  // display only
      {FK_Status, 1, {LPE_Edit}, "TsaEdit", false},
  };
  for (const Case& c : cases) {
    TLParamDef defs;
    // A fresh single definition per case, so each row is built from one kind only.
    obj->SetArrData(defs, 0, c.kind, c.id, QStringLiteral("Caption"), 80, c.modes, {}, {}, nullptr);
    TOnePropFrm row(nullptr, defs[0]);
    QWidget* editor = row.Editor();
    ASSERT_NE(editor, nullptr) << c.editor;
    // Turns the editor's type into a name for the message; "?" when none of the listed classes
    // matches.
    const char* actual = dynamic_cast<TsaCheckBox*>(editor)              ? "TsaCheckBox"
                         : dynamic_cast<TsaComboBox*>(editor)            ? "TsaComboBox"
                         : dynamic_cast<TLMDVelaCheckListCombo*>(editor) ? "TLMDVelaCheckListCombo"
                         : dynamic_cast<TLmdVelaCalendarEdit*>(editor)   ? "TLmdVelaCalendarEdit"
                         : dynamic_cast<TSaBitButton*>(editor)           ? "TSaBitButton"
                         : dynamic_cast<TsaEdit*>(editor)                ? "TsaEdit"
                                                                         : "?";
    EXPECT_STREQ(actual, c.editor) << int(c.kind);
    EXPECT_EQ(editor->isEnabled(), c.enabled) << int(c.kind);
    // Whatever the kind, the editor takes the place of the row's Edit1 placeholder.
    EXPECT_EQ(editor->geometry(), row.Edit1->geometry()) << int(c.kind);
    EXPECT_EQ(row.Label1->text(), "Caption");
    if (c.kind == FK_Calculated) {
      EXPECT_EQ(editor->font(), row.Label1->font());
    }
    // The row keeps the same width for every editor kind.
    EXPECT_EQ(row.width(), 308);
  }
}

TEST_F(PropsFrameTest, OneRowEditsTheFieldReusesItsEditorAndFreesItWithoutObject) {
  auto* obj = Own(SNew<TFields>());
  TLParamDef defs;
  obj->SetArrData(defs, 0, FK_Text, kText, QStringLiteral("Text"), 80, {LPE_Edit}, {}, {}, nullptr);
  obj->SetArrData(defs, 1, FK_Word, kWord, QStringLiteral("Word"), 80, {LPE_Edit}, {}, {}, nullptr);
  obj->SetArrData(defs, 2, FK_Bool, kFlag, QStringLiteral("Flag"), 80, {LPE_Edit}, {}, {}, nullptr);
  // The row is built from defs[0] alone and still shows obj's text, so each definition carries the
  // object it reads from.
  TOnePropFrm row(nullptr, defs[0]);
  row.show();
  auto* edit = dynamic_cast<TsaEdit*>(row.Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "first");
  ShowFocused(edit);
  edit->selectAll();
  // Replacing the text and pressing Return writes it straight into obj->Text.
  QTest::keyClicks(edit, QStringLiteral("typed"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(obj->Text, "typed");

  row.SetParam(defs[1]);
  EXPECT_EQ(row.Editor(), edit);  // same editor class: kept
  EXPECT_EQ(edit->text(), "100");
  // A Bool definition needs a different editor class, so the edit is replaced by a check box.
  row.SetParam(defs[2]);
  EXPECT_NE(dynamic_cast<TsaCheckBox*>(row.Editor()), nullptr);
  auto* box = static_cast<TsaCheckBox*>(row.Editor());
  QStyleOptionButton option;
  option.initFrom(box);
  // Clicking the centre of the style's click rectangle lands on the check indicator whatever the
  // style draws.
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
  EXPECT_TRUE(obj->Flag);
  // Without an object the row frees its editor rather than leaving one shown.
  row.SetMyobject(nullptr);
  EXPECT_EQ(row.Editor(), nullptr);
}

// ---------------------------------------------------------------------------
// All rows

TEST_F(PropsFrameTest, AllRowsFromFiveToThreeDefinitionsKeepsThreeRows) {
  auto* obj = Own(SNew<TRowsObject>());
  obj->Values[0] = QStringLiteral("one");
  TallPropsFrm frame;
  // The frame is sized and shown so the rows get real geometry and Panel1 can be tested for
  // visibility.
  frame.resize(320, 200);
  frame.show();
  frame.SetMyobject(obj);
  QList<TOnePropFrm*> rows = frame.Rows();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(frame.NumProps(), 5);
  EXPECT_EQ(rows[4]->Label1->text(), "Row 5");
  // Rows are stacked with no gap: each starts where the one above ends.
  EXPECT_EQ(rows[1]->y(), rows[0]->y() + rows[0]->height());
  // A QPointer turns null once the fourth row is deleted, which shows it was freed rather than
  // hidden.
  QPointer<TOnePropFrm> fourth = rows[3];

  obj->Rows = 3;
  obj->SetDataChanged(FK_Text, 1, false);  // the frame reads the definitions again
  const QList<TOnePropFrm*> after = frame.Rows();
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after, rows.mid(0, 3));  // the first three reused
  EXPECT_TRUE(fourth.isNull());      // the rest freed
  EXPECT_EQ(dynamic_cast<TsaEdit*>(after[0]->Editor())->text(), "one");
  EXPECT_TRUE(frame.Panel1->isVisible());

  // An increment does not rebuild; no object: no rows.
  obj->Rows = 4;
  // SOM_DataInc does not read the definitions again, so Rows = 4 is not picked up and three rows
  // remain.
  obj->Notify(SOM_DataInc, obj, FK_Text, 1);
  EXPECT_EQ(frame.Rows().size(), 3);
  frame.SetMyobject(nullptr);
  EXPECT_TRUE(frame.Rows().isEmpty());
}

TEST_F(PropsFrameTest, AllRowsFollowTheReplacementOfAnExchangedObject) {
  auto* holder = Own(SNew<THolder>());
  auto* first = SNew<TRowsObject>();
  holder->Hold(first);
  first->Values[0] = QStringLiteral("old");
  TallPropsFrm frame;
  frame.SetMyobject(first);
  auto* second = SNew<TRowsObject>();
  second->Rows = 2;
  second->Values[0] = QStringLiteral("new");
  // After the exchange the frame is bound to second and has exactly its two rows.
  holder->Exchange(second);  // frees the first object
  EXPECT_EQ(frame.Myobject(), second);
  ASSERT_EQ(frame.Rows().size(), 2);
  // Every row's definition now points at second, not at the freed first object.
  for (TOnePropFrm* row : frame.Rows()) EXPECT_EQ(row->Param().Part, second);
  EXPECT_EQ(dynamic_cast<TsaEdit*>(frame.Rows()[0]->Editor())->text(), "new");
  // Later news of the replacement still reach the rows.
  second->Values[0] = QStringLiteral("newer");
  second->SetDataChanged(FK_Text, 1, false);
  EXPECT_EQ(dynamic_cast<TsaEdit*>(frame.Rows()[0]->Editor())->text(), "newer");
}

// ---------------------------------------------------------------------------
// Editor pane

TEST_F(PropsFrameTest, ShowObjectEditorKeepsReplacesAndClears) {
  // TOtherFrame is registered so that ShowObjectEditor can create it by its class info.
  RegisterPropsFrameClass(TOtherFrame::FrameClassInfo());
  auto* a = Own(SNew<TWithEditor>());
  auto* b = Own(SNew<TWithEditor>());
  auto* c = Own(SNew<TWithEditor>());
  auto* plain = Own(SNew<TWithEditor>());
  // a and b share the all-rows class, c asks for TOtherFrame, and plain keeps no editor class.
  a->Editor = b->Editor = TallPropsFrm::FrameClassInfo();
  c->Editor = TOtherFrame::FrameClassInfo();
  QWidget owner;
  QWidget panel(&owner);
  panel.resize(300, 200);

  TPropsFrame* frame = ShowObjectEditor(a, &owner, &panel);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ClassName(), "TallPropsFrm");
  EXPECT_EQ(frame->parentWidget(), &panel);
  EXPECT_EQ(frame->Myobject(), a);
  EXPECT_EQ(ShowObjectEditor(b, &owner, &panel), frame);  // same class: rebound only
  EXPECT_EQ(frame->Myobject(), b);

  QPointer<TPropsFrame> old = frame;
  // A different class replaces the old frame: it is deleted, and the panel holds a single frame
  // afterwards.
  TPropsFrame* other = ShowObjectEditor(c, &owner, &panel);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ClassName(), "TOtherFrame");
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(panel.findChildren<TPropsFrame*>(Qt::FindDirectChildrenOnly).size(), 1);

  // The editor object event chooses what is edited.
  TPropsFrame* mapped = ShowObjectEditor(c, &owner, &panel, [&](TVelaObject*) { return a; });
  EXPECT_EQ(mapped->Myobject(), a);

  // No editor class, or no object: an empty pane; a fallback class fills it.
  EXPECT_EQ(ShowObjectEditor(plain, &owner, &panel), nullptr);
  EXPECT_TRUE(panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
  // A fallback class is used only when the object names none; the frame is still bound to plain.
  TPropsFrame* fallback = ShowObjectEditor(plain, &owner, &panel, {}, TallPropsFrm::FrameClassInfo());
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->Myobject(), plain);
  EXPECT_EQ(ShowObjectEditor(nullptr, &owner, &panel), nullptr);
  EXPECT_TRUE(panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(PropsFrameTest, TheDefaultEditorClassIsTheAllRowsFrame) {
  EXPECT_EQ(DefaultPropertyFrameClass(), TallPropsFrm::FrameClassInfo());
  auto* obj = Own(SNew<TWithEditor>());
  obj->Editor = TOtherFrame::FrameClassInfo();
  // The query answers 1 when the object's editor class is not the default all-rows class, and 0
  // when it is.
  EXPECT_EQ(obj->RQ(RQ_DefaultDoubleEditor), 1);
  obj->Editor = TallPropsFrm::FrameClassInfo();
  EXPECT_EQ(obj->RQ(RQ_DefaultDoubleEditor), 0);
  QWidget owner;
  // ParamEditor builds a frame of the given class under owner.
  QObject* made = obj->ParamEditor(&owner, TallPropsFrm::FrameClassInfo());
  EXPECT_NE(dynamic_cast<TallPropsFrm*>(made), nullptr);
}

TEST_F(PropsFrameTest, AFloatingWindowIsFittedIntoItsMonitor) {
  // availableGeometry excludes screen areas the window system reserves, so the cases are built
  // inside it.
  const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
  struct TCase {
    const char* What;
    QRect Before;
    int MinimumHeight;
    QRect After;
  };
  const int left = monitor.left() + 10;
  // Each case places a window and its expected geometry: left alone when inside, moved down to the
  // top edge when above, cut to the monitor height when taller; a minimum height above the
  // monitor's is lowered so that the cut can take place.
  for (const TCase& c : {
           TCase{"inside: unchanged", QRect(left, monitor.top() + 20, 200, 100), 0,
                 QRect(left, monitor.top() + 20, 200, 100)},
           TCase{"above: moved down to the top", QRect(left, monitor.top() - 50, 200, 100), 0,
                 QRect(left, monitor.top(), 200, 100)},
           TCase{"taller: shrunk to the monitor's height", QRect(left, monitor.top(), 200, monitor.height() + 80), 0,
                 QRect(left, monitor.top(), 200, monitor.height())},
           TCase{"taller than allowed: the minimum is lowered",
                 QRect(left, monitor.top() - 5, 200, monitor.height() + 80), monitor.height() + 40,
                 QRect(left, monitor.top(), 200, monitor.height())},
       }) {
    SCOPED_TRACE(c.What);
    QWidget window;
    window.setMinimumHeight(c.MinimumHeight);
    window.setGeometry(c.Before);
    FitWindowToMonitor(&window);
    EXPECT_EQ(window.geometry(), c.After);
    EXPECT_LE(window.minimumHeight(), monitor.height());
  }
  // A child widget is not a window, so even an off-screen position is kept.
  QWidget parent;
  auto* child = new QWidget(&parent);
  child->setGeometry(0, -50, 10, 10);
  FitWindowToMonitor(child);
  EXPECT_EQ(child->geometry(), QRect(0, -50, 10, 10)) << "not a window: left alone";
}

// ---------------------------------------------------------------------------
// Sources

TEST_F(PropsFrameTest, RemoveSourceAsksAndCancelDeletesNothing) {
  auto* root = Own(SNew<TFolder>(QStringLiteral("Sources")));
  root->SInsert(SNew<TFolder>(QStringLiteral("Source A")));
  root->SInsert(SNew<TFolder>(QStringLiteral("Source B")));
  TSourceFrame frame;
  frame.resize(351, 400);
  frame.show();
  frame.SetMyobject(root);
  // Binding the frame does not set the browser's root, and with nothing selected the delete button
  // stays disabled.
  EXPECT_EQ(frame.VelaBrowser1->RootObject(), nullptr);
  EXPECT_FALSE(frame.DelSource->isEnabled());
  frame.VelaBrowser1->SetRootObject(root);  // what a host shows
  QApplication::processEvents();
  const QModelIndex first = frame.VelaBrowser1->SearchForNode(root->Sub(0));
  ClickCell(frame.VelaBrowser1, first);
  EXPECT_TRUE(frame.DelSource->isEnabled());

  QString asked;
  // QTimer::singleShot(0) fires inside the message box's own event loop, where the callback
  // records "title|text" and clicks the chosen button.
  auto answer = [&](QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [&, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      asked = box->windowTitle() + "|" + box->text();
      QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
  };
  // Cancel: the question names Source A, and both sources remain.
  answer(QMessageBox::Cancel);
  QTest::mouseClick(frame.DelSource, Qt::LeftButton);
  EXPECT_EQ(asked, "Confirm delete|Source A");
  EXPECT_EQ(root->Subcount(), 2);
  // Ok: Source A is deleted and Source B is the only source left.
  answer(QMessageBox::Ok);
  QTest::mouseClick(frame.DelSource, Qt::LeftButton);
  ASSERT_EQ(root->Subcount(), 1);
  EXPECT_EQ(root->Sub(0)->Name(), "Source B");
}
