// The bound caption controls and the bitmap button driven by mouse input,
// notifications and status deliveries.
#include <QDropEvent>
#include <QMenu>
#include <QTest>

#include "ControlFixtures.h"
#include "browser/ControlMenus.h"
#include "browser/FieldBinding.h"
#include "browser/ObjectDragData.h"
#include "browser/VelaBitButton.h"
#include "browser/VelaCheckBox.h"
#include "browser/VelaComboBox.h"
#include "browser/VelaControls.h"
#include "framework/Drag.h"
#include "framework/ObjectMenus.h"
#include "framework/SConstants.h"
#include "framework/StatusList.h"

using namespace vela;
using namespace vela::testing;

namespace {

class CaptionTest : public ControlTest {
 protected:
  // Sets the field kind, id and listen flag before handing over the object. The listen flag
  // decides whether the control adds an entry to the fixture's view list, which the next test
  // counts.
  void Bind(TVelaControl& c, bool listen = true) {
    c.SetFieldKind(FK_Word);
    c.SetFieldId(kWord);
    c.SetListenData(listen);
    c.SetVlaObject(obj);
  }
};

// A fresh control is 24 by 24 pixels. Once bound, its text is the Word field, which starts at 100
// in the fixture. Unbinding leaves the text empty.
TEST_F(CaptionTest, ShowsTheFieldAndStartsAt24Pixels) {
  TVelaControl c;
  EXPECT_EQ(c.size(), QSize(24, 24));
  Bind(c);
  EXPECT_EQ(c.Text(), QStringLiteral("100"));
  c.SetVlaObject(nullptr);
  EXPECT_EQ(c.Text(), QString());
}

// Only the listening control adds a view entry. After the data-changed notification it reads 7,
// while the quiet control keeps the 100 it read when it was bound.
TEST_F(CaptionTest, FollowsNotificationsOnlyWithListenData) {
  const int before = views.Views()->Count();
  TVelaControl quiet;
  Bind(quiet, false);
  EXPECT_EQ(views.Views()->Count(), before);
  TVelaControl listening;
  Bind(listening, true);
  EXPECT_EQ(views.Views()->Count(), before + 1);
  // Assigning the field alone tells nobody; the change reaches views only through SetDataChanged.
  obj->Word = 7;
  obj->SetDataChanged(FK_Word, kWord, false);
  EXPECT_EQ(listening.Text(), QStringLiteral("7"));
  EXPECT_EQ(quiet.Text(), QStringLiteral("100"));
}

// Registration comes from SetStatusBits, not from listening to data, since Bind is called with
// listen off here.
TEST_F(CaptionTest, StatusDeliveryRefreshesTheText) {
  TVelaControl c;
  Bind(c, false);
  c.SetStatusBits({ST_3});
  ASSERT_EQ(TheStatusList()->EntriesOf(&c).size(), 1u);
  obj->Word = 8;
  obj->SetStatus(ST_3, true);
  // SetStatus only queues the status, so the text still shows 100 until StatusPass delivers it.
  EXPECT_EQ(c.Text(), QStringLiteral("100"));
  StatusPass();
  EXPECT_EQ(c.Text(), QStringLiteral("8"));
}

// The handler sees the delivered status bits. Because it clears doDefault, the text stays at 100
// even though Word is now 9.
TEST_F(CaptionTest, OnRealTimeChangedReplacesTheDefaultDisplay) {
  TVelaControl c;
  Bind(c, false);
  TStBits seen;
  c.OnRealTimeChanged = [&](QObject*, TVelaObject* o, TStBits st, TDtBits, bool& doDefault) {
    EXPECT_EQ(o, obj);
    seen = st;
    doDefault = false;
  };
  c.SetStatusBits({ST_3});
  obj->Word = 9;
  obj->SetStatus(ST_3, true);
  StatusPass();
  EXPECT_TRUE(seen.Has(ST_3));
  EXPECT_EQ(c.Text(), QStringLiteral("100"));
}

// Counts assume the status list starts empty. Leaving the scope destroys the control, which must
// take both its status entry and its view entry with it.
TEST_F(CaptionTest, DestroyingTheControlRemovesItsRegistrations) {
  const int before = views.Views()->Count();
  {
    TVelaControl c;
    Bind(c);
    c.SetStatusBits({ST_1});
    EXPECT_EQ(TheStatusList()->Count(), 1);
  }
  EXPECT_EQ(TheStatusList()->Count(), 0);
  EXPECT_EQ(views.Views()->Count(), before);
}

// The control is bound to slot through the holder. After the holder exchanges slot for next, the
// control must point at next and show next's Word.
TEST_F(CaptionTest, ExchangedObjectIsFollowedByTheControl) {
  TFolder* holder = SNew<TFolder>();
  roots.push_back(holder);
  TVelaObject* slot = SNew<TFields>();
  holder->ExchangeObject(slot, slot);  // adopt it
  TVelaControl c;
  c.SetFieldKind(FK_Word);
  c.SetFieldId(kWord);
  c.SetListenData(true);
  c.SetVlaObject(slot);
  auto* next = SNew<TFields>();
  next->Word = 4242;
  holder->ExchangeObject(slot, next);
  EXPECT_EQ(c.VlaObject(), next);
  EXPECT_EQ(c.Text(), QStringLiteral("4242"));
  // Unbinds before next is freed, so the control no longer holds it when it goes.
  c.SetVlaObject(nullptr);
  FreeObj(next);
}

// SetWheelInc turns on the right-drag increment. Pressing at y 12 and moving to y 10 is two pixels
// up, which raises Word from 100 to 102 and refreshes the text.
TEST_F(CaptionTest, RightDragIncrementsTheField) {
  TVelaControl c;
  Bind(c);
  c.SetWheelInc(true);
  c.resize(60, 24);
  ShowFocused(&c);
  QTest::mousePress(&c, Qt::RightButton, Qt::NoModifier, QPoint(10, 12));
  // The move is built by hand because it must report the right button as held (buttons) while no
  // button changes (button).
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), c.mapToGlobal(QPointF(10, 10)), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&c, &move);
  QTest::mouseRelease(&c, Qt::RightButton, Qt::NoModifier, QPoint(10, 12));
  EXPECT_EQ(obj->Word, 102);
  EXPECT_EQ(c.Text(), QStringLiteral("102"));
}

