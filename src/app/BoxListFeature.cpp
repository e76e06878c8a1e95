#include "app/BoxListFeature.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>

#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "platform/AppSettings.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"

namespace vela {

namespace {

// The browsers' settings groups.
const QString kBoxListKey = QStringLiteral("BoxList");
const QString kPortListKey = QStringLiteral("PortList");
// Which list the window shows: "Boxes" or "Ports".
const QString kListViewKey = QStringLiteral("MainWindow/View");

void SetUpListBrowser(TVelaBrowser* Browser, const QString& SettingsKey) {
  // Sorting by a column and the search field belong to the list's view;
  // the manager keeps its own order.
  Browser->SetRowSorting(true);
  Browser->SetSearchBarVisible(true);
  // The name stays on screen while the other columns scroll sideways.
  Browser->TreeView()->SetFrozenFirstColumn(true);
  Browser->SetSettingsKey(SettingsKey);
}

}  // namespace

void TBoxListFeature::Start(TTyxBoxes& Boxes) {
  TBasicVelaAppForm1& window = Window();
  SetUpListBrowser(window.VelaBrowser1, kBoxListKey);
  window.PortsBrowser1 = new TVelaBrowser(window.ListViews());
  window.PortsBrowser1->setObjectName(QStringLiteral("PortList"));
  window.ListViews()->addWidget(window.PortsBrowser1);
  fPortList = SNew<TTyxPortList>();
  fPortList->SetBoxes(&Boxes);
  window.PortsBrowser1->SetWithColumns(true);
  window.PortsBrowser1->SetAsListView(true);
  // A port is not deleted or added here: it comes and goes with its box.
  window.PortsBrowser1->SetDeleteInsertDisabled(true);
  window.PortsBrowser1->SetRootObject(fPortList);
  SetUpListBrowser(window.PortsBrowser1, kPortListKey);
}

void TBoxListFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  fViewGroup = new QActionGroup(&window);
  window.ViewBoxes1 = new QAction(QStringLiteral("&Boxes"), fViewGroup);
  window.ViewBoxes1->setToolTip(QStringLiteral("A row per box"));
  window.ViewBoxes1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  window.ViewPorts1 = new QAction(QStringLiteral("&Ports"), fViewGroup);
  window.ViewPorts1->setToolTip(QStringLiteral("A row per port of every box"));
  window.ViewPorts1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
  for (QAction* action : {window.ViewBoxes1, window.ViewPorts1}) action->setCheckable(true);
  window.MenuView()->addActions({window.ViewBoxes1, window.ViewPorts1});
  window.MenuView()->addSeparator();
  connect(window.ViewBoxes1, &QAction::triggered, this, [this] { SetListView(TListView::Boxes); });
  connect(window.ViewPorts1, &QAction::triggered, this, [this] { SetListView(TListView::Ports); });

  // Sorting from the keyboard: the shown list's columns, the sort checked.
  QMenu* sortBy = window.MenuView()->addMenu(QStringLiteral("&Sort by"));
  sortBy->setObjectName(QStringLiteral("ViewSortBy"));
  connect(sortBy, &QMenu::aboutToShow, this, [this, sortBy] { CurrentBrowser()->FillSortMenu(sortBy); });
  window.MenuView()->addSeparator();
}

void TBoxListFeature::AddStatusParts() {
  TBasicVelaAppForm1& window = Window();
  fSearchCount = new QLabel(&window);
  fSearchCount->setObjectName(QStringLiteral("SearchCount"));
  fSearchCount->setVisible(false);
  window.statusBar()->addPermanentWidget(fSearchCount);
  for (TVelaBrowser* list : {window.VelaBrowser1, window.PortsBrowser1})
    list->OnRowsShown = [this](TVelaBrowser*) { UpdateStatus(); };
}

void TBoxListFeature::UpdateStatus() {
  if (!fSearchCount) return;
  const QString text = SearchCountText(*CurrentBrowser());
  if (fSearchCount->text() != text) fSearchCount->setText(text);
  fSearchCount->setVisible(!text.isEmpty());
}

QString TBoxListFeature::SearchCountText(const TVelaBrowser& List) {
  if (List.RowFilter().isEmpty() || !List.Model()) return QString();
  return QStringLiteral("%1 of %2 shown").arg(List.ShownRows()).arg(List.Model()->rowCount());
}

void TBoxListFeature::LoadSettings() {
  TBasicVelaAppForm1& window = Window();
  const bool ports = AppSettings().value(kListViewKey).toString() == QLatin1String("Ports");
  window.ListViews()->setCurrentWidget(ports ? window.PortsBrowser1 : window.VelaBrowser1);
  (ports ? window.ViewPorts1 : window.ViewBoxes1)->setChecked(true);
}

void TBoxListFeature::SaveSettings() {
  Window().VelaBrowser1->SaveWidths();
  Window().PortsBrowser1->SaveWidths();
}

void TBoxListFeature::Stop() {
  // The browser lets go of the ports before they go, and they before their boxes.
  Window().PortsBrowser1->SetRootObject(nullptr);
  FreeObj(fPortList);
  fPortList = nullptr;
}

TBoxListFeature::TListView TBoxListFeature::ListView() const {
  return Window().ListViews()->currentWidget() == Window().PortsBrowser1 ? TListView::Ports : TListView::Boxes;
}

TVelaBrowser* TBoxListFeature::CurrentBrowser() const {
  return ListView() == TListView::Ports ? Window().PortsBrowser1 : Window().VelaBrowser1;
}

void TBoxListFeature::SetListView(TListView View) {
  TBasicVelaAppForm1& window = Window();
  const bool ports = View == TListView::Ports;
  const bool hadFocus = CurrentBrowser()->isAncestorOf(QApplication::focusWidget());
  window.ListViews()->setCurrentWidget(ports ? window.PortsBrowser1 : window.VelaBrowser1);
  (ports ? window.ViewPorts1 : window.ViewBoxes1)->setChecked(true);
  UpdateStatus();  // the search count is the shown list's
  AppSettings().setValue(kListViewKey, ports ? QStringLiteral("Ports") : QStringLiteral("Boxes"));
  if (hadFocus || !QApplication::focusWidget()) CurrentBrowser()->TreeView()->setFocus();
}

}  // namespace vela
