/*
 * Decides on each status update whether the shown list needs a notice, and which one. It keeps the
 * tick and the interface option of the last network start and a heard flag that, once set, stays
 * set. An open error is shown first, regardless of time; otherwise the notice stays hidden while a
 * box has been heard or the quiet time lasts, and after that the "no box heard" text appears. Show
 * places the notice in the current list's viewport just below its last visible row. UpdateStatus
 * does nothing until AddStatusParts has created the notice.
 */
#include "app/EmptyListFeature.h"

#include <QAction>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>

#include "app/ListNotice.h"
#include "app/NetInterfaceFeature.h"
#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

// Wraps text as an HTML list item without escaping it, so callers escape any outside text
// themselves.
QString Item(const QString& Text) { return QStringLiteral("<li>") + Text + QStringLiteral("</li>"); }

// The bottom of the last row the list shows (0 without rows).
int RowsBottom(const TVelaBrowser& List) {
  const TBrowserView* view = List.TreeView();
  const TBrowserModel* model = List.Model();
  if (!view || !model) return 0;
  const QModelIndex root = view->rootIndex();
  // Rows are scanned from the last one upwards, and the first row that is not hidden decides the
  // result. The bottom gets +1 so that the notice starts below the row's last pixel: a bottom of
  // 41 gives 42. The max keeps a row scrolled above the viewport from giving a negative offset.
  for (int r = model->rowCount(root) - 1; r >= 0; --r)
    if (!view->isRowHidden(r, root)) return std::max(0, view->visualRect(model->index(r, 0, root)).bottom() + 1);
  return 0;
}

}  // namespace

// The first start counts as a network start, so the quiet time begins here.
void TEmptyListFeature::Start(TTyxBoxes&) { NetStarted(); }

void TEmptyListFeature::NetStarted() {
  fStarted = DeviceTicks();
  // Without a box manager an empty interface is remembered. UpdateStatus returns early in that
  // case anyway.
  fStartedOn = Window().BoxManager() ? Window().BoxManager()->NetOptions().Interface : QString();
  fHeard = false;
}

void TEmptyListFeature::AddStatusParts() {
  fNotice = new TListNotice(&Window());
  fNotice->Button()->setText(QStringLiteral("Network Interface\u2026"));
  connect(fNotice->Button(), &QPushButton::clicked, this, [this] {
    // If the interface action does not exist, the click does nothing.
    if (QAction* choose = Window().NetworkInterface1) choose->trigger();
  });
  // The notice moves with the list the window shows.
  connect(Window().ListViews(), &QStackedWidget::currentChanged, this, [this] { UpdateStatus(); });
}

bool TEmptyListFeature::AnyBoxHeard() const {
  const TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes) return false;
  for (int i = 0; i < boxes->BoxCount(); ++i)
    if (const TCustomTyxBox* box = boxes->BoxAt(i); box && box->Alive()) return true;
  return false;
}

void TEmptyListFeature::UpdateStatus() {
  const TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !fNotice) return;
  // A changed interface option restarts the quiet time and clears the heard flag, so the new
  // interface gets its own five seconds.
  if (boxes->NetOptions().Interface != fStartedOn) NetStarted();
  // The flag is sticky: boxes that later fall silent do not bring the notice back unless the
  // interface changes.
  fHeard = fHeard || AnyBoxHeard();
  const TTyxNetOptions& net = boxes->NetOptions();
  const QString ports = QStringLiteral("UDP %1 and %2").arg(net.StatusPort).arg(net.AnnouncePort);
  const QString chooser = QStringLiteral("\u201cFile\u201d \u2192 \u201cNetwork Interface\u2026\u201d");
  // Interface and error texts come from outside the program, so they are HTML-escaped before they
  // go into the rich text.
  if (boxes->OpenError()) {
    Show(QStringLiteral("Boxes cannot be found: the network did not start"),
         QStringLiteral("The status port could not be opened on %1: %2.<br>What to do:<ul>")
                 .arg(TNetInterfaceFeature::ListeningOn(*boxes).toHtmlEscaped(),
                      boxes->OpenErrorText().toHtmlEscaped()) +
             Item(QStringLiteral("choose a network interface that is up and has an address: %1").arg(chooser)) +
             Item(QStringLiteral("close another program that holds %1 without sharing it, then choose the "
                                 "interface again")
                      .arg(ports)) +
             Item(QStringLiteral("check that the network card is enabled and its cable plugged in")) +
             QStringLiteral("</ul>"));
    return;
  }
  // Example: three seconds after the start with no box heard, the notice stays hidden; from five
  // seconds on it is shown. PlaceIn with null hides it.
  if (fHeard || SecondsBetween(fStarted, DeviceTicks()) < kQuietSeconds) {
    fNotice->PlaceIn(nullptr, 0);
    return;
  }
  Show(QStringLiteral("No box heard yet"),
       QStringLiteral("Listening on %1 for box reports on %2 \u2014 none heard yet.<br>Check:<ul>")
               .arg(TNetInterfaceFeature::ListeningOn(*boxes).toHtmlEscaped(), ports) +
           Item(QStringLiteral("the network cable and the network card (is its link light on?)")) +
           Item(QStringLiteral("that this is the interface the boxes are on: %1").arg(chooser)) +
           Item(QStringLiteral("a firewall that blocks incoming %1").arg(ports)) +
           Item(QStringLiteral("that the boxes are powered on (their power LED)")) + QStringLiteral("</ul>"));
}

void TEmptyListFeature::Show(const QString& Headline, const QString& Body) {
  auto* list = qobject_cast<TVelaBrowser*>(Window().ListViews()->currentWidget());
  // When the current view is not a browser, the notice is hidden instead of being placed.
  if (!list) {
    fNotice->PlaceIn(nullptr, 0);
    return;
  }
  fNotice->SetTexts(Headline, Body);
  fNotice->PlaceIn(list->TreeView()->viewport(), RowsBottom(*list));
}

}  // namespace vela
