#include "app/TyxBoxesMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>

#include "app/BoxSetupWindows.h"
#include "app/BrowserForm.h"
#include "app/DeviceTree.h"
#include "app/ExplorerRoot.h"
#include "app/LogDock.h"
#include "app/MidiPortsWindow.h"
#include "app/NoNameForm.h"
#include "app/RoutingStore.h"
#include "app/ToolWindows.h"
#include "app/TyxAbout.h"
#include "boxsetup/Channelmap.h"
#include "boxsetup/DmxMonitor.h"
#include "boxsetup/SetIp.h"
#include "boxsetup/TYXBoxesFrm.h"
#include "browser/AllPropsFrame.h"
#include "browser/Browser.h"
#include "browser/BrowserView.h"
#include "browser/PropertiesFrame.h"
#include "framework/FrameworkHooks.h"
#include "framework/velaobject.h"
#include "midi/MidiDevices.h"
#include "platform/AppSettings.h"
#include "platform/ProductVersion.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"
#include "tyx/TyxProblems.h"

namespace vela {

TBasicVelaAppForm1::TBasicVelaAppForm1(TMainWindowOptions Options, QWidget* parent)
    : TBasicVelaAppForm(parent), fOptions(std::move(Options)), fProblems(std::make_unique<TTyxProblems>()) {
  // The window and everything in it keep their settings in one place: the
  // file of --settings when given, else the application's settings.
  SetAppSettingsFile(fOptions.SettingsFile);
  CreateMenus();
  // The box list and the Ports view share the window's middle; one shows.
  fListViews = new QStackedWidget(this);
  fListViews->setObjectName(QStringLiteral("ListViews"));
  VelaBrowser1 = new TVelaBrowser(fListViews);
  VelaBrowser1->setObjectName(QStringLiteral("BoxList"));
  PortsBrowser1 = new TVelaBrowser(fListViews);
  PortsBrowser1->setObjectName(QStringLiteral("PortList"));
  fListViews->addWidget(VelaBrowser1);
  fListViews->addWidget(PortsBrowser1);
  setCentralWidget(fListViews);
  RestoreWindowLayout();
  FormCreate();
  SetUpBoxList();
  SetUpPortsView();
  // Hidden until asked for; it records from the start all the same.
  LogDock1 = new TLogDock(this);
  addDockWidget(Qt::BottomDockWidgetArea, LogDock1);
  LogDock1->hide();
  LogDock1->Attach(fBoxes);
  fMenuView->addAction(LogDock1->toggleViewAction());
  // The DMX routing of the last run comes back before the first poll.
  fRouting = new TRoutingStore(*fBoxes, TRoutingStore::FileFor(fOptions.SettingsFile), this);
  fRouting->OnNotice = [this](const QString& Text) { LogDock1->AddLine(Text); };
  fRouting->OnDamaged = [this](const QString& Text) { statusBar()->showMessage(Text); };
  fRouting->Start();
}

TBasicVelaAppForm1::~TBasicVelaAppForm1() {
  StopStatusWiring();
  fRouting->Stop();
  SaveWindowLayout();
  // Tool windows and output maps show objects of the tree: they go first.
  SaveAndCloseToolWindows();
  CloseOutputForms();
  UninstallOutputMapHook();
  UnregisterBoxSetupWindows();
  FrameworkHooks().ObjectWindow = nullptr;
  if (TNoNameWindow::DockSite() == this) TNoNameWindow::DockSite() = nullptr;
  // The browsers let go of the trees before the trees go; the ports before their boxes.
  PortsBrowser1->SetRootObject(nullptr);
  VelaBrowser1->SetRootObject(nullptr);
  FreeObj(fPortList);
  fPortList = nullptr;
  TyxIpDialogHook() = nullptr;
  FreeObj(fExplorerRoot);  // it owns neither of the two
  fExplorerRoot = nullptr;
  FreeObj(fMidi);
  fMidi = nullptr;
  FreeObj(fBoxes);
  fBoxes = nullptr;
}

namespace {

// Keeps a menu's entry in the menu bar hidden while the menu has no entries,
// so that a menu filled later by another part of the program appears then.
class THideEmptyMenu : public QObject {
 public:
  explicit THideEmptyMenu(QMenu* menu) : QObject(menu), fMenu(menu) {
    menu->installEventFilter(this);
    Update();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == fMenu && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved ||
                             event->type() == QEvent::ActionChanged))
      Update();
    return false;
  }

