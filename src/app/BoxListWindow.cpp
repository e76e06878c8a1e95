// The main window's box list and Ports view: the window's size and place, the lists'
// column widths, remembered from one run to the next in the program's
// settings (AppSettings: the application's, or the file of --settings).
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <set>

#include "app/NetInterfaceDialog.h"
#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "netif/NetInterfaces.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"
#include "tyx/TyxProblems.h"
#include "platform/AppSettings.h"

namespace vela {

namespace {
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
// The browsers' settings groups.
const QString kBoxListKey = QStringLiteral("BoxList");
const QString kPortListKey = QStringLiteral("PortList");
// The interface chosen in the window (its name; empty: the system's choice).
const QString kInterfaceKey = QStringLiteral("Network/Interface");
// Which list the window shows: "Boxes" or "Ports".
const QString kListViewKey = QStringLiteral("MainWindow/View");
// Wide enough for a whole two-port row on a 1280 x 800 screen.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 600;
}  // namespace

void TBasicVelaAppForm1::RestoreWindowLayout() {
  if (restoreGeometry(AppSettings().value(kGeometryKey).toByteArray())) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kDefaultWidth, 800);
  QRect r(0, 0, std::min(kDefaultWidth, available.width()), std::min(kDefaultHeight, available.height()));
  r.moveCenter(available.center());
  setGeometry(r);
}

void TBasicVelaAppForm1::SaveWindowLayout() {
  AppSettings().setValue(kGeometryKey, saveGeometry());
  VelaBrowser1->SaveWidths();
  PortsBrowser1->SaveWidths();
  AppSettings().sync();
}

void TBasicVelaAppForm1::SetUpListBrowser(TVelaBrowser* Browser, const QString& SettingsKey) {
  // Sorting by a column and the search field belong to the list's view;
  // the manager keeps its own order.
  Browser->SetRowSorting(true);
  Browser->SetSearchBarVisible(true);
  Browser->SetSettingsKey(SettingsKey);
}

void TBasicVelaAppForm1::SetUpPortsView() {
  fPortList = SNew<TTyxPortList>();
  fPortList->SetBoxes(fBoxes);
  PortsBrowser1->SetWithColumns(true);
  PortsBrowser1->SetAsListView(true);
  // A port is not deleted or added here: it comes and goes with its box.
  PortsBrowser1->SetDeleteInsertDisabled(true);
  PortsBrowser1->SetRootObject(fPortList);
  SetUpListBrowser(PortsBrowser1, kPortListKey);

  fViewGroup = new QActionGroup(this);
  ViewBoxes1 = new QAction(QStringLiteral("&Boxes"), fViewGroup);
  ViewBoxes1->setToolTip(QStringLiteral("A row per box"));
  ViewBoxes1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  ViewPorts1 = new QAction(QStringLiteral("&Ports"), fViewGroup);
  ViewPorts1->setToolTip(QStringLiteral("A row per port of every box"));
  ViewPorts1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
  for (QAction* action : {ViewBoxes1, ViewPorts1}) action->setCheckable(true);
  QAction* first = MenuView()->actions().value(0);
  MenuView()->insertActions(first, {ViewBoxes1, ViewPorts1});
  if (first) MenuView()->insertSeparator(first);
  connect(ViewBoxes1, &QAction::triggered, this, [this] { SetListView(TListView::Boxes); });
  connect(ViewPorts1, &QAction::triggered, this, [this] { SetListView(TListView::Ports); });
  const bool ports = AppSettings().value(kListViewKey).toString() == QLatin1String("Ports");
  fListViews->setCurrentWidget(ports ? PortsBrowser1 : VelaBrowser1);
  (ports ? ViewPorts1 : ViewBoxes1)->setChecked(true);
}

TBasicVelaAppForm1::TListView TBasicVelaAppForm1::ListView() const {
  return fListViews->currentWidget() == PortsBrowser1 ? TListView::Ports : TListView::Boxes;
}

TVelaBrowser* TBasicVelaAppForm1::CurrentBrowser() const {
  return ListView() == TListView::Ports ? PortsBrowser1 : VelaBrowser1;
}