// Moving from y 12 to y 15 is three pixels down, so OnIncrement receives incY of -3. Returning
// true takes the increment, and Word stays at 100.
TEST_F(CaptionTest, OnIncrementComesFirst) {
  TVelaControl c;
  Bind(c);
  c.SetWheelInc(true);
  ShowFocused(&c);
  int got = 0;
  c.OnIncrement = [&](QObject*, int&, int& incY) {
    got += incY;
    return true;
  };
  QTest::mousePress(&c, Qt::RightButton, Qt::NoModifier, QPoint(10, 12));
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 15), c.mapToGlobal(QPointF(10, 15)), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&c, &move);
  QTest::mouseRelease(&c, Qt::RightButton, Qt::NoModifier, QPoint(10, 12));
  EXPECT_EQ(got, -3);
  EXPECT_EQ(obj->Word, 100);
}

// A plain left press sets PushDown and fires OnPushDown, and release clears PushDown. A shift
// press does neither, so pushes ends at 1.
TEST_F(CaptionTest, LeftPressSetsPushDownUntilRelease) {
  TVelaControl c;
  Bind(c);
  ShowFocused(&c);
  int pushes = 0;
  c.OnPushDown = [&](QObject*) { ++pushes; };
  QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(c.PushDown());
  QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(c.PushDown());
  QTest::mousePress(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  EXPECT_FALSE(c.PushDown());
  QTest::mouseRelease(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  EXPECT_EQ(pushes, 1);
}

// The up event comes from the release that follows the double click, once.
TEST_F(CaptionTest, DoubleClickRaisesTheUpEventOnRelease) {
  TVelaControl c;
  Bind(c);
  ShowFocused(&c);
  int ups = 0;
  c.OnDoubleClickUp = [&](QObject*) { ++ups; };
  QTest::mouseDClick(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(ups, 1);
}

// The first request returns the control's own widget pointer as the message result. Of the args 1,
// 2 and 4, arg 1 arrives as 1, arg 2 arrives as 0 and arg 4 raises nothing, giving two calls.
TEST_F(CaptionTest, ExecuteRequestsRaiseOnExecute) {
  TVelaControl c;
  std::vector<int> args;
  c.OnExecute = [&](QObject*, Qt::KeyboardModifiers, int arg) { args.push_back(arg); };
  EXPECT_EQ(SendMessageTo(&c, CM_ExecuteRequest, 1), reinterpret_cast<intptr_t>(static_cast<QWidget*>(&c)));
  SendMessageTo(&c, CM_ExecuteRequest, 2);
  SendMessageTo(&c, CM_ExecuteRequest, 4);
  EXPECT_EQ(args, (std::vector<int>{1, 0}));
}

// Assign must carry over the colour, rounding, alignment, status bits and size.
TEST_F(CaptionTest, AssignCopiesLookAndStatusSettings) {
  TVelaControl from;
  from.SetColor(Qt::red);
  from.SetRounding(4);
  from.SetAlignment(taCenter);
  from.SetStatusBits({ST_2});
  from.resize(80, 20);
  TVelaControl to;
  to.Assign(from);
  EXPECT_EQ(to.Color(), QColor(Qt::red));
  EXPECT_EQ(to.Rounding(), 4);
  EXPECT_EQ(to.Alignment(), taCenter);
  EXPECT_TRUE(to.StatusBits().Has(ST_2));
  EXPECT_EQ(to.size(), QSize(80, 20));
}

// The control is rendered over a black image. Pixel (1, 1) must be the white background, and any
// pixel with lightness under 100 counts as drawn text; both loops stop at the first one found.
TEST_F(CaptionTest, PaintsItsText) {
  TVelaControl c;
  Bind(c);
  c.resize(80, 24);
  c.SetColor(Qt::white);
  QImage img(c.size(), QImage::Format_ARGB32);
  img.fill(Qt::black);
  c.render(&img);
  EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));
  bool dark = false;
  for (int x = 0; x < img.width() && !dark; ++x)
    for (int y = 0; y < img.height() && !dark; ++y) dark = img.pixelColor(x, y).lightness() < 100;
  EXPECT_TRUE(dark) << "no text drawn";
}

// ---- bitmap button

class BitButtonTest : public ControlTest {};

// The caption must equal whatever FF formats for the field, both at bind time and after a notified
// change. Unbound, it is empty.
TEST_F(BitButtonTest, CaptionFromTheFieldWithListenData) {
  TSaBitButton b;
  b.SetFieldKind(FK_Word);
  b.SetFieldId(kWord);
  b.SetListenData(true);
  b.SetVlaObject(obj);
  EXPECT_EQ(b.text(), obj->FF(FK_Word, kWord));
  obj->Word = 3;
  obj->SetDataChanged(FK_Word, kWord, false);
  EXPECT_EQ(b.text(), obj->FF(FK_Word, kWord));
  b.SetVlaObject(nullptr);
  EXPECT_EQ(b.text(), QString());
}

// No field kind is set. The handler's result replaces the caption, and with kWord it yields "id
// 3".
TEST_F(BitButtonTest, OnGetFFReplacesTheCaption) {
  TSaBitButton b;
  b.OnGetFF = [](QObject*, TSFieldKind, uint8_t fid) { return QStringLiteral("id %1").arg(fid); };
  b.SetFieldId(kWord);
  b.SetVlaObject(obj);
  EXPECT_EQ(b.text(), QStringLiteral("id 3"));
}

// With DoToggleStBits, each click flips the bool field: false to true, then back to false.
TEST_F(BitButtonTest, ClickTogglesABoolField) {
  TSaBitButton b;
  b.SetFieldKind(FK_Bool);
  b.SetFieldId(kFlag);
  b.SetDoToggleStBits(true);
  b.SetVlaObject(obj);
  ShowFocused(&b);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_TRUE(obj->Flag);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_FALSE(obj->Flag);
}

// The first click sets both ST_4 and ST_5. After ST_5 is cleared from outside, only ST_4 is left,
// and the second click leaves neither bit set rather than flipping each bit.
TEST_F(BitButtonTest, ClickTogglesTheStatusBits) {
  TSaBitButton b;
  b.SetFieldKind(FK_Status);
  b.SetDoToggleStBits(true);
  b.SetStatusBits({ST_4, ST_5});
  b.SetVlaObject(obj);
  ShowFocused(&b);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_TRUE(obj->GetStatusAll({ST_4, ST_5}));
  obj->SetStatus(ST_5, false);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_FALSE(obj->GetStatus(TStBits{ST_4, ST_5}));
}

// The status is delivered only by StatusPass. Afterwards the caption is 77 and still matches FF.
TEST_F(BitButtonTest, StatusDeliveryRefreshesTheCaption) {
  TSaBitButton b;
  b.SetFieldKind(FK_Word);
  b.SetFieldId(kWord);
  b.SetListenData(true);
  b.SetStatusBits({ST_6});
  b.SetVlaObject(obj);
  obj->Word = 77;
  obj->SetStatus(ST_6, true);
  StatusPass();
  EXPECT_EQ(b.text(), obj->FF(FK_Word, kWord));
  EXPECT_EQ(b.text(), QStringLiteral("77"));
}

// Binding alone registers nothing. Non-empty bits add one entry, and an empty set removes it.
TEST_F(BitButtonTest, ChangingTheBitsMovesTheRegistration) {
  TSaBitButton b;
  b.SetVlaObject(obj);
  EXPECT_TRUE(TheStatusList()->EntriesOf(&b).empty());
  b.SetStatusBits({ST_1});
  EXPECT_EQ(TheStatusList()->EntriesOf(&b).size(), 1u);
  b.SetStatusBits({});
  EXPECT_TRUE(TheStatusList()->EntriesOf(&b).empty());
}

// NotSaved is reset first, so the assertion shows that the increment sets it. Moving from y 12 to
// y 11 is one pixel up, taking Word from 100 to 101.
TEST_F(BitButtonTest, RightDragIncrementsAndMarksNotSaved) {
  TSaBitButton b;
  b.SetFieldKind(FK_Word);
  b.SetFieldId(kWord);
  b.SetWheelInc(true);
  b.SetVlaObject(obj);
  b.resize(60, 24);
  ShowFocused(&b);
  obj->ResetNotSaved();
  QTest::mousePress(&b, Qt::RightButton, Qt::NoModifier, QPoint(10, 12));
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 11), b.mapToGlobal(QPointF(10, 11)), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&b, &move);
  QTest::mouseRelease(&b, Qt::RightButton, Qt::NoModifier, QPoint(10, 12));
  EXPECT_EQ(obj->Word, 101);
  EXPECT_TRUE(obj->NotSaved());
}

