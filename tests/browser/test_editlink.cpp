// The in-place cell editors: choice of editor by field kind, the edit-link
// protocol, and editing cells of a browser with real key input.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include "ControlFixtures.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/CellPainter.h"
#include "browser/DropDownEditors.h"
#include "browser/EditLink.h"
#include "browser/VelaComboBox.h"
#include "browser/VelaEdit.h"
#include "framework/StatusList.h"
#include "platform/Assertion.h"
#include "platform/DateTime.h"

using namespace vela;
using namespace vela::testing;

namespace {

// Builds an edit parameter whose displayed kind and id equal the edited kind and id, so the shown
// field and the written field are the same one; edit modes default to plain editing only.
TLParam Param(TSFieldKind kind, uint32_t id, TLpEditModes modes = {LPE_Edit}) {
  TLParam p;
  p.FK = kind;
  p.DisplayFk = kind;
  p.ID = id;
  p.DisplayId = id;
  p.LPEditMode = modes;
  return p;
}

// Which editor kind the factory picks for a field kind, down to the kinds that get none.
struct TEditorKindCase {
  TSFieldKind kind;
  TEditorKind editor;
};

// Needs no widgets: it only checks the mapping from field kind to editor kind.
class EditorKindTest : public ::testing::TestWithParam<TEditorKindCase> {};

// The factory's pick is compared directly; FK_Bool and FK_Color expect TEditorKind::None, the
// kinds for which no editor is made.
TEST_P(EditorKindTest, KindChoosesTheEditor) { EXPECT_EQ(EditorKindFor(GetParam().kind), GetParam().editor); }

// Several kinds share one editor: FK_Word, FK_TimeDate and FK_ShortInt all get the text edit, and
// both bit kinds get the check list.
INSTANTIATE_TEST_SUITE_P(Kinds, EditorKindTest,
                         ::testing::Values(TEditorKindCase{FK_Text, TEditorKind::TextEdit},
                                           TEditorKindCase{FK_Word, TEditorKind::TextEdit},
                                           TEditorKindCase{FK_TimeDate, TEditorKind::TextEdit},
                                           TEditorKindCase{FK_ShortInt, TEditorKind::TextEdit},
                                           TEditorKindCase{FK_WordKind, TEditorKind::ChoiceList},
                                           TEditorKindCase{FK_PackedPalettes, TEditorKind::ChoiceList},
                                           TEditorKindCase{FK_ByteBits, TEditorKind::CheckList},
                                           TEditorKindCase{Fk_LongBits, TEditorKind::CheckList},
                                           TEditorKindCase{FK_Date, TEditorKind::Calendar},
                                           TEditorKindCase{FK_Bool, TEditorKind::None},
                                           TEditorKindCase{FK_Color, TEditorKind::None}));

// Which control the operator gets for a field kind, bound to the cell's object.
struct TKindCase {
  TSFieldKind kind;
  uint32_t id;
  // The test's own label for the expected control, checked against the class the link actually
  // built.
  const char* control;
};

// ControlTest supplies obj, the object every editor must be bound to.
class EditorChoiceTest : public ControlTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(EditorChoiceTest, KindOpensItsBoundEditor) {
  const TKindCase& c = GetParam();
  QListView tree;
  tree.resize(300, 200);
  tree.show();
  // QChar() means no initial character, so the editor starts from the field's current value.
  auto link = TCustomVelaEditLink::Create(nullptr, Param(c.kind, c.id), QChar());
  // An invalid index and column 0 are enough here; the editor must still be created on the view's
  // viewport.
  ASSERT_TRUE(link->PrepareEdit(&tree, QModelIndex(), 0, obj));
  link->BeginEdit();
  QWidget* editor = link->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->parentWidget(), tree.viewport());
  EXPECT_TRUE(editor->isVisible());
  const QString control = QString::fromLatin1(c.control);
  TVelaObject* bound = nullptr;
  // The casts are tried in order, check-list combo before the plain combo box; a class that
  // matched both would be taken by the earlier branch.
  if (auto* e = dynamic_cast<TsaEdit*>(editor)) {
    EXPECT_EQ(control, "edit");
    bound = e->MyObject();
  } else if (auto* l = dynamic_cast<TLMDVelaCheckListCombo*>(editor)) {
    EXPECT_EQ(control, "check list");
    bound = l->MyObject();
  } else if (auto* b = dynamic_cast<TsaComboBox*>(editor)) {
    EXPECT_EQ(control, "choice list");
    bound = b->MyObject();
  } else if (auto* d = dynamic_cast<TLmdVelaCalendarEdit*>(editor)) {
    EXPECT_EQ(control, "calendar");
    bound = d->MyObject();
  } else {
    ADD_FAILURE() << "unexpected editor " << editor->metaObject()->className();
  }
  // Each editor exposes MyObject; all of them must be bound to the very object that was prepared.
  EXPECT_EQ(bound, obj) << c.control;
  link->CancelEdit();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorChoiceTest,
                         ::testing::Values(TKindCase{FK_Text, kText, "edit"}, TKindCase{FK_Word, kWord, "edit"},
                                           TKindCase{FK_TimeDate, kTime, "edit"},
                                           TKindCase{FK_WordKind, kChoice, "choice list"},
                                           TKindCase{FK_ByteBits, kBits, "check list"},
                                           TKindCase{Fk_LongBits, kLong, "check list"},
                                           TKindCase{FK_Date, kDate, "calendar"}));