void TBasicVelaAppForm1::SetListView(TListView View) {
  const bool ports = View == TListView::Ports;
  const bool hadFocus = CurrentBrowser()->isAncestorOf(QApplication::focusWidget());
  fListViews->setCurrentWidget(ports ? PortsBrowser1 : VelaBrowser1);
  (ports ? ViewPorts1 : ViewBoxes1)->setChecked(true);
  AppSettings().setValue(kListViewKey, ports ? QStringLiteral("Ports") : QStringLiteral("Boxes"));
  if (hadFocus || !QApplication::focusWidget()) CurrentBrowser()->TreeView()->setFocus();
}

void TBasicVelaAppForm1::SetUpBoxList() {
  SetUpListBrowser(VelaBrowser1, kBoxListKey);

  NetworkInterface1 = new QAction(QStringLiteral("&Network Interface\u2026"), this);
  NetworkInterface1->setToolTip(QStringLiteral("The network interface the boxes are found through"));
  MenuFile()->insertAction(Quit1, NetworkInterface1);
  MenuFile()->insertSeparator(Quit1);
  connect(NetworkInterface1, &QAction::triggered, this, &TBasicVelaAppForm1::ChooseNetworkInterface);

  Identify1 = new QAction(QStringLiteral("Identify Selected Boxes"), this);
  Identify1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  Identify1->setStatusTip(QStringLiteral("The selected boxes flash their LEDs"));
  addAction(Identify1);
  connect(Identify1, &QAction::triggered, this, &TBasicVelaAppForm1::IdentifySelected);

  // The status bar counts the boxes and names the network interface. It
  // follows the manager's one-second tick (alive states change with it), and
  // a box found, gone silent, back or changed shows in it at once.
  CountsLabel = new QLabel(this);
  CountsLabel->setObjectName(QStringLiteral("BoxCounts"));
  ProblemsLabel = new QLabel(this);
  ProblemsLabel->setObjectName(QStringLiteral("Problems"));
  InterfaceLabel = new QLabel(this);
  InterfaceLabel->setObjectName(QStringLiteral("NetworkInterface"));
  statusBar()->addPermanentWidget(CountsLabel);
  statusBar()->addPermanentWidget(ProblemsLabel);
  statusBar()->addPermanentWidget(InterfaceLabel);
  // Both lists mark the cells of a problem and say what it is in their tool tips.
  for (TVelaBrowser* browser : {VelaBrowser1, PortsBrowser1})
    browser->Model()->OnCellNote = [this](TVelaObject* Part, TSFieldKind FK, uint32_t ID) {
      return fProblems->NoteOf(Part, FK, ID);
    };
  auto* timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, &TBasicVelaAppForm1::UpdateStatusBar);
  timer->start();
  if (fBoxes) {
    // One update for all the events of a pass through the event loop.
    auto* soon = new QTimer(this);
    soon->setSingleShot(true);
    soon->setInterval(0);
    connect(soon, &QTimer::timeout, this, &TBasicVelaAppForm1::UpdateStatusBar);
    connect(&fBoxes->Events(), &TTyxBoxEvents::BoxEvent, soon, qOverload<>(&QTimer::start));
  }
  UpdateStatusBar();
}

QString TBasicVelaAppForm1::BoxCountsText(const TTyxBoxes& Boxes) {
  int alive = 0, notAlive = 0, restart = 0;
  const int count = Boxes.BoxCount();
  for (int i = 0; i < count; ++i) {
    const TCustomTyxBox* box = Boxes.BoxAt(i);
    if (!box) continue;
    (box->Alive() ? alive : notAlive) += 1;
    if (box->NeedReboot()) ++restart;
  }
  return QStringLiteral("%1 %2 \u00B7 %3 alive \u00B7 %4 not alive \u00B7 %5 need restart")
      .arg(count)
      .arg(count == 1 ? QStringLiteral("box") : QStringLiteral("boxes"))
      .arg(alive)
      .arg(notAlive)
      .arg(restart);
}

