/*
 * Builds the Box menu's four actions and keeps them in step with the selection of the list the
 * window shows. Every action finds its target through SelectedBox, which asks the box list feature
 * for its current browser and maps the focused row to a box. SelectedFullBox narrows that box to a
 * TTyxBox. UpdateEntries narrows the enabled entries only while the menu is open, so the shortcuts
 * stay live when it is closed. Identify is the one action that walks the whole selection rather
 * than the focused row.
 */
#include "app/BoxMenuFeature.h"

#include <QAction>
#include <QMenu>
#include <set>
#include <vector>

#include "app/BoxListFeature.h"
#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"
#include "dmx/Connection.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxPortList.h"

namespace vela {

namespace {

// The box a list row shows: the box itself, or the box of a port row.
TCustomTyxBox* BoxOfRow(TVelaObject* Obj) {
  if (Obj && Obj->InheritsFrom(TCustomTyxBox::StaticClass())) return static_cast<TCustomTyxBox*>(Obj);
  // A port row maps to its box, so an action taken on a port acts on the box it belongs to; any
  // other object, or null, gives null.
  if (Obj && Obj->InheritsFrom(TTyxPortRow::StaticClass())) return static_cast<TTyxPortRow*>(Obj)->Box();
  return nullptr;
}

}  // namespace

void TBoxMenuFeature::AddMenuEntries() {
  TBasicVelaAppForm1& window = Window();
  QMenu* menu = window.MenuBox();
  window.Identify1 = menu->addAction(QStringLiteral("&Identify"));
  window.Identify1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  window.Identify1->setStatusTip(QStringLiteral("The selected boxes flash their LEDs"));
  // Identify1 is a field of the window rather than of this feature, so UpdateEntries reaches it
  // through Window().
  connect(window.Identify1, &QAction::triggered, this, &TBoxMenuFeature::IdentifySelected);
  fAdvancedSetup = menu->addAction(QStringLiteral("&Advanced Setup\u2026"));
  fAdvancedSetup->setStatusTip(QStringLiteral("The box's setup window"));
  connect(fAdvancedSetup, &QAction::triggered, this, [this] {
    TTyxBox* box = SelectedFullBox();
    // The checks of UpdateEntries are made again here, because a shortcut can fire while the menu
    // is closed and every entry is enabled.
    if (box && box->CanAdvansedSetup() && AdvancedSetupWindowHook()) AdvancedSetupWindowHook()(*box, &Window());
  });
  fSetIp = menu->addAction(QStringLiteral("Set I&P\u2026"));
  fSetIp->setStatusTip(QStringLiteral("The box's IP address, mask and DHCP"));
  connect(fSetIp, &QAction::triggered, this, [this] {
    // Only a full box (TTyxBox) gets here; a row whose box is not one does nothing.
    if (TTyxBox* box = SelectedFullBox()) box->DoSetField(true, FK_Special, TYF_Ip);
  });
  menu->addSeparator();
  fRestart = menu->addAction(QStringLiteral("&Restart"));
  fRestart->setStatusTip(QStringLiteral("Restarts a box that needs it to use its new settings"));
  connect(fRestart, &QAction::triggered, this, [this] {
    if (TTyxBox* box = SelectedFullBox(); box && box->NeedReboot()) box->DoSetField(true, FK_Special, TYF_Status);
  });
  // Opening narrows the entries to what the selected box offers, and closing enables them all
  // again.
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateEntries(true); });
  connect(menu, &QMenu::aboutToHide, this, [this] { UpdateEntries(false); });
}

TCustomTyxBox* TBoxMenuFeature::SelectedBox() const {
  const TBoxListFeature* lists = Window().Feature<TBoxListFeature>();
  // Without a box list feature the window's own browser is used; with no browser at all the result
  // is null.
  TVelaBrowser* list = lists ? lists->CurrentBrowser() : Window().VelaBrowser1;
  return list ? BoxOfRow(list->Selected()) : nullptr;
}

TTyxBox* TBoxMenuFeature::SelectedFullBox() const {
  TCustomTyxBox* box = SelectedBox();
  return box && box->InheritsFrom(TTyxBox::StaticClass()) ? static_cast<TTyxBox*>(box) : nullptr;
}

void TBoxMenuFeature::UpdateEntries(bool MenuOpen) {
  // Closing leaves box null and every expression reduces to true; open with a box that is not a
  // TTyxBox, Identify stays enabled and the other three are disabled.
  TTyxBox* box = MenuOpen ? SelectedFullBox() : nullptr;
  Window().Identify1->setEnabled(!MenuOpen || SelectedBox());
  fAdvancedSetup->setEnabled(!MenuOpen || (box && box->CanAdvansedSetup() && AdvancedSetupWindowHook()));
  fSetIp->setEnabled(!MenuOpen || box);
  fRestart->setEnabled(!MenuOpen || (box && box->NeedReboot()));
}

void TBoxMenuFeature::IdentifySelected() {
  const TBoxListFeature* lists = Window().Feature<TBoxListFeature>();
  TVelaBrowser* list = lists ? lists->CurrentBrowser() : Window().VelaBrowser1;
  if (!list) return;
  std::vector<TCustomTyxBox*> boxes;
  // With three ports of one box and the box row itself selected, seen lets that box in once, and
  // boxes keeps the order of first appearance for the Identify calls.
  std::set<TCustomTyxBox*> seen;
  for (TVelaObject* obj : list->GetSelPArray())
    if (TCustomTyxBox* box = BoxOfRow(obj); box && seen.insert(box).second) boxes.push_back(box);
  for (TCustomTyxBox* box : boxes) box->Identify();
}

}  // namespace vela