// The tree is a QListView shown at 300 by 200 in SetUp, because a child of a hidden widget is
// never visible and the visibility checks would fail.
class EditLinkTest : public ControlTest {
 protected:
  // A link prepared on a plain view standing in for the tree.
  std::shared_ptr<TCustomVelaEditLink> Prepared(const TLParam& p, QChar initial = QChar()) {
    auto link = TCustomVelaEditLink::Create(nullptr, p, initial);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(link->PrepareEdit(&tree, QModelIndex(), 0, obj));
    return link;
  }
  void SetUp() override {
    ControlTest::SetUp();
    tree.resize(300, 200);
    tree.show();
  }
  QListView tree;
};

// Create itself throws EVelaAssertion for FK_Color; the FAIL line is reached only when no
// exception came.
TEST_F(EditLinkTest, UnknownKindRaisesTheAssertion) {
  try {
    TCustomVelaEditLink::Create(nullptr, Param(FK_Color, 4), QChar());
    FAIL() << "no assertion";
  } catch (const EVelaAssertion& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Unknown Fieldkind for editor in Browser")))
        << e.what();
  }
}

TEST_F(EditLinkTest, EditorStartsHiddenAndBeginShowsIt) {
  // The text "100" checked below is the fixture's starting Word value.
  auto link = Prepared(Param(FK_Word, kWord));
  ASSERT_NE(link->Editor(), nullptr);
  // PrepareEdit leaves the editor hidden; only BeginEdit shows it.
  EXPECT_FALSE(link->Editor()->isVisible());
  EXPECT_EQ(link->Editor()->parentWidget(), tree.viewport());
  EXPECT_TRUE(link->BeginEdit());
  EXPECT_TRUE(link->Editor()->isVisible());
  auto* edit = dynamic_cast<TsaEdit*>(link->Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
  EXPECT_TRUE(link->CancelEdit());
}

// A 20-pixel cell is widened to 30 pixels. Left-aligned, the left edge stays at 40;
// right-justified, the right edge stays at 40 + 20 = 60, so the left edge moves to 60 - 30 = 30.
TEST_F(EditLinkTest, NarrowColumnGivesA30PixelEditor) {
  auto link = Prepared(Param(FK_Word, kWord));
  link->SetBounds(QRect(40, 0, 20, 18));
  EXPECT_EQ(link->GetBounds(), QRect(40, 0, 30, 18));
  TLParam right = Param(FK_Word, kWord);
  right.Alignment = taRightJustify;
  auto rlink = Prepared(right);
  rlink->SetBounds(QRect(40, 0, 20, 18));
  EXPECT_EQ(rlink->GetBounds(), QRect(30, 0, 30, 18));
  link->CancelEdit();
  rlink->CancelEdit();
}

TEST_F(EditLinkTest, LevelBarStaysVisibleUnderTheEditor) {
  // With LPE_ShowBar the editor in an 18-pixel row is 16 pixels high, leaving 2 pixels of the cell
  // uncovered for the bar.
  auto link = Prepared(Param(FK_Word, kWord, {LPE_Edit, LPE_ShowBar}));
  link->SetBounds(QRect(0, 0, 60, 18));
  EXPECT_EQ(link->GetBounds().height(), 16);
  link->CancelEdit();
}

TEST_F(EditLinkTest, InitialCharacterReplacesTheText) {
  // The initial character '4' replaces the text "100" instead of being appended; Return then
  // writes 4 and stops the edit.
  auto link = Prepared(Param(FK_Word, kWord), QLatin1Char('4'));
  link->BeginEdit();
  auto* edit = dynamic_cast<TsaEdit*>(link->Editor());
  EXPECT_EQ(edit->text(), QStringLiteral("4"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(obj->Word, 4);
  EXPECT_TRUE(link->Stopping());
}

TEST_F(EditLinkTest, EscapeLeavesTheValueThoughTheEditLosesFocus) {
  auto link = Prepared(Param(FK_Word, kWord));
  link->BeginEdit();
  auto* edit = dynamic_cast<TsaEdit*>(link->Editor());
  // The window is activated and the edit focused so the key clicks reach it as real input and
  // Escape really takes focus away.
  QApplication::setActiveWindow(&tree);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("55"));
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(edit->isVisible());
  // Typed "55" is discarded; the value stays 100.
  EXPECT_EQ(obj->Word, 100);
  // After Escape the edit is already over, so both EndEdit and CancelEdit return false.
  EXPECT_FALSE(link->EndEdit());
  EXPECT_FALSE(link->CancelEdit());
}

TEST_F(EditLinkTest, ChoiceListDropsDownAndWritesThePick) {
  auto link = Prepared(Param(FK_WordKind, kChoice));
  link->BeginEdit();
  auto* box = dynamic_cast<TsaComboBox*>(link->Editor());
  ASSERT_NE(box, nullptr);
  // The choice list drops down as soon as the edit begins.
  EXPECT_TRUE(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Down);
  QTest::keyClick(box->view(), Qt::Key_Return);
  // Down then Return picks the entry after the current one, whose value is 30; it is written at
  // once.
  EXPECT_EQ(obj->Choice, 30);
  // The close-up ends the edit once the pick has been handled.
  QCoreApplication::processEvents();
  EXPECT_TRUE(link->Stopping());
  // The deferred end of the edit must leave the picked value as it is.
  EXPECT_EQ(obj->Choice, 30);
}

TEST_F(EditLinkTest, CheckListTicksTheBitOfTheItemsGroup) {
  // kBitGroups is a bits field whose list has 16 items spread over groups.
  auto link = Prepared(Param(FK_ByteBits, kBitGroups));
  link->BeginEdit();
  auto* list = dynamic_cast<TLMDVelaCheckListCombo*>(link->Editor());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 16);
  ASSERT_TRUE(list->view()->isVisible());
  const QRect r = list->view()->visualRect(list->model()->index(10, 0));
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  // A tick on item 10 is written under id kBitGroups + 1, not kBitGroups.
  EXPECT_EQ(obj->LastBitsId, kBitGroups + 1);
  EXPECT_EQ(obj->LastBitsRecord[0], 1);
  uint32_t mask = 0;
  // The record is one byte followed by a 32-bit mask; memcpy reads the mask from byte offset 1
  // without a misaligned access. For item 10 the expected values are 1 and 4 (bit 2).
  std::memcpy(&mask, obj->LastBitsRecord + 1, 4);
  EXPECT_EQ(mask, 4u);
  EXPECT_TRUE(list->ItemTicked(10));
  // Unlike a pick in the choice list, a tick does not close the list.
  EXPECT_TRUE(list->view()->isVisible()) << "ticking keeps the list open";
  link->EndEdit();
}

TEST_F(EditLinkTest, CalendarShowsAndWritesTheDate) {
  auto link = Prepared(Param(FK_Date, kDate));
  auto* cal = dynamic_cast<TLmdVelaCalendarEdit*>(link->Editor());
  ASSERT_NE(cal, nullptr);
  // The date editor uses a calendar popup; 15 March 2023 comes from the fixture's stored Date.
  EXPECT_TRUE(cal->calendarPopup());
  EXPECT_EQ(cal->date(), QDate(2023, 3, 15));
  link->BeginEdit();
  cal->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClick(cal, Qt::Key_Up);
  EXPECT_EQ(cal->date(), QDate(2023, 3, 16));
  // The day step is written to the object at once, before Return; Return then only stops the edit.
  EXPECT_DOUBLE_EQ(obj->Date, 45001);
  QTest::keyClick(cal, Qt::Key_Return);
  EXPECT_TRUE(link->Stopping());
}

TEST_F(EditLinkTest, CalendarTodayButtonPicksToday) {
  // A start date far from today, so picking today is an observable change.
  obj->Date = 40000;
  auto link = Prepared(Param(FK_Date, kDate));
  auto* cal = dynamic_cast<TLmdVelaCalendarEdit*>(link->Editor());
  ASSERT_NE(cal, nullptr);
  link->BeginEdit();
  // A fixed size makes the arrow's position known: 6 pixels in from the right edge, halfway down.
  cal->resize(120, 24);
  // A click on the arrow at the right drops the calendar down.
  QTest::mouseClick(cal, Qt::LeftButton, Qt::NoModifier, QPoint(cal->width() - 6, cal->height() / 2));
  QToolButton* today = cal->TodayButton();
  ASSERT_NE(today, nullptr);
  ASSERT_TRUE(today->isVisible());
  EXPECT_EQ(today->text(), "Today");
  QTest::mouseClick(today, Qt::LeftButton);
  EXPECT_EQ(cal->date(), QDate::currentDate());
  // Today is written as midnight of the current date, converted with DateTimeFromQt.
  EXPECT_DOUBLE_EQ(obj->Date, DateTimeFromQt(QDateTime(QDate::currentDate(), QTime(0, 0))));
  EXPECT_FALSE(cal->calendarWidget()->isVisible()) << "the pick closes the calendar";
}

TEST_F(EditLinkTest, EnterInTheOpenCheckListEndsTheEdit) {
  auto link = Prepared(Param(FK_ByteBits, kBitGroups));
  link->BeginEdit();
  auto* list = dynamic_cast<TLMDVelaCheckListCombo*>(link->Editor());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->view()->isVisible());
  // Return on the open list closes it and ends the edit, unlike a tick.
  QTest::keyClick(list->view(), Qt::Key_Return);
  EXPECT_FALSE(list->view()->isVisible());
  EXPECT_TRUE(link->Stopping());
}