 private:
  void Update() {
    bool any = false;
    for (QAction* action : fMenu->actions()) any = any || (action->isVisible() && !action->isSeparator());
    fMenu->menuAction()->setVisible(any);
  }
  QMenu* fMenu;
};

}  // namespace

void TBasicVelaAppForm1::CreateMenus() {
  MainMenu1 = menuBar();
  fMenuFile = MainMenu1->addMenu(QStringLiteral("&File"));
  fMenuView = MainMenu1->addMenu(QStringLiteral("&View"));
  fMenuTools = MainMenu1->addMenu(QStringLiteral("&Tools"));
  fMenuHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
  for (QMenu* menu : {fMenuFile, fMenuView, fMenuTools, fMenuHelp}) new THideEmptyMenu(menu);

  ObjectExplorer1 = fMenuView->addAction(QStringLiteral("Object &Explorer..."));
  ObjectExplorer1->setToolTip(QStringLiteral(
      "The boxes with their DMX blocks, the DMX pool and the MIDI ports as a tree with the settings of the chosen one "
      "beside it"));
  connect(ObjectExplorer1, &QAction::triggered, this, &TBasicVelaAppForm1::OpenObjectExplorer);

  MidiPorts1 = fMenuTools->addAction(QStringLiteral("&MIDI Ports..."));
  MidiPorts1->setToolTip(QStringLiteral("The computer's MIDI inputs and outputs: open them, watch time code"));
  connect(MidiPorts1, &QAction::triggered, this, &TBasicVelaAppForm1::OpenMidiPorts);
  WanBoxes1 = fMenuTools->addAction(QStringLiteral("&WAN Boxes..."));
  WanBoxes1->setToolTip(
      QStringLiteral("Boxes outside the local network, entered by address, and the DMX sent to them"));
  connect(WanBoxes1, &QAction::triggered, this, [this] { fToolWindows->Open(QStringLiteral("WanBoxes")); });
  DmxMonitor1 = fMenuTools->addAction(QStringLiteral("DMX Monitor\u2026"));
  DmxMonitor1->setToolTip(QStringLiteral("The live levels of every DMX pool universe heard on the network"));
  connect(DmxMonitor1, &QAction::triggered, this, &TBasicVelaAppForm1::OpenDmxMonitor);

  Quit1 = fMenuFile->addAction(QStringLiteral("&Quit"));
  Quit1->setShortcut(QKeySequence::Quit);
  Quit1->setMenuRole(QAction::QuitRole);
  connect(Quit1, &QAction::triggered, this, &QWidget::close);

  About1 = fMenuHelp->addAction(QStringLiteral("About"));
  About1->setMenuRole(QAction::AboutRole);
  connect(About1, &QAction::triggered, this, &TBasicVelaAppForm1::About1Click);
}

QString TBasicVelaAppForm1::MainCaption(const QString& title, const QString& productVersion) {
  return title + ' ' + productVersion;
}

TTyxBoxes* TBasicVelaAppForm1::BoxManager() const { return fBoxes; }