QString TBasicVelaAppForm1::InterfaceText(const TTyxBoxes& Boxes) {
  const QString wanted = Boxes.NetOptions().Interface.trimmed();
  if (Boxes.OpenError()) return QStringLiteral("Network: not started");
  if (wanted.isEmpty()) return QStringLiteral("Network: the system's choice");
  QString error;
  const std::optional<QNetworkInterface> iface = FindNetInterface(wanted, &error);
  if (!iface) return QStringLiteral("Network: %1 (%2)").arg(wanted, error);
  QStringList addresses;
  for (const QNetworkAddressEntry& entry : iface->addressEntries())
    if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) addresses << entry.ip().toString();
  return QStringLiteral("Network: %1 (%2)").arg(iface->humanReadableName(), addresses.join(QStringLiteral(", ")));
}

void TBasicVelaAppForm1::UpdateStatusBar() {
  if (!fBoxes || !CountsLabel) return;
  const QString counts = BoxCountsText(*fBoxes);
  if (CountsLabel->text() != counts) CountsLabel->setText(counts);
  QString network = InterfaceText(*fBoxes);
  if (!fInterfaceNotice.isEmpty()) network += QStringLiteral(" \u2013 ") + fInterfaceNotice;
  if (InterfaceLabel->text() != network) InterfaceLabel->setText(network);
  CheckProblems();
}

void TBasicVelaAppForm1::ChooseNetworkInterface() {
  if (!fBoxes) return;
  if (const std::optional<QString> name = TNetInterfaceDialog::Choose(this, fBoxes->NetOptions().Interface))
    UseNetworkInterface(*name);
}

QString TBasicVelaAppForm1::StartInterface() {
  const TStartInterface start = ChooseStartInterface(
      fOptions.Net.Interface, AppSettings().value(kInterfaceKey).toString(), NetInterfaceChoices());
  fInterfaceNotice = start.Notice;
  return start.Interface;
}

bool TBasicVelaAppForm1::UseNetworkInterface(const QString& Name) {
  if (!fBoxes) return false;
  TTyxNetOptions options = fBoxes->NetOptions();
  options.Interface = Name;
  fBoxes->SetNetOptions(options);
  fInterfaceNotice.clear();
  AppSettings().setValue(kInterfaceKey, Name);
  // New sockets on the new interface at once; the boxes stay in the list and
  // their next reports come in through the new sockets.
  const bool started = fBoxes->StartNet();
  if (started)
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(fBoxes->Name() + QStringLiteral(": ") + fBoxes->OpenErrorText());
  UpdateStatusBar();
  return started;
}

void TBasicVelaAppForm1::CheckProblems() {
  if (!fBoxes || !ProblemsLabel) return;
  if (!fProblems->Check(*fBoxes) && !ProblemsLabel->text().isEmpty()) return;
  ProblemsLabel->setText(fProblems->CountText());
  // A problem reads in the colour of the marked cells.
  ProblemsLabel->setStyleSheet(
      fProblems->Count() > 0 ? QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(ProblemFrame().name())
                             : QString());
  QStringList lines;
  for (const TTyxProblem& problem : fProblems->Problems()) lines << problem.Text;
  ProblemsLabel->setToolTip(lines.join('\n'));
  for (TVelaBrowser* browser : {VelaBrowser1, PortsBrowser1})
    if (browser) browser->TreeView()->viewport()->update();
}

void TBasicVelaAppForm1::IdentifySelected() {
  // Each box once, however many of its ports are selected.
  std::vector<TCustomTyxBox*> boxes;
  std::set<TCustomTyxBox*> seen;
  for (TVelaObject* obj : CurrentBrowser()->GetSelPArray()) {
    TCustomTyxBox* box = nullptr;
    if (obj && obj->InheritsFrom(TCustomTyxBox::StaticClass()))
      box = static_cast<TCustomTyxBox*>(obj);
    else if (obj && obj->InheritsFrom(TTyxPortRow::StaticClass()))
      box = static_cast<TTyxPortRow*>(obj)->Box();
    if (box && seen.insert(box).second) boxes.push_back(box);
  }
  for (TCustomTyxBox* box : boxes) box->Identify();
}

}  // namespace vela
