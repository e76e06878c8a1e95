/*
 * Builds the window's three lists as pages of one stacked widget: the box list, the Ports list
 * rooted at a TTyxPortList and the Universes list rooted at a TUniverseList. A checkable View
 * action for each list switches the page through SetListView, which saves the choice under
 * MainWindow/View for LoadSettings to restore. A Sort by submenu and a status label with the
 * search count follow whichever list is shown. Start must run before AddMenuEntries' actions are
 * used and before AddStatusParts, which hooks all three browsers. Stop detaches each browser
 * before freeing its root.
 */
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
#include "devices/UniverseList.h"
#include "platform/AppSettings.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"

namespace vela {

namespace {

// The browsers' settings groups.
const QString kBoxListKey = QStringLiteral("BoxList");
const QString kPortListKey = QStringLiteral("PortList");
const QString kUniverseListKey = QStringLiteral("UniverseList");
// Which list the window shows: "Boxes", "Ports" or "Universes".
const QString kListViewKey = QStringLiteral("MainWindow/View");

// Used for all three browsers; the separate settings keys keep each list's saved widths and sort
// apart.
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
  // Owned by the feature and freed in Stop; it takes its rows from the manager's boxes.
  fPortList = SNew<TTyxPortList>();
  fPortList->SetBoxes(&Boxes);
  window.PortsBrowser1->SetWithColumns(true);
  window.PortsBrowser1->SetAsListView(true);
  // A port is not deleted or added here: it comes and goes with its box.
  window.PortsBrowser1->SetDeleteInsertDisabled(true);
  window.PortsBrowser1->SetRootObject(fPortList);
  SetUpListBrowser(window.PortsBrowser1, kPortListKey);

  window.UniversesBrowser1 = new TVelaBrowser(window.ListViews());
  window.UniversesBrowser1->setObjectName(QStringLiteral("UniverseList"));
  window.ListViews()->addWidget(window.UniversesBrowser1);
  // Unlike the port list, it is given no boxes here.
  fUniverseList = SNew<TUniverseList>();
  window.UniversesBrowser1->SetWithColumns(true);
  window.UniversesBrowser1->SetAsListView(true);
  // A universe comes and goes with the ports, the traffic and the watch list.
  window.UniversesBrowser1->SetDeleteInsertDisabled(true);
  window.UniversesBrowser1->SetRootObject(fUniverseList);
  SetUpListBrowser(window.UniversesBrowser1, kUniverseListKey);
}

void TBoxListFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  // A QActionGroup is exclusive by default, so checking one view unchecks the others.
  fViewGroup = new QActionGroup(&window);
  window.ViewBoxes1 = new QAction(QStringLiteral("&Boxes"), fViewGroup);
  window.ViewBoxes1->setToolTip(QStringLiteral("A row per box"));
  window.ViewBoxes1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  window.ViewPorts1 = new QAction(QStringLiteral("&Ports"), fViewGroup);
  window.ViewPorts1->setToolTip(QStringLiteral("A row per port of every box"));
  window.ViewPorts1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
  window.ViewUniverses1 = new QAction(QStringLiteral("&Universes"), fViewGroup);
  window.ViewUniverses1->setToolTip(QStringLiteral("A row per universe the ports use, heard or watched"));
  window.ViewUniverses1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));
  for (QAction* action : {window.ViewBoxes1, window.ViewPorts1, window.ViewUniverses1}) action->setCheckable(true);
  window.MenuView()->addActions({window.ViewBoxes1, window.ViewPorts1, window.ViewUniverses1});
  window.MenuView()->addSeparator();
  connect(window.ViewBoxes1, &QAction::triggered, this, [this] { SetListView(TListView::Boxes); });
  connect(window.ViewPorts1, &QAction::triggered, this, [this] { SetListView(TListView::Ports); });
  connect(window.ViewUniverses1, &QAction::triggered, this, [this] { SetListView(TListView::Universes); });

  // Sorting from the keyboard: the shown list's columns, the sort checked.
  QMenu* sortBy = window.MenuView()->addMenu(QStringLiteral("&Sort by"));
  sortBy->setObjectName(QStringLiteral("ViewSortBy"));
  // Filled each time it opens, so it lists the columns of the list shown at that moment.
  connect(sortBy, &QMenu::aboutToShow, this, [this, sortBy] { CurrentBrowser()->FillSortMenu(sortBy); });
  window.MenuView()->addSeparator();
}

void TBoxListFeature::AddStatusParts() {
  TBasicVelaAppForm1& window = Window();
  fSearchCount = new QLabel(&window);
  fSearchCount->setObjectName(QStringLiteral("SearchCount"));
  fSearchCount->setVisible(false);
  window.statusBar()->addPermanentWidget(fSearchCount);
  // Each browser reports when its shown rows change, so the count follows typing in any list's
  // search field.
  for (TVelaBrowser* list : {window.VelaBrowser1, window.PortsBrowser1, window.UniversesBrowser1})
    list->OnRowsShown = [this](TVelaBrowser*) { UpdateStatus(); };
}