// An object whose status lives in a real-time object of its own.
class TProxied : public TVelaObject {
  // Field FK_Word with id 1 points at Value; GetSRtl hands out Status, the real-time object the
  // editor listens to.
  VELA_CLASS(TProxied, TVelaObject)
  bool GetFieldPointer(TSFieldKind k, uint32_t id, void*& p) override {
    if (k == FK_Word && id == 1) return p = &Value, true;
    return TVelaObject::GetFieldPointer(k, id, p);
  }
  TVelaObject* GetSRtl() override { return Status; }
  uint16_t Value = 10;
  TRealTime* Status = nullptr;
};
VELA_CLASS_IMPL(TProxied, TVelaObject)

TEST_F(EditLinkTest, TextEditorFollowsTheRealTimeObjectBehindItsObject) {
  // DStat of ST_3 makes the text edit refresh when ST_3 is raised on the object returned by
  // GetSRtl, even though no data notification was sent.
  TSOwned<TRealTime> status(SNew<TRealTime>());
  TSOwned<TProxied> proxied(SNew<TProxied>());
  proxied->Status = status.get();
  TLParam p = Param(FK_Word, 1);
  p.DStat = TStBits{ST_3};
  auto link = TCustomVelaEditLink::Create(nullptr, p, QChar());
  ASSERT_TRUE(link->PrepareEdit(&tree, QModelIndex(), 0, proxied.get()));
  link->BeginEdit();
  auto* edit = dynamic_cast<TsaEdit*>(link->Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "10");
  proxied->Value = 55;  // changed without a data notification
  status->SetStatus(ST_3, true);
  // Running the status list delivers the raised status, and the edit rereads the value: "10"
  // becomes "55".
  TheStatusList()->Execute();
  EXPECT_EQ(edit->text(), "55");
  link->CancelEdit();
  // Unregisters the edit from the shared status list before it and the objects go away.
  TheStatusList()->RemoveStatusListener(edit, false);
}

