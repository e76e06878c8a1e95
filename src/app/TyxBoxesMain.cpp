#include "app/TyxBoxesMain.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>

#include "app/TyxAbout.h"
#include "boxsetup/SetIp.h"
#include "browser/Browser.h"
#include "devices/TyxBoxes.h"
#include "platform/ProductVersion.h"

namespace vela {

TBasicVelaAppForm1::TBasicVelaAppForm1(TMainWindowOptions Options, QWidget* parent)
    : TBasicVelaAppForm(parent), fOptions(std::move(Options)) {
  CreateMenus();
  VelaBrowser1 = new TVelaBrowser(this);
  setCentralWidget(VelaBrowser1);
  RestoreWindowLayout();
  FormCreate();
  SetUpBoxList();
}

TBasicVelaAppForm1::~TBasicVelaAppForm1() {
  SaveWindowLayout();
  // The browser lets go of the tree before the tree goes.
  VelaBrowser1->SetRootObject(nullptr);
  TyxIpDialogHook() = nullptr;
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

  fBoxes = TTyxBoxes::Create(fOptions.CreateDummy);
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
}

void TBasicVelaAppForm1::About1Click() {
  if (TTyxAboutForm* about = TyxAboutForm()) about->exec();
}

}  // namespace vela
