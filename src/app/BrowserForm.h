#pragma once
// TGeneralBrowser: a top-level window with an object browser over one root
// object, an optional editor pane showing the property frame of the focused
// object, a header line and a toolbar. The object menus' "Edit" and
// "Explore" entries open it through the framework's object window hook,
// which InstallGeneralBrowserHook sets at start-up.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "browser/ColumnSets.h"
#include "browser/PropertiesFrame.h"
#include "platform/Messages.h"

class QMenu;
class QAction;
class QSplitter;

namespace vela {

class TBrowserTopToolbar;
class TObjectBrowserHeader;
class TPropsFrame;
struct TPropsFrameClass;
class TVelaBrowser;
class TVelaObject;

// Posted to the window with the object whose focus is to come back.
constexpr uint32_t WM_RestoreFocus = 34469;

// Flags of the factory.
enum : int {
  GB_FreeRootOnClose = 1,  // the window frees its root object when it goes
  GB_DoubleEditor = 2,     // the editor pane is shown
  GB_NotModal = 4,         // shown as a window even while a modal window is open
};

class TGeneralBrowser : public QWidget, public TMessageReceiver {
  Q_OBJECT

 public:
  explicit TGeneralBrowser(QWidget* parent = nullptr);
  ~TGeneralBrowser() override;

  // The factory: a window over Root with the given flags, field-definition
  // callback and add callback; Prepare, when given, sets the window up
  // before Root is shown in it (what the tree shows, the editors). Shown and
  // returned, or, while a modal window is open and without GB_NotModal, run
  // modally and freed (null returned).
  static TGeneralBrowser* Open(TVelaObject* Root, int Flags, TGetPdef OnGetPDef = {},
                               std::function<bool(TVelaObject*)> AddCallback = {},
                               const std::function<void(TGeneralBrowser*)>& Prepare = {});

  // ---- properties
  TVelaObject* BrowserObject() const;
  // Root of the browser and of the header; caption (node text or "Empty"),
  // icon, and the object focused.
  void SetBrowserObject(TVelaObject* Value);
  bool DoubleEditor() const { return fDoubleEditor; }
  void SetDoubleEditor(bool Value);
  bool RightEditor() const { return fRightEditor; }
  void SetRightEditor(bool Value);
  bool StayOnTop() const { return fStayOnTop; }
  void SetStayOnTop(bool Value);
  bool FreeRootOnClose() const { return fFreeRootOnClose; }
  void SetFreeRootOnClose(bool Value) { fFreeRootOnClose = Value; }
  std::function<bool(TVelaObject*)> AddCallback;
  // Maps the focused object to the object to edit (default: itself).
  std::function<TVelaObject*(TVelaObject*)> OnGetEditorObject;
  // The frame class shown for a focused object that answers no editor
  // class of its own; none by default (the pane stays empty then).
  const TPropsFrameClass* FallbackEditorClass = nullptr;

  TVelaObject* FocusedObject() const { return fFocusedObject; }
  TPropsFrame* CurrentPropsFrame() const { return fCurrentPropsFrame; }

  // ---- layout string: Left, Top, Width, Height, Visible, Floating,
  // ClassName, DoubleEditor, RightEditor, Splitter (the pane sizes).
  QString FormAsString() const;
  void CreateFormFromStrings(const QStringList& Strings);

  // ---- parts
  TBrowserTopToolbar* BrowserTopToolbar1 = nullptr;
  QSplitter* SplitterPanel = nullptr;
  QWidget* ObjectPanel = nullptr;
  QWidget* panel3 = nullptr;
  QWidget* BrowserPanel = nullptr;
  TObjectBrowserHeader* ObjectBrowserHeader = nullptr;
  TVelaBrowser* VelaBrowser1 = nullptr;
  // The window menu: "Stay On Top" (right-click on the header line).
  QMenu* SystemMenu = nullptr;
  QAction* StayOnTop1 = nullptr;

  // WM_RestoreFocus and the deletion of the focused object.
  void Dispatch(TMessage& Message) override;

 signals:
  // The window is about to close (its frame agreed).
  void Closing(TGeneralBrowser* Window);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BrowserFocusChanged(TVelaObject* Obj);
  void ShowEditor();
  void HeaderObjectChanged();

  bool fDoubleEditor = false;
  bool fRightEditor = false;
  bool fStayOnTop = false;
  bool fFreeRootOnClose = false;
  bool fSettingRoot = false;
  TVelaObject* fFocusedObject = nullptr;
  std::weak_ptr<void> fFocusedAlive;
  QPointer<TPropsFrame> fCurrentPropsFrame;
};

// Installs the general browser as the framework's object window.
void InstallGeneralBrowserHook();

}  // namespace vela