// ---- in a browser

class BrowserEditTest : public ControlTest {
 protected:
  // A root folder with one device, shown as a list with columns and with edit links installed;
  // Settle lets the view lay out before cells are clicked.
  TVelaBrowser* Browser() {
    root = SNew<TFolder>(QStringLiteral("root"));
    roots.push_back(root);
    dev = SNew<TDevice>(QStringLiteral("d"), std::vector<int>{0});
    root->SInsert(dev);
    TVelaBrowser* b = NewBrowser(900, 300);
    b->SetAsListView(true);
    b->SetWithColumns(true);
    b->SetRootObject(root);
    InstallEditLinks(b);
    Settle();
    return b;
  }
  // Click selects the cell and Return asks the view to edit it; the result is the viewport's
  // QLineEdit child, or nullptr when no editor opened.
  QLineEdit* OpenEditor(TVelaBrowser* b, int column) {
    ClickCell(b, b->Model()->index(0, column));
    QTest::keyClick(b->TreeView(), Qt::Key_Return);
    return b->TreeView()->viewport()->findChild<QLineEdit*>();
  }
  TFolder* root = nullptr;
  TDevice* dev = nullptr;
};

TEST_F(BrowserEditTest, EnterOpensTheEditorWithTheValueSelected) {
  TVelaBrowser* b = Browser();
  QLineEdit* edit = OpenEditor(b, 1);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isVisible());
  // Column 1 shows the device's Universe, 1 at the start; it is fully selected, so typing replaces
  // it: "7" gives 7, not 17.
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("1"));
  // The browser keeps the open editor as its edit link.
  EXPECT_EQ(b->MyEditLink, edit);
}