// BindFieldControl is called on each control type. TVelaEdit is the one whose object stays null.
TEST_F(BitButtonTest, OneBindingCallForEveryBoundControl) {
  TsaCheckBox check;
  TsaComboBox combo;
  TsaEdit edit;
  TVelaEdit older;
  TSaBitButton button;
  for (QWidget* w : std::initializer_list<QWidget*>{&check, &combo, &edit, &older, &button}) BindFieldControl(w, obj);
  EXPECT_EQ(check.MyObject(), obj);
  EXPECT_EQ(combo.MyObject(), obj);
  EXPECT_EQ(edit.MyObject(), obj);
  EXPECT_EQ(older.MyObject(), nullptr);
  EXPECT_EQ(button.VlaObject(), obj);
}

// ---------------------------------------------------------------------------
// Object drags from and onto the controls

// What the drag loop was handed; the drags are taken by nobody.
struct TDragSeen {
  // Number of times the drag runner was called.
  int Count = 0;
  TVelaObject* Object = nullptr;
  // The drag's field kind and id, as the runner read them.
  TSFieldKind Kind = FK_Text;
  uint32_t Id = 0;
};

class ControlDragTest : public ControlTest {
 protected:
  // Installs a drag runner in place of the real drag loop. Each call records the drag's object,
  // field kind and id, and returns false.
  void SetUp() override {
    ControlTest::SetUp();
    ObjectDragRunner() = [this](QWidget*, TSDrag* drag) {
      ++seen.Count;
      seen.Object = drag->DragObj();
      seen.Kind = drag->DragFKind();
      seen.Id = drag->DragFId();
      return false;
    };
  }
  void TearDown() override {
    // Cleared before the base teardown, so no later test can call a lambda that captures this
    // destroyed fixture.
    ObjectDragRunner() = nullptr;
    ControlTest::TearDown();
  }
  // A left move to Pos with the button held.
  static void LeftMove(QWidget* w, QPoint Pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(Pos), w->mapToGlobal(QPointF(Pos)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  TDragSeen seen;
};

// Pressing at (10, 10) and moving to (15, 15) is five pixels on each axis and starts no drag.
// Moving to (10, 16) is six pixels down and starts one, so a single axis must pass five.
TEST_F(ControlDragTest, BitButtonDragsItsObjectAfterFivePixelsAndDoesNotClick) {
  TSaBitButton b;
  b.SetFieldKind(FK_Bool);
  b.SetFieldId(kFlag);
  b.SetDoToggleStBits(true);
  b.SetVlaObject(obj);
  b.resize(80, 30);
  ShowFocused(&b);
  QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  LeftMove(&b, QPoint(15, 15));  // five pixels: not yet
  EXPECT_EQ(seen.Count, 0);
  LeftMove(&b, QPoint(10, 16));
  EXPECT_EQ(seen.Count, 1);
  EXPECT_EQ(seen.Object, obj);
  EXPECT_EQ(seen.Kind, FK_Bool);
  EXPECT_EQ(seen.Id, kFlag);
  // A further move during the same press starts no second drag.
  LeftMove(&b, QPoint(40, 20));
  EXPECT_EQ(seen.Count, 1) << "one drag per press";
  QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_FALSE(obj->Flag) << "the press became a drag, not a click";
  // The next press is a click again.
  QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_TRUE(obj->Flag);
}

// OnStartDrag is asked once for a 20-pixel move. Returning null means no drag reaches the runner.
TEST_F(ControlDragTest, OnStartDragReplacesTheDrag) {
  TSaBitButton b;
  b.SetVlaObject(obj);
  b.resize(80, 30);
  ShowFocused(&b);
  int asked = 0;
  b.OnStartDrag = [&](QObject* sender) -> TSDrag* {
    ++asked;
    EXPECT_EQ(sender, &b);
    return nullptr;  // no drag
  };
  QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  LeftMove(&b, QPoint(30, 10));
  QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen.Count, 0);
}

// A six-pixel move down from (5, 5) drags the Word field. The drag clears PushDown, and the
// release calls no onclick; a plain click afterwards calls it once.
TEST_F(ControlDragTest, CaptionControlDragsItsObjectAndDoesNotClick) {
  TVelaControl c;
  c.SetFieldKind(FK_Word);
  c.SetFieldId(kWord);
  c.SetVlaObject(obj);
  c.resize(60, 24);
  ShowFocused(&c);
  int clicks = 0;
  c.onclick = [&](QObject*) { ++clicks; };
  QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  LeftMove(&c, QPoint(5, 11));
  EXPECT_EQ(seen.Count, 1);
  EXPECT_EQ(seen.Object, obj);
  EXPECT_EQ(seen.Kind, FK_Word);
  EXPECT_EQ(seen.Id, kWord);
  EXPECT_FALSE(c.PushDown());
  QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 11));
  EXPECT_EQ(clicks, 0);
  QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

