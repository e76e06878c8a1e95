/*
 * Holds the tree-editing actions (new sub, new sibling, clone, delete, move up and down) and a
 * Track button for one browser. SetMyBrowser binds the browser, whose root object the handlers
 * never delete, clone, move or give a sibling. SetFocusedObject must be given the focused object
 * first: every handler works on fFocused and does nothing while it is null. SetFocusedObject also
 * sets which actions are enabled and turns the New Sub button into a plain button or a drop-down
 * of insert kinds. New or moved objects are shown by sending the browser a show-object message.
 */
#include "browser/BrowserToolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "browser/Browser.h"
#include "browser/MessageBoxes.h"
#include "framework/SConstants.h"
#include "framework/velaobject.h"

namespace vela {

TBrowserTopToolbar::TBrowserTopToolbar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("BrowserTopToolbar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("sToolBar1"));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(ToolBar);

  NewSub = AddAction(QStringLiteral("NewSub"), QStringLiteral("New Sub"), QKeySequence());
  NewSibling = AddAction(QStringLiteral("NewSibling"), QStringLiteral("New Sibling"), QKeySequence());
  Clone1 = AddAction(QStringLiteral("Clone1"), QStringLiteral("Clone"), QKeySequence());
  Delete = AddAction(QStringLiteral("Delete"), QStringLiteral("Delete"), QKeySequence());
  MoveUp = AddAction(QStringLiteral("MoveUp"), QStringLiteral("Move Up"), QKeySequence(Qt::CTRL | Qt::Key_U));
  MoveDown = AddAction(QStringLiteral("MoveDown"), QStringLiteral("MoveDown"), QKeySequence(Qt::CTRL | Qt::Key_D));
  // The toolbar's New Sub inserts kind 0, the default; the three menu items below insert kinds 1
  // to 3.
  connect(NewSub, &QAction::triggered, this, [this] { DoNewSub(0); });
  connect(NewSibling, &QAction::triggered, this, &TBrowserTopToolbar::DoNewSibling);
  connect(Clone1, &QAction::triggered, this, &TBrowserTopToolbar::DoClone);
  connect(Delete, &QAction::triggered, this, &TBrowserTopToolbar::DoDelete);
  connect(MoveUp, &QAction::triggered, this, [this] { DoMove(true); });
  connect(MoveDown, &QAction::triggered, this, [this] { DoMove(false); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Defaultsub1 repeats New Sub as kind 0 at the top of the menu. The kind items start hidden;
  // SetFocusedObject titles and shows the ones the focused object names.
  Defaultsub1 = PopupMenu1->addAction(NewSub->text());
  Defaultsub1->setObjectName(QStringLiteral("Defaultsub1"));
  connect(Defaultsub1, &QAction::triggered, this, [this] { DoNewSub(0); });
  const char* names[] = {"Sub11", "Sub21", "Sub31"};
  const char* captions[] = {"Sub 1", "Sub 2", "Sub3"};
  QAction** items[] = {&Sub11, &Sub21, &Sub31};
  for (int i = 0; i < 3; ++i) {
    QAction* a = PopupMenu1->addAction(QString::fromLatin1(captions[i]));
    a->setObjectName(QString::fromLatin1(names[i]));
    a->setData(i + 1);  // the item's tag is the kind it inserts
    a->setVisible(false);
    // i is captured by value, so each item keeps its own kind, i + 1.
    connect(a, &QAction::triggered, this, [this, i] { DoNewSub(i + 1); });
    *items[i] = a;
  }

  NewSubButton = AddButton(QStringLiteral("NewSubButton"), NewSub);
  // Drop-down style until a focused object says what it inserts.
  NewSubButton->setMenu(PopupMenu1);
  NewSubButton->setPopupMode(QToolButton::MenuButtonPopup);
  ToolButton7 = AddButton(QStringLiteral("ToolButton7"), NewSibling);
  ToolButton6 = AddButton(QStringLiteral("ToolButton6"), Clone1);
  ToolButton2 = AddButton(QStringLiteral("ToolButton2"), Delete);
  ToolButton4 = AddButton(QStringLiteral("ToolButton4"), MoveUp);
  ToolButton5 = AddButton(QStringLiteral("ToolButton5"), MoveDown);
  // No action yet: SetMyBrowser gives this button the browser's Track1 action, and the caption set
  // below is shown until then.
  TrackButton = AddButton(QStringLiteral("TrackButton"), nullptr);
  TrackButton->setText(QStringLiteral("Track"));
  ToolBar->addSeparator();
}

// The "Tree" category is what SetTreeToolsEnabled looks for. WidgetWithChildrenShortcut makes a
// key fire only while focus is in this frame or one of its children. An empty sequence leaves the
// action with no shortcut, which is how every action but Move Up and Move Down is created.
QAction* TBrowserTopToolbar::AddAction(const QString& Name, const QString& Caption, const QKeySequence& Shortcut) {
  auto* a = new QAction(Caption, this);
  a->setObjectName(Name);
  a->setProperty("Category", QStringLiteral("Tree"));
  if (!Shortcut.isEmpty()) {
    a->setShortcut(Shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  addAction(a);
  fActions.push_back(a);
  return a;
}

// Buttons are text only, at least 67 by 29 pixels. A default action gives the button its text,
// enabled state and trigger; with a null Action the caller must set the text.
QToolButton* TBrowserTopToolbar::AddButton(const QString& Name, QAction* Action) {
  auto* button = new QToolButton(ToolBar);
  button->setObjectName(Name);
  button->setMinimumSize(67, 29);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (Action) button->setDefaultAction(Action);
  ToolBar->addWidget(button);
  return button;
}

void TBrowserTopToolbar::SetMyBrowser(TVelaBrowser* Value) {
  fBrowser = Value;
  // With no browser the action is cleared and the caption put back, so the button still reads
  // "Track".
  TrackButton->setDefaultAction(Value ? Value->Track1() : nullptr);
  if (!Value) TrackButton->setText(QStringLiteral("Track"));
}

TVelaObject* TBrowserTopToolbar::BrowseObject() const { return fBrowser ? fBrowser->RootObject() : nullptr; }

// A null Value is stored, but the enabled states stay as they were. Move Up and Move Down are off
// in a sorted list, and at its ends. Example: the last of three subs has index 2 and Subcount 3,
// so Move Up is on and Move Down is off (2 < 2 fails).
void TBrowserTopToolbar::SetFocusedObject(TVelaObject* Value) {
  fFocused = Value;
  if (!Value) return;
  TVelaObject* root = BrowseObject();
  TVelaObject* owner = Value->SOwner();
  const int index = Value->OwnerIndex();
  const bool sorted = owner && owner->Subobjects() && owner->Subobjects()->Sorted();
  NewSub->setEnabled(Value->Hassubs());
  NewSibling->setEnabled(Value != root);
  Clone1->setEnabled(Value != root);
  MoveUp->setEnabled(Value != root && index >= 1 && !sorted);
  MoveDown->setEnabled(Value != root && owner && index >= 0 && index < owner->Subcount() - 1 && !sorted);
  // A name for kind 1 means several kinds. Names for kinds 0 to 3 title the four menu items, and
  // an empty name hides its item. InstantPopup makes a click open the menu instead of inserting.
  if (!Value->GetInsertSubName(1).isEmpty()) {
    // Several kinds to insert: the button drops down the menu of kinds.
    NewSubButton->setDefaultAction(nullptr);
    NewSubButton->setText(NewSub->text());
    NewSubButton->setMenu(PopupMenu1);
    NewSubButton->setPopupMode(QToolButton::InstantPopup);
    QAction* items[] = {Defaultsub1, Sub11, Sub21, Sub31};
    for (int i = 0; i < 4; ++i) {
      const QString caption = Value->GetInsertSubName(i);
      if (!caption.isEmpty()) items[i]->setText(caption);
      items[i]->setVisible(!caption.isEmpty());
    }
  } else {
    // One kind only: the menu is removed and a click triggers New Sub directly.
    NewSubButton->setMenu(nullptr);
    NewSubButton->setPopupMode(QToolButton::DelayedPopup);
    NewSubButton->setDefaultAction(NewSub);
  }
}

// Every action made by AddAction has the "Tree" category, so this switches all of them. The popup
// menu items are not in fActions and are not affected.
void TBrowserTopToolbar::SetTreeToolsEnabled(bool Value) {
  for (QAction* a : fActions)
    if (a->property("Category").toString() == QStringLiteral("Tree")) a->setEnabled(Value);
}

// The object pointer travels as the message's integer parameter. Nothing is sent without both a
// browser and an object.
void TBrowserTopToolbar::ShowInBrowser(TVelaObject* Obj) {
  if (fBrowser && Obj) SendMessageTo(fBrowser, WM_BrowserShowObject, reinterpret_cast<intptr_t>(Obj));
}

void TBrowserTopToolbar::Dispatch(TMessage& Message) {
  if (Message.Msg == SOM_SelectNewObject) ShowInBrowser(reinterpret_cast<TVelaObject*>(Message.WParam));
}

// Inserts at position -1. Exceptions from the edit are swallowed, and the new object is not shown
// in the browser here.
void TBrowserTopToolbar::DoNewSub(int Kind) {
  if (!fFocused) return;
  try {
    fFocused->EditAddSub(this, -1, Kind);
  } catch (...) {
  }
}

// The owner inserts a kind-0 sub at the focused object's own index, and the result is shown if one
// was made.
void TBrowserTopToolbar::DoNewSibling() {
  if (!fFocused || !fFocused->SOwner() || fFocused == BrowseObject()) return;
  try {
    TVelaObject* created = fFocused->SOwner()->EditAddSub(this, fFocused->OwnerIndex(), 0);
    if (created) ShowInBrowser(created);
  } catch (...) {
  }
}

// Each failure path frees the copy: it is not a TVelaObject, its acceptor is not the owner, or the
// owner did not take it. In an unsorted list a copy of the object at index 2 goes to index 3, just
// after it.
void TBrowserTopToolbar::DoClone() {
  TVelaObject* o = fFocused;
  if (!o || o == BrowseObject() || !o->SOwner()) return;
  TVelaObject* owner = o->SOwner();
  TSobject* copied = nullptr;
  try {
    copied = o->SCopy();
  } catch (...) {
    copied = nullptr;
  }
  if (!copied) return;
  if (!copied->InheritsFrom(TVelaObject::StaticClass())) {
    FreeObj(copied);
    return;
  }
  auto* copy = static_cast<TVelaObject*>(copied);
  // The focused object tells who takes the copy (the drop protocol).
  TVelaObject* accepter = nullptr;
  try {
    TSDropkind kinds;
    TSDropMode mode;
    mode.DMode = dmOnNode;
    accepter = o->Acceptdrop(copy, kinds, mode, Qt::NoModifier);
  } catch (...) {
    accepter = nullptr;
  }
  if (accepter != owner) {
    FreeObj(copy);
    return;
  }
  // A sorted list places the copy by its key; otherwise its position is the one given.
  if (owner->Subobjects() && owner->Subobjects()->Sorted())
    owner->SInsert(copy, true);
  else
    owner->SAtInsert(copy, o->OwnerIndex() + 1, true);
  if (owner->SIndexof(copy) < 0) {
    FreeObj(copy);  // not taken (a duplicate key): nobody owns it
    return;
  }
  ShowInBrowser(copy);
}

void TBrowserTopToolbar::DoDelete() {
  TVelaObject* o = fFocused;
  if (!o || o == BrowseObject() || !o->SOwner()) return;
  TVelaObject* owner = o->SOwner();
  // DeleteOk is asked before the user confirms, so a refused delete never shows the prompt.
  if (!owner->DeleteOk(o) || !ConfirmDelete(o)) return;
  fFocused = nullptr;  // it goes now
  // The object is freed through its owner, after fFocused has been cleared so no handler acts on
  // the freed object.
  owner->SFree(o, true);
}

// The position comes from SIndexof, not OwnerIndex. At either end nothing moves and nothing is
// shown: i = 0 with Up simply returns.
void TBrowserTopToolbar::DoMove(bool Up) {
  TVelaObject* o = fFocused;
  if (!o || o == BrowseObject() || !o->SOwner()) return;
  TVelaObject* owner = o->SOwner();
  const int i = owner->SIndexof(o);
  if (i < 0) return;
  if (Up && i > 0)
    owner->MoveSub(o, true, i - 1, false);
  else if (!Up && i < owner->Subcount() - 1)
    owner->MoveSub(o, true, i + 1, false);
  else
    return;
  ShowInBrowser(o);
}

}  // namespace vela
