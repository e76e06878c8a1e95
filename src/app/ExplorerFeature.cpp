#include "app/ExplorerFeature.h"

#include <QAction>
#include <QMenu>

#include "app/BrowserForm.h"
#include "app/DeviceTree.h"
#include "app/EtherFeature.h"
#include "app/ExplorerRoot.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "browser/AllPropsFrame.h"
#include "browser/Browser.h"
#include "browser/BrowserView.h"
#include "browser/PropertiesFrame.h"
#include "ethernet/DmxEther.h"
#include "framework/FrameworkHooks.h"
#include "midi/MidiDevices.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TExplorerFeature::Start(TTyxBoxes& Boxes) {
  fRoot = TExplorerRoot::Create();
  fRoot->Show(&Boxes);
  if (TMidiDevices* midi = Window().MidiDevices()) fRoot->Show(midi);
  if (const TEtherFeature* ether = Window().Feature<TEtherFeature>(); ether && ether->Container())
    fRoot->Show(ether->Container());
}

void TExplorerFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  window.ObjectExplorer1 = window.MenuView()->addAction(QStringLiteral("Object &Explorer..."));
  window.ObjectExplorer1->setToolTip(QStringLiteral(
      "The boxes with their DMX blocks, the DMX pool and the MIDI ports as a tree with the settings of the chosen one "
      "beside it"));
  connect(window.ObjectExplorer1, &QAction::triggered, this, &TExplorerFeature::Open);
}

void TExplorerFeature::RegisterToolWindowKinds(TToolWindows& Windows) {
  Windows.RegisterWindowKind(QStringLiteral("ObjectExplorer"), [this](const QString&) -> QWidget* {
    TTyxBoxes* boxes = Window().BoxManager();
    if (!boxes || !fRoot) return nullptr;
    auto* window = TGeneralBrowser::Open(fRoot, GB_NotModal, {}, {}, [](TGeneralBrowser* Window) {
      // The boxes with their DMX areas and the DMX pool, so that an operator
      // drops a pool universe on a WAN box's in block and switches the output.
      ShowDeviceTree(Window->VelaBrowser1);
      // A tree beside the settings of the focused object; an object without a
      // frame of its own shows all its fields.
      Window->FallbackEditorClass = TallPropsFrm::FrameClassInfo();
      Window->resize(840, 600);
      Window->SetRightEditor(true);
      Window->SetDoubleEditor(true);
    });
    // It opens on the box manager, its boxes shown, beside its settings.
    window->VelaBrowser1->TreeView()->ExpandRow(window->VelaBrowser1->SearchForNode(boxes));
    window->VelaBrowser1->FocusObject(boxes);
    return window;
  });
  // Windows the object menus open ("Edit ...", "Explore ...").
  Windows.RegisterWindowKind(QStringLiteral("Explore"), [this](const QString& Key) -> QWidget* {
    int mode = 0;
    TVelaObject* obj = ObjectOfKey(Key, &mode);
    return obj ? OpenDeviceBrowser(obj, mode | GB_NotModal) : nullptr;
  });
  FrameworkHooks().ObjectWindow = [this, windows = &Windows](TVelaObject* Obj, QObject*, int Mode) -> QObject* {
    const QString key = ObjectKey(Obj, Mode);
    if (QWidget* open = windows->Find(QStringLiteral("Explore"), key)) {
      open->raise();
      open->activateWindow();
      return open;
    }
    TGeneralBrowser* window = OpenDeviceBrowser(Obj, Mode);
    if (window && !key.isEmpty()) windows->Adopt(window, QStringLiteral("Explore"), key);
    return window;
  };
}

void TExplorerFeature::Stop() {
  FrameworkHooks().ObjectWindow = nullptr;
  FreeObj(fRoot);  // it owns neither of the two
  fRoot = nullptr;
}

TGeneralBrowser* TExplorerFeature::Open() {
  return qobject_cast<TGeneralBrowser*>(Window().ToolWindows()->Open(QStringLiteral("ObjectExplorer")));
}

TGeneralBrowser* TExplorerFeature::OpenDeviceBrowser(TVelaObject* Obj, int Mode) {
  // Null when it ran modally and is gone.
  return TGeneralBrowser::Open(Obj, Mode, {}, {},
                               [](TGeneralBrowser* Window) { ShowDeviceTree(Window->VelaBrowser1); });
}

QString TExplorerFeature::ObjectKey(TVelaObject* Obj, int Mode) const {
  TVelaObject* boxes = Window().BoxManager();
  QStringList path;
  TVelaObject* o = Obj;
  for (; o && o != boxes; o = o->SOwner()) path.prepend(o->NodeText());
  if (!Obj || o != boxes) return {};  // not in the box manager's tree
  path.prepend(QString::number(Mode));
  return CommaText(path);
}

TVelaObject* TExplorerFeature::ObjectOfKey(const QString& Key, int* Mode) const {
  TVelaObject* boxes = Window().BoxManager();
  QStringList path = SplitCommaText(Key);
  if (path.isEmpty() || !boxes) return nullptr;
  bool ok = false;
  const int mode = path.takeFirst().toInt(&ok);
  if (!ok) return nullptr;
  if (Mode) *Mode = mode;
  TVelaObject* o = boxes;
  for (const QString& name : std::as_const(path)) {
    TVelaObject* next = nullptr;
    for (int i = 0; i < o->Subcount() && !next; ++i)
      if (TVelaObject* sub = o->Sub(i); sub && sub->NodeText() == name) next = sub;
    if (!next) return nullptr;
    o = next;
  }
  return o;
}

}  // namespace vela