void TBasicVelaAppForm1::FormCreate() {
  setWindowTitle(MainCaption(QApplication::applicationDisplayName(), ProductVersion()));

  // A box's Set IP dialog opens over this window (the browser frame brings
  // the message boxes and the cell editors itself).
  TyxIpDialogHook() = [this](TIpSettings& settings) { return EditIpSettings(this, settings); };
  // "Show Output", "Show Input" and "Show Block content" open output maps.
  InstallOutputMapHook();

  fBoxes = TTyxBoxes::Create(fOptions.CreateDummy);
  fOptions.Net.Interface = StartInterface();
  fBoxes->SetNetOptions(fOptions.Net);
  // A failure is not fatal: the manager's name says so and the list stays
  // empty. The list shows the boxes, not the manager, so the window's status
  // line carries the name and the reason.
  if (!fBoxes->StartNet()) {
    const QString text = fBoxes->Name() + QStringLiteral(": ") + fBoxes->OpenErrorText();
    qWarning("%s", qPrintable(text));
    statusBar()->showMessage(text);
  }
  // Boxes entered by hand in an earlier run come back.
  fBoxes->LoadPredefined(fOptions.PredefinedFile, fOptions.PredefinedSection);

  VelaBrowser1->SetWithColumns(true);
  VelaBrowser1->SetAsListView(true);
  VelaBrowser1->SetRootObject(fBoxes);

  // The computer's MIDI ports; none is no error, the object is just empty.
  fMidi = TMidiDevices::Create();
  fMidi->Refresh();
  fBoxes->SetMidiInPorts(fMidi->InPorts());
  fBoxes->SetMidiOutPorts(fMidi->OutPorts());
  fExplorerRoot = TExplorerRoot::Create();
  fExplorerRoot->Show(fBoxes);
  fExplorerRoot->Show(fMidi);

  // Tool windows: docked into this window's dock area when dockable, kept
  // by name, and back where they were when the program ran last.
  TNoNameWindow::DockSite() = this;
  fToolWindows = new TToolWindows(fOptions.SettingsFile, this);
  RegisterToolWindowKinds();
  fToolWindows->RestoreOpenWindows();
  // A window asked for by name waits for its object (a box reports within seconds).
  for (const QString& name : fOptions.OpenWindows)
    fToolWindows->OpenWhenReady(name.section(':', 0, 0), name.section(':', 1));
}

