/*
 * Implements the property frame base and its helpers: a by-name registry of frame class records,
 * the comma text that layout strings are written in, the binding of a frame to one framework
 * object, and the placing of editor frames into a panel. SetMyobject is the single path for
 * binding: it handles view list membership, binds the child controls, refreshes under the
 * internal-change guard and raises OnMyobjectChanged. Dispatch turns framework notices into
 * refreshes, unbinding or exchange, and ShowObjectEditor reuses a panel's frame when its class
 * matches.
 */
#include "browser/PropertiesFrame.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <map>

#include "browser/FieldBinding.h"
#include "browser/InpEntry.h"
#include "browser/VelaControls.h"
#include "browser/VelaEdit.h"
#include "framework/FrameworkHooks.h"
#include "framework/SConstants.h"
#include "framework/ViewList.h"
#include "framework/velaobject.h"

namespace vela {

// ---------------------------------------------------------------------------
// Frame class records

bool TPropsFrameClass::InheritsFrom(const TPropsFrameClass* Other) const {
  // The walk starts at the record itself, so every class inherits from itself.
  for (const TPropsFrameClass* c = this; c; c = c->Parent)
    if (c == Other) return true;
  return false;
}

namespace {

std::map<QString, const TPropsFrameClass*>& FrameClasses() {
  static std::map<QString, const TPropsFrameClass*> classes;
  return classes;
}

}  // namespace

void RegisterPropsFrameClass(const TPropsFrameClass* Class) {
  // A later record with the same name replaces the earlier one; a null record is ignored.
  if (Class) FrameClasses()[QString::fromLatin1(Class->Name)] = Class;
}

const TPropsFrameClass* FindPropsFrameClass(const QString& Name) {
  const auto& classes = FrameClasses();
  auto it = classes.find(Name);
  return it == classes.end() ? nullptr : it->second;
}

const TPropsFrameClass* TPropsFrame::FrameClassInfo() {
  static const TPropsFrameClass info{"TPropsFrame", nullptr,
                                     [](QWidget* Owner) -> TPropsFrame* { return new TPropsFrame(Owner); }};
  return &info;
}

// ---------------------------------------------------------------------------
// Comma text

QString CommaText(const QStringList& List) {
  QStringList parts;
  for (const QString& entry : List) {
    // An empty entry is quoted so it survives a round trip: a list holding one empty string
    // becomes a pair of quotes, while unquoted empty text would split to no entries.
    bool quote = entry.isEmpty();
    for (QChar c : entry) quote = quote || c.isSpace() || c == ',' || c == '"' || c.unicode() < 32;
    if (quote)
      parts << '"' + QString(entry).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + '"';
    else
      parts << entry;
  }
  return parts.join(',');
}

QStringList SplitCommaText(const QString& Text) {
  QStringList list;
  int i = 0;
  const int n = Text.size();
  auto isSeparator = [](QChar c) { return c == ',' || c.isSpace(); };
  while (i < n) {
    while (i < n && Text[i].isSpace()) ++i;
    if (i >= n) break;
    QString entry;
    // Inside quotes a doubled quote stands for one, so "a ""b""" reads as a "b"; a quote left open
    // takes the rest of the text.
    if (Text[i] == '"') {
      ++i;
      while (i < n) {
        if (Text[i] == '"') {
          if (i + 1 < n && Text[i + 1] == '"') {
            entry += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        entry += Text[i++];
      }
    } else {
      while (i < n && !isSeparator(Text[i])) entry += Text[i++];
    }
    // An unquoted entry already ends at a blank, so a b gives two entries; after each entry the
    // blanks and at most one comma are skipped, so a,,b gives a, an empty entry and b.
    list << entry;
    while (i < n && Text[i].isSpace()) ++i;
    if (i < n && Text[i] == ',') ++i;
  }
  return list;
}

QString LayoutValue(const QStringList& List, const QString& Name) {
  // The name matches without regard to case and the first matching entry wins, so classname=X
  // answers for ClassName.
  const QString prefix = Name + '=';
  for (const QString& entry : List)
    if (entry.startsWith(prefix, Qt::CaseInsensitive)) return entry.mid(prefix.size());
  return {};
}

bool HasLayoutValue(const QStringList& List, const QString& Name) {
  // Tells an entry with an empty value from an absent one, which LayoutValue cannot.
  const QString prefix = Name + '=';
  for (const QString& entry : List)
    if (entry.startsWith(prefix, Qt::CaseInsensitive)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// TPropsFrame

TPropsFrame::TPropsFrame(QWidget* AOwner) : QFrame(nullptr) {
  // "PF" and a number no other child of the owner carries.
  int n = 1;
  // The number is chosen while the frame still has no parent, so the frame is not among the
  // children searched; with PF1 and PF2 present it becomes PF3.
  if (AOwner)
    while (AOwner->findChild<QObject*>(QStringLiteral("PF%1").arg(n), Qt::FindDirectChildrenOnly)) ++n;
  setObjectName(QStringLiteral("PF%1").arg(n));
  setFocusPolicy(Qt::TabFocus);
  resize(309, 230);
  if (AOwner) setParent(AOwner);
}

TPropsFrame::~TPropsFrame() { BeginDestroy(); }

void TPropsFrame::BeginDestroy() {
  // Both a descendant's destructor and this base destructor call it; the flag makes the second
  // call do nothing.
  if (fDestroying) return;
  fDestroying = true;
  // Qualified so that a descendant's SetMyobject override does not run while the frame is being
  // torn down.
  TPropsFrame::SetMyobject(nullptr);
}

void TPropsFrame::SetMyobject(TVelaObject* Value) {
  // While destroying, the call counts as a change even when the null object is unchanged, so a
  // frame kept listening is still taken off the view list.
  const bool changed = Value != fMyObject || fDestroying;
  fMyObject = Value;
  if (changed) {
    if (Value && !fRegistered) {
      RegisterView(this);
      fRegistered = true;
    } else if (!Value && fRegistered && (fDestroying || !fKeepDataListening)) {
      UnregisterView(this);
      fRegistered = false;
    }
  }
  if (fDestroying) return;
  // Rebinding and the full refresh run even when the same object is set again; only
  // OnMyobjectChanged waits for a real change.
  BindControls();
  AfterBindControls();
  {
    TInternalChange guard(this);
    MyobjectDataChanged(fMyObject, FK_Undefined, 0, false);
  }
  if (changed && OnMyobjectChanged) OnMyobjectChanged(this);
}

void TPropsFrame::MyobjectDataChanged(TVelaObject*, TSFieldKind, uint32_t, bool) {}

void TPropsFrame::CreateFromStrings(const QStringList&, TVelaObject*) {}

QString TPropsFrame::AsString() const {
  // Without an object ObjectClass is 0, for example ClassName=TPropsFrame,ObjectClass=0.
  const uint32_t type = fMyObject ? fMyObject->Objtype() : 0;
  return CommaText({QStringLiteral("ClassName=") + ClassName(), QStringLiteral("ObjectClass=%1").arg(type)});
}

void TPropsFrame::BindChildren(QWidget* Parent) {
  for (QObject* child : Parent->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (!control) continue;
    // The checks run in order and the first match binds the control; the children of a bound
    // control are not walked.
    if (dynamic_cast<TVelaEdit*>(control)) {
      BindVelaEdit(control, fMyObject);
    } else if (dynamic_cast<TVlaControl*>(control)) {
      BindVelaControl(control, fMyObject);
    } else if (dynamic_cast<TMessageReceiver*>(control)) {
      // The check box, choice box, text edit and bitmap button; a nested
      // frame binds its own object.
      if (!dynamic_cast<TPropsFrame*>(control)) BindFieldControl(control, fMyObject);
    } else if (qobject_cast<QGroupBox*>(control) || control->metaObject() == &QFrame::staticMetaObject ||
               control->metaObject() == &QWidget::staticMetaObject) {
      BindChildren(control);  // a panel or group box
    }
  }
}

void TPropsFrame::BindControls() {
  BindChildren(this);
  CheckFormCaption(nullptr);
}

void TPropsFrame::ObjectExchanged(TVelaObject*, TVelaObject* Replacement) { SetMyobject(Replacement); }

QString TPropsFrame::CaptionText() const { return fMyObject ? fMyObject->NodeText() : QString(); }

void TPropsFrame::CheckFormCaption(QWidget* aParent) {
  QWidget* parent = aParent ? aParent : parentWidget();
  if (!parent || !parent->isWindow() || !fMyObject) return;
  int controls = 0;
  for (QObject* child : parent->children())
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) ++controls;
  if (controls == 1) parent->setWindowTitle(CaptionText());
}

void TPropsFrame::Dispatch(TMessage& Message) {
  if (!fMyObject) return;
  // WParam carries the object the notice is about; for data notices the low byte of LParam is the
  // field kind and Integer is the field id.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case SOM_DataChanged:
    case SOM_DataInc:
      if (obj == fMyObject) {
        TInternalChange guard(this);
        MyobjectDataChanged(fMyObject, static_cast<TSFieldKind>(Message.LParam & 0xFF),
                            static_cast<uint32_t>(Message.Integer), Message.Msg == SOM_DataInc);
      }
      return;
    case SOM_ToBeDeleted: {
      bool goes = obj == fMyObject;
      try {
        // The frame also lets go when an owner of its object is deleted, and a failing HasOwner
        // check is treated the same way.
        goes = goes || (obj && fMyObject->HasOwner(obj));
      } catch (...) {
        goes = true;
      }
      if (goes) SetMyobject(nullptr);
      return;
    }
    case SOM_Exchanged: {
      auto* replacement = reinterpret_cast<TVelaObject*>(Message.LParam);
      // A replacement of the bound object goes to the overridable ObjectExchanged; when one of its
      // owners is exchanged instead, the frame just unbinds.
      if (obj == fMyObject)
        ObjectExchanged(obj, replacement);
      else if (obj && fMyObject->HasOwner(obj))
        SetMyobject(nullptr);
      return;
    }
    default: return;
  }
}

bool TPropsFrame::event(QEvent* Event) {
  if (Event->type() == QEvent::ParentChange && !fDestroying) CheckFormCaption(nullptr);
  return QFrame::event(Event);
}

void TPropsFrame::keyPressEvent(QKeyEvent* Event) {
  // The numeric input box sees the key first.
  int key = Event->key();
  InpBoxKeyDown(key, Event->modifiers());
  // When the input box leaves the key at zero, the event counts as handled and the base handling
  // is skipped; a null character after InpBoxKeyPress does the same.
  if (key == 0) {
    Event->accept();
    return;
  }
  if (!Event->text().isEmpty()) {
    QChar ch = Event->text().at(0);
    InpBoxKeyPress(ch);
    if (ch.isNull()) {
      Event->accept();
      return;
    }
  }
  QFrame::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// Editor pane and layout strings

namespace {

// The controls of a panel: its direct child widgets, in order.
QList<QWidget*> PanelControls(QWidget* Panel) {
  QList<QWidget*> controls;
  for (QObject* child : Panel->children())
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) controls << static_cast<QWidget*>(child);
  return controls;
}

void FreeControls(QWidget* Panel) {
  for (QWidget* control : PanelControls(Panel)) delete control;
}

bool IsOfClass(QWidget* Control, const TPropsFrameClass* Class) {
  auto* frame = dynamic_cast<TPropsFrame*>(Control);
  return frame && frame->FrameClass() == Class;
}

QVBoxLayout* FillLayout(QWidget* Panel) {
  auto* layout = qobject_cast<QVBoxLayout*>(Panel->layout());
  // Any other layout is replaced by a vertical one with no margins, so the frame fills the panel.
  if (!layout) {
    delete Panel->layout();
    layout = new QVBoxLayout(Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  return layout;
}

}  // namespace

TPropsFrame* ShowObjectEditor(TVelaObject* Obj, QWidget* Owner, QWidget* Panel,
                              const std::function<TVelaObject*(TVelaObject*)>& EditorObjectEvent,
                              const TPropsFrameClass* FallbackClass) {
  if (!Panel) return nullptr;
  // A null Obj clears the panel, and so does an object with no editor class when no FallbackClass
  // is given.
  if (!Obj) {
    FreeControls(Panel);
    return nullptr;
  }
  auto* cls = static_cast<const TPropsFrameClass*>(Obj->ParamEditorClass());
  if (!cls) cls = FallbackClass;
  QList<QWidget*> controls = PanelControls(Panel);
  // With several controls, the leading ones not of the editor class are deleted until a frame of
  // that class comes first, which may empty the panel; a single control is kept for the reuse
  // check or the swap below.
  if (controls.size() > 1) {
    while (!controls.isEmpty() && !IsOfClass(controls.first(), cls)) delete controls.takeFirst();
  }
  if (!cls) {
    FreeControls(Panel);
    return nullptr;
  }
  TVelaObject* editorObject = EditorObjectEvent ? EditorObjectEvent(Obj) : Obj;
  controls = PanelControls(Panel);
  // A frame of the right class already first in the panel is only rebound to the edited object.
  if (!controls.isEmpty() && IsOfClass(controls.first(), cls)) {
    auto* frame = static_cast<TPropsFrame*>(controls.first());
    frame->SetMyobject(editorObject);
    return frame;
  }
  auto* frame = dynamic_cast<TPropsFrame*>(Obj->ParamEditor(Owner, cls));
  if (!frame) frame = cls->Create(Owner);
  QWidget* old = controls.isEmpty() ? nullptr : controls.first();
  // The old control is hidden and detached before the new frame is added, and it is deleted only
  // after the new frame is shown.
  if (old) {
    old->hide();
    old->setParent(nullptr);
  }
  frame->resize(Panel->contentsRect().size());
  frame->SetMyobject(editorObject);
  frame->setParent(Panel);
  FillLayout(Panel)->addWidget(frame);
  frame->show();
  delete old;
  return frame;
}

TPropsFrame* CreatePropsFrameFromStrings(QWidget* Window, const QStringList& List, TVelaObject* TopObject) {
  const QString name = LayoutValue(List, QStringLiteral("ClassName"));
  if (name.isEmpty()) return nullptr;
  const TPropsFrameClass* cls = FindPropsFrameClass(name);
  if (!cls) return nullptr;
  TPropsFrame* frame = nullptr;
  // An exception from the factory or from CreateFromStrings deletes any frame already made and
  // answers null.
  try {
    frame = cls->Create(Window);
    frame->CreateFromStrings(List, TopObject);
  } catch (...) {
    delete frame;
    return nullptr;
  }
  return frame;
}

void FitWindowToMonitor(QWidget* Window) {
  if (!Window || !Window->isWindow()) return;
  QScreen* screen = Window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect monitor = screen->availableGeometry();
  QRect frame = Window->frameGeometry();
  // For example, a monitor top of 0 and a frame top of -30 move the window down by 30.
  if (frame.top() < monitor.top()) Window->move(Window->x(), Window->y() + monitor.top() - frame.top());
  frame = Window->frameGeometry();
  if (frame.height() > monitor.height()) {
    // Frame height minus client height is the decoration: with a 1040 monitor, a 1100 frame and a
    // 1070 client the decoration is 30 and the client becomes 1010, and a larger minimum height is
    // lowered first.
    const int decoration = frame.height() - Window->height();
    const int height = monitor.height() - decoration;
    if (Window->minimumHeight() > height) Window->setMinimumHeight(height);
    Window->resize(Window->width(), height);
  }
}

}  // namespace vela
