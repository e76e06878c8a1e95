#include "app/TyxBoxesMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "app/ArtPollFeature.h"
#include "app/BoxCountsFeature.h"
#include "app/BoxListFeature.h"
#include "app/BoxMenuFeature.h"
#include "app/BoxSetupFeature.h"
#include "app/DmxMonitorFeature.h"
#include "app/EmptyListFeature.h"
#include "app/EtherFeature.h"
#include "app/ExplorerFeature.h"
#include "app/ExportFeature.h"
#include "app/LogFeature.h"
#include "app/MidiFeature.h"
#include "app/NetInterfaceFeature.h"
#include "app/NoNameForm.h"
#include "app/ProblemsFeature.h"
#include "app/RoutingFeature.h"
#include "app/ThemeFeature.h"
#include "app/ToolWindows.h"
#include "app/TyxAbout.h"
#include "app/WanBoxesFeature.h"
#include "browser/Browser.h"
#include "platform/AppSettings.h"
#include "platform/ProductVersion.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
// Wide enough for a whole two-port row on a 1280 x 800 screen.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 600;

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
  QMenu* fMenu = nullptr;
};

}  // namespace

TBasicVelaAppForm1::TBasicVelaAppForm1(TMainWindowOptions Options, QWidget* parent)
    : TBasicVelaAppForm(parent), fOptions(std::move(Options)) {
  // The window and everything in it keep their settings in one place: the
  // file of --settings when given, else the application's settings.
  SetAppSettingsFile(fOptions.SettingsFile);
  CreateMenus();
  // The box list and the other lists share the window's middle; one shows.
  fListViews = new QStackedWidget(this);
  fListViews->setObjectName(QStringLiteral("ListViews"));
  VelaBrowser1 = new TVelaBrowser(fListViews);
  VelaBrowser1->setObjectName(QStringLiteral("BoxList"));
  fListViews->addWidget(VelaBrowser1);
  setCentralWidget(fListViews);
  RestoreWindowLayout();
  AddFeatures();
  FormCreate();
}

TBasicVelaAppForm1::~TBasicVelaAppForm1() {
  StopStatusWiring();
  SaveSettings();
  // Tool windows and output maps show objects of the tree: they go first.
  SaveAndCloseToolWindows();
  ForEachFeature([](TMainWindowFeature& f) { f.Stop(); }, true);
  if (TNoNameWindow::DockSite() == this) TNoNameWindow::DockSite() = nullptr;
  // The browser lets go of the tree before the tree goes.
  VelaBrowser1->SetRootObject(nullptr);
  fFeatures.clear();
  FreeObj(fBoxes);
  fBoxes = nullptr;
}

void TBasicVelaAppForm1::AddFeatures() {
  // The order of the entries within a menu and of the status bar's parts.
  fFeatures.push_back(std::make_unique<TBoxListFeature>(*this));
  // "View" -> "Theme" after the lists' entries.
  fFeatures.push_back(std::make_unique<TThemeFeature>(*this));
  fFeatures.push_back(std::make_unique<TBoxMenuFeature>(*this));
  fFeatures.push_back(std::make_unique<TBoxCountsFeature>(*this));
  fFeatures.push_back(std::make_unique<TProblemsFeature>(*this));
  fFeatures.push_back(std::make_unique<TNetInterfaceFeature>(*this));
  // After the interface chooser, whose entry its button triggers.
  fFeatures.push_back(std::make_unique<TEmptyListFeature>(*this));
  // Its entries go under "Network Interface..." in "File".
  fFeatures.push_back(std::make_unique<TExportFeature>(*this));
  fFeatures.push_back(std::make_unique<TMidiFeature>(*this));
  // Before the explorer, whose root shows its container (and goes first).
  fFeatures.push_back(std::make_unique<TEtherFeature>(*this));
  fFeatures.push_back(std::make_unique<TExplorerFeature>(*this));
  fFeatures.push_back(std::make_unique<TLogFeature>(*this));
  // After the log, which it writes to.
  fFeatures.push_back(std::make_unique<TRoutingFeature>(*this));
  fFeatures.push_back(std::make_unique<TWanBoxesFeature>(*this));
  fFeatures.push_back(std::make_unique<TDmxMonitorFeature>(*this));
  // After the Art-Net receiver, which hears the replies (and closes after it).
  fFeatures.push_back(std::make_unique<TArtPollFeature>(*this));
  // Last, so that it is the first to close: its output maps and box setup
  // windows show objects of the others.
  fFeatures.push_back(std::make_unique<TBoxSetupFeature>(*this));
}

template <class TStep>
void TBasicVelaAppForm1::ForEachFeature(TStep Step, bool Reverse) {
  if (Reverse)
    std::for_each(fFeatures.rbegin(), fFeatures.rend(), [&](auto& feature) { Step(*feature); });
  else
    std::for_each(fFeatures.begin(), fFeatures.end(), [&](auto& feature) { Step(*feature); });
}