void TBoxListFeature::UpdateStatus() {
  // Nothing to update before AddStatusParts has made the label.
  if (!fSearchCount) return;
  const QString text = SearchCountText(*CurrentBrowser());
  if (fSearchCount->text() != text) fSearchCount->setText(text);
  // Hidden while no search filter is set.
  fSearchCount->setVisible(!text.isEmpty());
}

QString TBoxListFeature::SearchCountText(const TVelaBrowser& List) {
  // Empty without a filter or a model; a filter that leaves 12 of 40 rows gives "12 of 40 shown".
  if (List.RowFilter().isEmpty() || !List.Model()) return QString();
  return QStringLiteral("%1 of %2 shown").arg(List.ShownRows()).arg(List.Model()->rowCount());
}

namespace {

// Gives the names stored in the settings; any other value falls back to "Boxes", as in ViewAction
// and BrowserOf.
QString ListViewName(TBoxListFeature::TListView View) {
  switch (View) {
    case TBoxListFeature::TListView::Ports: return QStringLiteral("Ports");
    case TBoxListFeature::TListView::Universes: return QStringLiteral("Universes");
    case TBoxListFeature::TListView::Boxes: break;
  }
  return QStringLiteral("Boxes");
}

QAction* ViewAction(TBasicVelaAppForm1& Window, TBoxListFeature::TListView View) {
  switch (View) {
    case TBoxListFeature::TListView::Ports: return Window.ViewPorts1;
    case TBoxListFeature::TListView::Universes: return Window.ViewUniverses1;
    case TBoxListFeature::TListView::Boxes: break;
  }
  return Window.ViewBoxes1;
}

}  // namespace

void TBoxListFeature::LoadSettings() {
  TBasicVelaAppForm1& window = Window();
  const QString name = AppSettings().value(kListViewKey).toString();
  TListView view = TListView::Boxes;
  // A missing or unknown stored name leaves the Boxes list shown.
  for (TListView v : {TListView::Ports, TListView::Universes})
    if (name == ListViewName(v)) view = v;
  window.ListViews()->setCurrentWidget(BrowserOf(view));
  // Needs the actions made by AddMenuEntries.
  ViewAction(window, view)->setChecked(true);
}

void TBoxListFeature::SaveSettings() {
  // Only the column widths are saved here; the view choice is saved at each switch by SetListView.
  Window().VelaBrowser1->SaveWidths();
  Window().PortsBrowser1->SaveWidths();
  Window().UniversesBrowser1->SaveWidths();
}

void TBoxListFeature::Stop() {
  // The browser lets go of the ports before they go, and they before their boxes.
  Window().PortsBrowser1->SetRootObject(nullptr);
  FreeObj(fPortList);
  fPortList = nullptr;
  Window().UniversesBrowser1->SetRootObject(nullptr);
  FreeObj(fUniverseList);
  fUniverseList = nullptr;
}

TBoxListFeature::TListView TBoxListFeature::ListView() const {
  // Read from the stacked widget's current page, so the answer is right however the page was
  // changed.
  const QWidget* shown = Window().ListViews()->currentWidget();
  if (shown == Window().PortsBrowser1) return TListView::Ports;
  if (shown == Window().UniversesBrowser1) return TListView::Universes;
  return TListView::Boxes;
}

TVelaBrowser* TBoxListFeature::BrowserOf(TListView View) const {
  switch (View) {
    case TListView::Ports: return Window().PortsBrowser1;
    case TListView::Universes: return Window().UniversesBrowser1;
    case TListView::Boxes: break;
  }
  return Window().VelaBrowser1;
}

TVelaBrowser* TBoxListFeature::CurrentBrowser() const { return BrowserOf(ListView()); }

void TBoxListFeature::SetListView(TListView View) {
  TBasicVelaAppForm1& window = Window();
  // Taken before the switch, while CurrentBrowser is still the old list.
  const bool hadFocus = CurrentBrowser()->isAncestorOf(QApplication::focusWidget());
  // Refreshed before it is shown, so its rows are current on arrival.
  if (View == TListView::Universes && UniverseList()) UniverseList()->Refresh();
  window.ListViews()->setCurrentWidget(BrowserOf(View));
  ViewAction(window, View)->setChecked(true);
  UpdateStatus();  // the search count is the shown list's
  AppSettings().setValue(kListViewKey, ListViewName(View));
  // The new list gets focus only if the old one had it or nothing had it, so switching does not
  // take focus away from another widget.
  if (hadFocus || !QApplication::focusWidget()) CurrentBrowser()->TreeView()->setFocus();
}

}  // namespace vela