// Takes dragged objects with the kinds offered and lists each in its drop menu.
class TTaker : public TFields {
  VELA_CLASS(TTaker, TFields)
  TVelaObject* Acceptdrop(TVelaObject*, TSDropkind& kinds, TSDropMode, Qt::KeyboardModifiers) override {
    kinds = Offered;
    return this;
  }
  void AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind AFkind, uint32_t AFid,
                    TVelaObject* Initiator, int ParentLevel, const TDropParams& DropParams,
                    TVelaObject* ParamObj) override {
    // On drop menus with a dragged object, adds an item with id 200 named after that object,
    // before the base items.
    if (Kind == Pop_Drop && ParamObj)
      CreateMenuItem(Caller, Menu, 200, QStringLiteral("Link ") + ParamObj->GetName(), Menu, nullptr);
    TFields::AddMenuItems(Caller, Kind, Menu, AFkind, AFid, Initiator, ParentLevel, DropParams, ParamObj);
  }
  TSDropkind Offered;
};
VELA_CLASS_IMPL(TTaker, TFields)

TEST_F(ControlDragTest, BitButtonTakesDropsByReferenceIntoItsDropMenu) {
  TSOwned<TTaker> taker(SNew<TTaker>());
  TSOwned<TFields> dragged(SNew<TFields>());
  dragged->SetName(QStringLiteral("Fader 3"));
  TSaBitButton b;
  b.SetVlaObject(taker.get());
  b.resize(80, 30);
  ShowFocused(&b);
  // The bit button accepts drops by default. SetObjectMenusOnControls turns on the drop menu that
  // is checked below, and it is turned off again at the end.
  EXPECT_TRUE(b.acceptDrops());
  SetObjectMenusOnControls(true);
  TSDrag* drag = TSDrag::Create(dragged.get(), FK_Text, 0);
  TObjectDragData data(drag);
  auto enter = [&] {
    QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &e);
    return e.isAccepted();
  };
  struct TKindsCase {
    TSDropkind offered;
    bool accepted;
  };
  // Empty kinds and copy or move are refused on drag enter. Reference or ask-target are accepted.
  for (const TKindsCase& c : {TKindsCase{{}, false}, TKindsCase{{DSD_copy, DSD_move}, false},
                              TKindsCase{{DSD_Reference}, true}, TKindsCase{{DSD_AskTarget}, true}}) {
    taker->Offered = c.offered;
    EXPECT_EQ(enter(), c.accepted) << c.offered.ToBits();
  }
  // Offered is still ask-target from the last case. processEvents lets the menu opened by the drop
  // appear as the active popup.
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&b, &drop);
  EXPECT_TRUE(drop.isAccepted());
  QApplication::processEvents();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "the drop menu is open";
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains("Link Fader 3")) << texts.join('|').toStdString();
  menu->close();
  SetObjectMenusOnControls(false);
  // The drag is finished at the end, since no drag loop ran to finish it.
  drag->Finished(nullptr, 0, 0, false);
}

}  // namespace