void TBasicVelaAppForm1::CreateMenus() {
  MainMenu1 = menuBar();
  fMenuFile = MainMenu1->addMenu(QStringLiteral("&File"));
  fMenuView = MainMenu1->addMenu(QStringLiteral("&View"));
  fMenuBox = MainMenu1->addMenu(QStringLiteral("&Box"));
  fMenuTools = MainMenu1->addMenu(QStringLiteral("&Tools"));
  fMenuHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
  for (QMenu* menu : {fMenuFile, fMenuView, fMenuBox, fMenuTools, fMenuHelp}) new THideEmptyMenu(menu);

  Quit1 = fMenuFile->addAction(QStringLiteral("&Quit"));
  Quit1->setShortcut(QKeySequence::Quit);
  Quit1->setMenuRole(QAction::QuitRole);
  connect(Quit1, &QAction::triggered, this, &QWidget::close);

  About1 = fMenuHelp->addAction(QStringLiteral("&About"));
  About1->setMenuRole(QAction::AboutRole);
  connect(About1, &QAction::triggered, this, &TBasicVelaAppForm1::About1Click);
}

QString TBasicVelaAppForm1::MainCaption(const QString& title, const QString& productVersion) {
  return title + ' ' + productVersion;
}

void TBasicVelaAppForm1::FormCreate() {
  setWindowTitle(MainCaption(ApplicationTitle(), ProductVersion()));

  fBoxes = TTyxBoxes::Create(fOptions.CreateDummy);
  ForEachFeature([this](TMainWindowFeature& f) { f.PrepareNet(fOptions.Net); });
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

  ForEachFeature([this](TMainWindowFeature& f) { f.Start(*fBoxes); });
  ForEachFeature([](TMainWindowFeature& f) { f.AddMenuEntries(); });
  ForEachFeature([](TMainWindowFeature& f) { f.AddStatusParts(); });
  ForEachFeature([](TMainWindowFeature& f) { f.LoadSettings(); });
  StartToolWindows();
  ForEachFeature([](TMainWindowFeature& f) { f.AddDocks(); });
  StartStatusUpdates();
}

void TBasicVelaAppForm1::StartToolWindows() {
  // Tool windows: docked into this window's dock area when dockable, kept
  // by name, and back where they were when the program ran last.
  TNoNameWindow::DockSite() = this;
  fToolWindows = new TToolWindows(fOptions.SettingsFile, this);
  ForEachFeature([this](TMainWindowFeature& f) { f.RegisterToolWindowKinds(*fToolWindows); });
  fToolWindows->RestoreOpenWindows();
  // A window asked for by name waits for its object (a box reports within seconds).
  for (const QString& name : fOptions.OpenWindows)
    fToolWindows->OpenWhenReady(name.section(':', 0, 0), name.section(':', 1));
}

void TBasicVelaAppForm1::StartStatusUpdates() {
  // The status bar follows the manager's one-second tick (alive states
  // change with it), and a box found, gone silent, back or changed shows in
  // it at once.
  auto* timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, &TBasicVelaAppForm1::UpdateStatusBar);
  timer->start();
  // One update for all the events of a pass through the event loop.
  auto* soon = new QTimer(this);
  soon->setSingleShot(true);
  soon->setInterval(0);
  connect(soon, &QTimer::timeout, this, &TBasicVelaAppForm1::UpdateStatusBar);
  connect(&fBoxes->Events(), &TTyxBoxEvents::BoxEvent, soon, qOverload<>(&QTimer::start));
  UpdateStatusBar();
}

void TBasicVelaAppForm1::UpdateStatusBar() {
  ForEachFeature([](TMainWindowFeature& f) { f.UpdateStatus(); });
}

void TBasicVelaAppForm1::RestoreWindowLayout() {
  if (restoreGeometry(AppSettings().value(kGeometryKey).toByteArray())) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kDefaultWidth, 800);
  QRect r(0, 0, std::min(kDefaultWidth, available.width()), std::min(kDefaultHeight, available.height()));
  r.moveCenter(available.center());
  setGeometry(r);
}

void TBasicVelaAppForm1::SaveSettings() {
  AppSettings().setValue(kGeometryKey, saveGeometry());
  ForEachFeature([](TMainWindowFeature& f) { f.SaveSettings(); }, true);
  AppSettings().sync();
}

TMidiDevices* TBasicVelaAppForm1::MidiDevices() const {
  const TMidiFeature* midi = Feature<TMidiFeature>();
  return midi ? midi->Devices() : nullptr;
}

TExplorerRoot* TBasicVelaAppForm1::ExplorerRoot() const {
  const TExplorerFeature* explorer = Feature<TExplorerFeature>();
  return explorer ? explorer->Root() : nullptr;
}

TGeneralBrowser* TBasicVelaAppForm1::OpenObjectExplorer() {
  TExplorerFeature* explorer = Feature<TExplorerFeature>();
  return explorer ? explorer->Open() : nullptr;
}

bool TBasicVelaAppForm1::UseNetworkInterface(const QString& Name) {
  TNetInterfaceFeature* chooser = Feature<TNetInterfaceFeature>();
  return chooser && chooser->Use(Name);
}

void TBasicVelaAppForm1::SaveAndCloseToolWindows() {
  if (!fToolWindows) return;
  if (!fToolWindowsSaved) fToolWindows->SaveOpenWindows();
  fToolWindowsSaved = true;
  fToolWindows->CloseAll();
}

void TBasicVelaAppForm1::closeEvent(QCloseEvent* Event) {
  SaveAndCloseToolWindows();
  ForEachFeature([](TMainWindowFeature& f) { f.Close(); }, true);
  TBasicVelaAppForm::closeEvent(Event);
}

void TBasicVelaAppForm1::About1Click() {
  if (TTyxAboutForm* about = TyxAboutForm()) about->exec();
}

}  // namespace vela