void TBasicVelaAppForm1::RegisterToolWindowKinds() {
  // A box's "Advanced Setup…": its setup frame in a window of its own.
  RegisterBoxSetupWindows(*fToolWindows, *fBoxes);
  fToolWindows->RegisterWindowKind(QStringLiteral("ObjectExplorer"), [this](const QString&) -> QWidget* {
    if (!fBoxes || !fExplorerRoot) return nullptr;
    auto* window = TGeneralBrowser::Open(fExplorerRoot, GB_NotModal, {}, {}, [](TGeneralBrowser* Window) {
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
    window->VelaBrowser1->TreeView()->ExpandRow(window->VelaBrowser1->SearchForNode(fBoxes));
    window->VelaBrowser1->FocusObject(fBoxes);
    return window;
  });
  fToolWindows->RegisterWindowKind(QStringLiteral("MidiPorts"),
                                   [this](const QString&) -> QWidget* { return OpenMidiPortsWindow(fMidi); });
  // The WAN boxes: the manager's own setup frame, writing the file the
  // program was started with.
  fToolWindows->RegisterKind(QStringLiteral("WanBoxes"), [this](const QString&) -> QWidget* {
    auto* frame = qobject_cast<TTyxBoxesFrame*>(fBoxes ? fBoxes->AdvancedSetup(nullptr) : nullptr);
    if (!frame) return nullptr;
    frame->PredefinedFile = fOptions.PredefinedFile;
    frame->Section = fOptions.PredefinedSection;
    // A change that could not be stored is said in the window and kept in the log.
    connect(frame, &TTyxBoxesFrame::StoreFailed, this, [this](const QString& Text) {
      if (LogDock1) LogDock1->AddLine(Text);
    });
    return frame;
  });
  // The DMX monitor over the box manager's DMX pool.
  fToolWindows->RegisterWindowKind(QStringLiteral("DmxMonitor"), [this](const QString&) -> QWidget* {
    return fBoxes ? MakeDmxMonitor(fBoxes->PoolProtocol()) : nullptr;
  });
  // Windows the object menus open ("Edit ...", "Explore ...").
  fToolWindows->RegisterWindowKind(QStringLiteral("Explore"), [this](const QString& Key) -> QWidget* {
    int mode = 0;
    TVelaObject* obj = ObjectOfKey(Key, &mode);
    return obj ? OpenDeviceBrowser(obj, mode | GB_NotModal) : nullptr;
  });
  FrameworkHooks().ObjectWindow = [this](TVelaObject* Obj, QObject*, int Mode) -> QObject* {
    const QString key = ObjectKey(Obj, Mode);
    if (QWidget* open = fToolWindows->Find(QStringLiteral("Explore"), key)) {
      open->raise();
      open->activateWindow();
      return open;
    }
    TGeneralBrowser* window = OpenDeviceBrowser(Obj, Mode);
    if (window && !key.isEmpty()) fToolWindows->Adopt(window, QStringLiteral("Explore"), key);
    return window;
  };
}

QWidget* TBasicVelaAppForm1::OpenDmxMonitor() {
  if (!fBoxes || !fBoxes->PoolProtocol() || !fBoxes->PoolProtocol()->NetStarted()) {
    const QString reason = fBoxes && !fBoxes->PoolErrorText().isEmpty() ? fBoxes->PoolErrorText()
                                                                        : QStringLiteral("the network is not started");
    statusBar()->showMessage(QStringLiteral("DMX Monitor: no DMX pool (%1)").arg(reason));
    return nullptr;
  }
  return fToolWindows->Open(QStringLiteral("DmxMonitor"));
}

TGeneralBrowser* TBasicVelaAppForm1::OpenDeviceBrowser(TVelaObject* Obj, int Mode) {
  // Null when it ran modally and is gone.
  return TGeneralBrowser::Open(Obj, Mode, {}, {},
                               [](TGeneralBrowser* Window) { ShowDeviceTree(Window->VelaBrowser1); });
}

TGeneralBrowser* TBasicVelaAppForm1::OpenObjectExplorer() {
  return qobject_cast<TGeneralBrowser*>(fToolWindows->Open(QStringLiteral("ObjectExplorer")));
}

TGeneralBrowser* TBasicVelaAppForm1::OpenMidiPorts() {
  return qobject_cast<TGeneralBrowser*>(fToolWindows->Open(QStringLiteral("MidiPorts")));
}

QString TBasicVelaAppForm1::ObjectKey(TVelaObject* Obj, int Mode) const {
  QStringList path;
  TVelaObject* o = Obj;
  for (; o && o != fBoxes; o = o->SOwner()) path.prepend(o->NodeText());
  if (!Obj || o != fBoxes) return {};  // not in the box manager's tree
  path.prepend(QString::number(Mode));
  return CommaText(path);
}

TVelaObject* TBasicVelaAppForm1::ObjectOfKey(const QString& Key, int* Mode) const {
  QStringList path = SplitCommaText(Key);
  if (path.isEmpty() || !fBoxes) return nullptr;
  bool ok = false;
  const int mode = path.takeFirst().toInt(&ok);
  if (!ok) return nullptr;
  if (Mode) *Mode = mode;
  TVelaObject* o = fBoxes;
  for (const QString& name : std::as_const(path)) {
    TVelaObject* next = nullptr;
    for (int i = 0; i < o->Subcount() && !next; ++i)
      if (TVelaObject* sub = o->Sub(i); sub && sub->NodeText() == name) next = sub;
    if (!next) return nullptr;
    o = next;
  }
  return o;
}

void TBasicVelaAppForm1::SaveAndCloseToolWindows() {
  if (!fToolWindows) return;
  if (!fToolWindowsSaved) fToolWindows->SaveOpenWindows();
  fToolWindowsSaved = true;
  fToolWindows->CloseAll();
}

void TBasicVelaAppForm1::closeEvent(QCloseEvent* Event) {
  SaveAndCloseToolWindows();
  // Output maps are windows of their own: they would keep the program running.
  CloseOutputForms();
  TBasicVelaAppForm::closeEvent(Event);
}

void TBasicVelaAppForm1::About1Click() {
  if (TTyxAboutForm* about = TyxAboutForm()) about->exec();
}

}  // namespace vela
