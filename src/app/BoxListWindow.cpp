// The main window's box list: the window's size and place and the list's
// column widths, remembered from one run to the next in the program's
// settings (AppSettings: the application's, or the file of --settings).
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "devices/TyxBoxes.h"
#include "platform/AppSettings.h"

namespace vela {

namespace {
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
// The browser's settings group for the box list.
const QString kBoxListKey = QStringLiteral("BoxList");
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
  AppSettings().sync();
}

void TBasicVelaAppForm1::SetUpBoxList() {
  // Sorting by a column and the search field belong to this list's view;
  // the manager keeps its own order.
  VelaBrowser1->SetRowSorting(true);
  VelaBrowser1->SetSearchBarVisible(true);
  VelaBrowser1->SetSettingsKey(kBoxListKey);

  Identify1 = new QAction(QStringLiteral("Identify Selected Boxes"), this);
  Identify1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  Identify1->setStatusTip(QStringLiteral("The selected boxes flash their LEDs"));
  addAction(Identify1);
  connect(Identify1, &QAction::triggered, this, &TBasicVelaAppForm1::IdentifySelected);

  // The status bar counts the boxes and names the network interface; the
  // alive states change with the manager's one-second tick, so it follows
  // at the same pace.
  CountsLabel = new QLabel(this);
  CountsLabel->setObjectName(QStringLiteral("BoxCounts"));
  InterfaceLabel = new QLabel(this);
  InterfaceLabel->setObjectName(QStringLiteral("NetworkInterface"));
  statusBar()->addPermanentWidget(CountsLabel);
  statusBar()->addPermanentWidget(InterfaceLabel);
  auto* timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, &TBasicVelaAppForm1::UpdateStatusBar);
  timer->start();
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
  const QString network = InterfaceText(*fBoxes);
  if (InterfaceLabel->text() != network) InterfaceLabel->setText(network);
}

void TBasicVelaAppForm1::IdentifySelected() {
  for (TVelaObject* obj : VelaBrowser1->GetSelPArray())
    if (obj && obj->InheritsFrom(TCustomTyxBox::StaticClass())) static_cast<TCustomTyxBox*>(obj)->Identify();
}

}  // namespace vela