TEST_F(BrowserEditTest, TypingAndEnterWritesTheCell) {
  TVelaBrowser* b = Browser();
  QLineEdit* edit = OpenEditor(b, 1);
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, QStringLiteral("7"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dev->Universe, 7);
  EXPECT_FALSE(edit->isVisible());
  // Settle lets the model take up the new value before the cell text is read.
  Settle();
  EXPECT_EQ(b->Model()->index(0, 1).data().toString(), QStringLiteral("7"));
}

TEST_F(BrowserEditTest, EscapeCancelsTheCell) {
  TVelaBrowser* b = Browser();
  QLineEdit* edit = OpenEditor(b, 1);
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, QStringLiteral("9"));
  QTest::keyClick(edit, Qt::Key_Escape);
  Settle();
  // Escape discards the typed "9" and gives focus back to the tree view.
  EXPECT_EQ(dev->Universe, 1);
  EXPECT_TRUE(b->TreeView()->hasFocus());
}

// A row whose colour cell is marked editable, though no editor edits colours.
class TPainted : public TVelaObject {
  // Field id 2 points straight at the three-byte Colour array; both fields are added as editable
  // 60-pixel columns by DefaultPDef.
  VELA_CLASS(TPainted, TVelaObject)
  bool GetFieldPointer(TSFieldKind k, uint32_t id, void*& p) override {
    if (k == FK_Word && id == 1) return p = &Value, true;
    if (k == FK_Color && id == 2) return p = Colour, true;
    return TVelaObject::GetFieldPointer(k, id, p);
  }
  uint16_t DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) override {
    TVelaObject::DefaultPDef(Arr, Opt);
    int n = 0;
    AddArrData(Arr, n, FK_Word, 1, QStringLiteral("Value"), 60, {LPE_Edit}, {}, {}, nullptr);
    AddArrData(Arr, n, FK_Color, 2, QStringLiteral("Colour"), 60, {LPE_Edit}, {}, {}, nullptr);
    return static_cast<uint16_t>(n + 1);
  }
  uint16_t Value = 4;
  uint8_t Colour[3] = {1, 2, 3};
};
VELA_CLASS_IMPL(TPainted, TVelaObject)

TEST_F(BrowserEditTest, KindWithoutEditorOpensNothing) {
  auto* top = SNew<TFolder>(QStringLiteral("top"));
  roots.push_back(top);
  top->SInsert(SNew<TPainted>());
  TVelaBrowser* b = NewBrowser(900, 300);
  b->SetAsListView(true);
  b->SetWithColumns(true);
  b->SetRootObject(top);
  InstallEditLinks(b);
  Settle();
  // Count the requests that reach the editor factory of the cells.
  TCellPainter* painter = b->TreeView()->Painter();
  int asked = 0;
  auto factory = painter->OnCreateEditor;
  // Wraps the cell painter's editor factory to count calls, then forwards each call to the
  // original factory.
  painter->OnCreateEditor = [&](QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) {
    ++asked;
    return factory(parent, option, index);
  };
  const QModelIndex colour = b->Model()->index(0, 2);
  ClickCell(b, colour);
  QTest::keyClick(b->TreeView(), Qt::Key_Return);  // a colour cell has no action of its own
  EXPECT_EQ(asked, 0);
  // The view's edit request for the editable cell reaches the factory, which opens nothing.
  b->TreeView()->edit(colour);
  Settle();
  EXPECT_EQ(asked, 1);
  // The factory's refusal leaves no edit link, no index widget and no line edit or combo box on
  // the viewport.
  EXPECT_EQ(b->MyEditLink, nullptr);
  EXPECT_EQ(b->TreeView()->indexWidget(colour), nullptr);
  EXPECT_EQ(b->TreeView()->viewport()->findChild<QLineEdit*>(), nullptr);
  EXPECT_EQ(b->TreeView()->viewport()->findChild<QComboBox*>(), nullptr);
  // The cell with an editor still opens its own afterwards.
  ClickCell(b, b->Model()->index(0, 1));
  QTest::keyClick(b->TreeView(), Qt::Key_Return);
  // A second call reached the factory, so the earlier refusal left it in working order.
  EXPECT_EQ(asked, 2);
  auto* edit = b->TreeView()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "4");
}

}  // namespace
