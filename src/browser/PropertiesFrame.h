#pragma once
// TPropsFrame: the base of every property frame, an embeddable panel that
// edits one framework object. It binds the object, follows its notifications
// (view list), binds the field-bound controls placed on it, names the window
// it fills, passes keys to the numeric input box and describes itself as a
// layout string so that a tool window can be rebuilt later.
//
// Frame classes are known by name through a small class record, so that a
// layout string can name one and an object can answer one as its editor
// class (TVelaObject::ParamEditorClass answers a TPropsFrameClass*).
#include <QFrame>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "framework/VelaTypes.h"
#include "platform/Messages.h"

namespace vela {

class TPropsFrame;
class TVelaObject;

// The class record of a frame class: its name, its parent's record and a
// factory taking the owner.
struct TPropsFrameClass {
  const char* Name;
  const TPropsFrameClass* Parent;
  TPropsFrame* (*Create)(QWidget* Owner);
  bool InheritsFrom(const TPropsFrameClass* Other) const;
};

// In a frame class body: declares its class record.
#define VELA_PROPS_FRAME(Cls)                              \
 public:                                                   \
  static const ::vela::TPropsFrameClass* FrameClassInfo(); \
  const ::vela::TPropsFrameClass* FrameClass() const override { return FrameClassInfo(); }

// In one source file: defines the class record of Cls, a descendant of Base.
#define VELA_PROPS_FRAME_IMPL(Cls, Base)                                                                               \
  const ::vela::TPropsFrameClass* Cls::FrameClassInfo() {                                                              \
    static const ::vela::TPropsFrameClass info{#Cls, Base::FrameClassInfo(),                                           \
                                               [](QWidget* Owner) -> ::vela::TPropsFrame* { return new Cls(Owner); }}; \
    return &info;                                                                                                      \
  }

// Makes a frame class known by its name (idempotent).
void RegisterPropsFrameClass(const TPropsFrameClass* Class);
// The registered class of that name, or null.
const TPropsFrameClass* FindPropsFrameClass(const QString& Name);

class TPropsFrame : public QFrame, public TMessageReceiver {
  Q_OBJECT

 public:
  // Named "PF" and a number unique among the owner's children; put into
  // Owner when one is given.
  explicit TPropsFrame(QWidget* AOwner = nullptr);
  ~TPropsFrame() override;

  static const TPropsFrameClass* FrameClassInfo();
  virtual const TPropsFrameClass* FrameClass() const { return FrameClassInfo(); }
  QString ClassName() const { return QString::fromLatin1(FrameClass()->Name); }

  // ---- the edited object
  TVelaObject* Myobject() const { return fMyObject; }
  // Binds Value: view list, controls, a data refresh with FK_Undefined and,
  // for another object, OnMyobjectChanged.
  virtual void SetMyobject(TVelaObject* Value);
  std::function<void(TPropsFrame* Sender)> OnMyobjectChanged;
  // Stay in the view list while no object is bound.
  bool KeepDataListening() const { return fKeepDataListening; }
  void SetKeepDataListening(bool Value) { fKeepDataListening = Value; }

  // Raised by one while the frame updates itself from its object; a
  // descendant tells its own control changes from the user's by it.
  int InternalChange() const { return fInternalChange; }

  // ---- layout string: "ClassName=...,ObjectClass=<stream type, 0 without object>"
  QString AsString() const;
  // A frame that can be restored from a layout string rebuilds its content
  // from the list and the top object; the base does nothing.
  virtual void CreateFromStrings(const QStringList& aString, TVelaObject* TopObject);

  // ---- overridables
  // The frame should show new data (FK_Undefined: everything).
  virtual void MyobjectDataChanged(TVelaObject* Obj, TSFieldKind FieldKind, uint32_t FieldId, bool IsIncrement);
  // Binds every field-bound control of the frame (through panels and group
  // boxes) to the object, then CheckFormCaption(nullptr).
  virtual void BindControls();
  // Runs right after BindControls; empty here.
  virtual void AfterBindControls() {}
  // SOM_Exchanged for the bound object: binds the replacement; the replaced
  // object is never touched again.
  virtual void ObjectExchanged(TVelaObject* Replaced, TVelaObject* Replacement);
  // The caption the frame gives its window: the object's node text.
  virtual QString CaptionText() const;
  // False keeps the focus on the current object (unsaved input).
  virtual bool ValidateClose() { return true; }
  // Sets the caption of the window the frame fills alone (aParent null: the
  // frame's parent).
  virtual void CheckFormCaption(QWidget* aParent);

  void Dispatch(TMessage& Message) override;

 protected:
  // Raises InternalChange for its lifetime.
  class TInternalChange {
   public:
    explicit TInternalChange(TPropsFrame* Frame) : fFrame(Frame) { ++fFrame->fInternalChange; }
    ~TInternalChange() { --fFrame->fInternalChange; }
    TInternalChange(const TInternalChange&) = delete;
    TInternalChange& operator=(const TInternalChange&) = delete;

   private:
    TPropsFrame* fFrame;
  };
  bool Destroying() const { return fDestroying; }
  // A descendant's destructor calls it before its own members go, so that
  // nothing reaches it while the base lets go of the object.
  void BeginDestroy();

  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void BindChildren(QWidget* Parent);

  TVelaObject* fMyObject = nullptr;
  bool fKeepDataListening = false;
  bool fRegistered = false;
  bool fDestroying = false;
  int fInternalChange = 0;
};

// Puts the editor frame of Obj into Panel and returns it (null for none).
// EditorObjectEvent maps Obj to the object to edit (default: Obj itself).
// FallbackClass, when given, stands for the editor class of an object that
// answers none.
TPropsFrame* ShowObjectEditor(TVelaObject* Obj, QWidget* Owner, QWidget* Panel,
                              const std::function<TVelaObject*(TVelaObject*)>& EditorObjectEvent = {},
                              const TPropsFrameClass* FallbackClass = nullptr);

// Recreates a frame from a layout string list (Window becomes its owner);
// null when the list names no registered class or the class fails.
TPropsFrame* CreatePropsFrameFromStrings(QWidget* Window, const QStringList& List, TVelaObject* TopObject);

// Comma text: entries joined by commas; an entry holding a blank, comma or
// quote is put in double quotes (inner quotes doubled). SplitCommaText reads
// it back (blanks and commas outside quotes separate entries).
QString CommaText(const QStringList& List);
QStringList SplitCommaText(const QString& Text);

// The value of "Name=value" in a comma text split into a list; empty when absent.
QString LayoutValue(const QStringList& List, const QString& Name);
// Whether List has an entry for Name.
bool HasLayoutValue(const QStringList& List, const QString& Name);

// Moves a floating window down to the top of its monitor when it lies above
// it, and shrinks one taller than its monitor to the monitor's height.
void FitWindowToMonitor(QWidget* Window);

// The property frame classes of this library are registered, the editor
// class hook is installed and the all-rows frame becomes the framework's
// default editor class. Idempotent; the application calls it at start-up.
void RegisterPropertyFrames();

}  // namespace vela
