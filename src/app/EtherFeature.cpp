/*
 * Builds the Art-Net and sACN receivers in one container, but only when the WatchDmx option is
 * set. Without the container the menu, settings, status and receiver methods return early. Start
 * connects the overview to the boxes and the receivers, gives the port list and the problems a
 * provider that reads the overview, and hooks the universe list's callbacks. Stop clears each of
 * these hooks before freeing the container, because they all capture this. Each status update
 * restarts the receivers when the interface option changes, and otherwise listens again for the
 * used universes. The watched universes are stored as address strings.
 */
#include "app/EtherFeature.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

#include "app/BoxListFeature.h"
#include "app/DmxMonitorFeature.h"
#include "app/LogDock.h"
#include "app/ProblemsFeature.h"
#include "app/TyxBoxesMain.h"
#include "app/WatchUniverseDialog.h"
#include "browser/Browser.h"
#include "devices/UniverseList.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SacnProtocol.h"
#include "platform/AppSettings.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxPortList.h"
#include "tyx/TyxProblems.h"

namespace vela {

namespace {

// The watched universes' addresses ("sacn:58", "artnet:19").
const QString kWatchedKey = QStringLiteral("Universes/Watched");

// Gives the wrapper's protocol only when it is a receiver. It is null when the container, the
// wrapper of that type code, or a receiver protocol is missing.
TDmxEtherReceiver* ReceiverOfKind(TDmxEtherOutputs* Container, uint32_t TypeCode) {
  TEtherOutputProtocol* wrapper = Container ? Container->WrapperOfKind(TypeCode) : nullptr;
  TDmxEtherProtocol* protocol = wrapper ? wrapper->RefObject() : nullptr;
  return protocol && protocol->InheritsFrom(TDmxEtherReceiver::StaticClass())
             ? static_cast<TDmxEtherReceiver*>(protocol)
             : nullptr;
}

}  // namespace

// These are looked up in the container on each call and not stored, so after Stop frees the
// container they give null.
TDmxEtherReceiver* TEtherFeature::ArtNet() const { return ReceiverOfKind(fContainer, kArtNetProtocolType); }
TDmxEtherReceiver* TEtherFeature::Sacn() const { return ReceiverOfKind(fContainer, kSacnProtocolType); }

void TEtherFeature::Start(TTyxBoxes& Boxes) {
  // With the option off, no container exists and the later hooks stay unset.
  if (!Window().Options().WatchDmx) return;
  fContainer = TDmxEtherOutputs::Create();
  fContainer->AddProtocol(kArtNetProtocolType);
  fContainer->AddProtocol(kSacnProtocolType);
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()})
    if (receiver) receiver->OnNetError = [this](const QString& Text) { SayNetError(Text); };
  fOverview.SetBoxes(&Boxes);
  fOverview.SetArtNet(ArtNet());
  fOverview.SetSacn(Sacn());
  // The provider reads fOverview when it is called, not when it is made; because it captures this,
  // Stop sets it back to null.
  const TPortDataProvider portData = [this](const TTyxBox& Box, int Port) { return fOverview.DataOf(Box, Port); };
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->PortList())
    list->PortList()->SetPortData(portData);
  if (TProblemsFeature* problems = Window().Feature<TProblemsFeature>()) problems->Problems().PortData = portData;
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->UniverseList()) {
    TUniverseList* universes = list->UniverseList();
    universes->OnWatchUniverse = [this] { AskWatchUniverse(); };
    universes->OnStopWatching = [this](const TPortUniverse& U) { StopWatching(U); };
    universes->OnOpenMonitor = [this](const TPortUniverse& U) {
      if (TDmxMonitorFeature* monitor = Window().Feature<TDmxMonitorFeature>()) monitor->OpenUniverse(U);
    };
    universes->SetOverview(&fOverview);
    // Nothing of a row is edited: a double-click (or Enter) on it opens the monitor.
    Window().UniversesBrowser1->OnEdit = [this](TVelaBrowser*, bool& Allow, TVelaObject* Row, TSFieldKind, uint32_t,
                                                Qt::KeyboardModifiers) {
      // Allow is always false, so a row is never edited in place.
      Allow = false;
      TDmxMonitorFeature* monitor = Window().Feature<TDmxMonitorFeature>();
      if (!monitor || !Row || !Row->InheritsFrom(TUniverseRow::StaticClass())) return;
      const TPortUniverse universe = static_cast<TUniverseRow*>(Row)->Universe();
      // Rows whose universe is not monitored open nothing.
      if (universe.Kind != TPortUniverseKind::NotMonitored) monitor->OpenUniverse(universe);
    };
  }
  // The Data column follows a source that stops within a quarter second of
  // its time-out, not only with the next status update.
  fDataRefresh.setInterval(kEtherHousekeepingMs);
  // The timer runs until Stop, independent of status updates.
  connect(&fDataRefresh, &QTimer::timeout, this, &TEtherFeature::RefreshDataStates);
  fDataRefresh.start();
  // The receivers start last, after the overview knows them, so the closing ListenForUsedUniverses
  // can use them.
  StartReceivers();
}

void TEtherFeature::RefreshDataStates() {
  TBoxListFeature* list = Window().Feature<TBoxListFeature>();
  if (!list) return;
  if (list->PortList()) list->PortList()->RefreshDataStates();
  // The universes' rows only while they are shown; switching to them refreshes them.
  if (list->UniverseList() && list->ListView() == TBoxListFeature::TListView::Universes)
    list->UniverseList()->Refresh();
}

void TEtherFeature::AddMenuEntries() {
  if (!fContainer) return;
  TBasicVelaAppForm1& window = Window();
  window.WatchUniverse1 = new QAction(QStringLiteral("&Watch Universe\u2026"), &window);
  window.WatchUniverse1->setToolTip(QStringLiteral("List and listen for a universe that no box port uses"));
  connect(window.WatchUniverse1, &QAction::triggered, this, [this] { AskWatchUniverse(); });
  // Beside the views' switch, before the separator that follows it.
  const QList<QAction*> entries = window.MenuView()->actions();
  const qsizetype after = entries.indexOf(window.ViewUniverses1);
  // When the Universes action is missing or is the last entry, before is null and insertAction
  // appends the entry at the end of the menu.
  QAction* before = after >= 0 && after + 1 < entries.size() ? entries[after + 1] : nullptr;
  window.MenuView()->insertAction(before, window.WatchUniverse1);
}

void TEtherFeature::LoadSettings() {
  if (!fContainer) return;
  // Addresses that fail to parse are skipped. The next SaveWatched writes only the parsed ones,
  // which drops them from the settings.
  for (const QString& address : AppSettings().value(kWatchedKey).toStringList())
    if (const std::optional<TPortUniverse> u = ParseUniverseAddress(address)) fOverview.AddWatched(*u);
  // The universes are listened for once, after all watched ones have been added.
  fOverview.ListenForUsedUniverses();
  RefreshDataStates();
}

bool TEtherFeature::AskWatchUniverse() {
  TWatchUniverseDialog dialog(&Window());
  // A cancelled dialog, or one that gives no universe, leaves the watched set unchanged.
  if (dialog.exec() != QDialog::Accepted || !dialog.Universe()) return false;
  Watch(*dialog.Universe());
  return true;
}

void TEtherFeature::Watch(const TPortUniverse& Universe) {
  fOverview.AddWatched(Universe);
  fOverview.ListenForUsedUniverses();
  SaveWatched();
  RefreshDataStates();
}

void TEtherFeature::StopWatching(const TPortUniverse& Universe) {
  fOverview.RemoveWatched(Universe);
  SaveWatched();
  RefreshDataStates();
}

void TEtherFeature::SaveWatched() {
  QStringList addresses;
  for (const TPortUniverse& u : fOverview.Watched()) addresses << u.Address();
  // An empty watched set removes the key instead of storing an empty list.
  if (addresses.isEmpty())
    AppSettings().remove(kWatchedKey);
  else
    AppSettings().setValue(kWatchedKey, addresses);
}

void TEtherFeature::StartReceivers() {
  TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !fContainer) return;
  // The interface text is recorded before the receivers start, and UpdateStatus compares against
  // it. An empty text leaves the receive options' interface at its default.
  fInterface = boxes->NetOptions().Interface;
  TEtherReceiveOptions options;
  if (!fInterface.isEmpty()) options.Interface = FindNetInterface(fInterface);
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()}) {
    if (!receiver) continue;
    // One options value serves both receivers: the interface is shared, and only the port is set
    // from the window options for each one.
    options.Port = receiver == ArtNet() ? Window().Options().ArtNetPort : Window().Options().SacnPort;
    receiver->SetNetOptions(options);
    receiver->DoStartNet();
  }
  fOverview.ListenForUsedUniverses();
}

void TEtherFeature::UpdateStatus() {
  TTyxBoxes* boxes = Window().BoxManager();
  if (!boxes || !fContainer) return;
  // Only a changed interface text restarts the sockets; an unchanged one only refreshes which
  // universes are listened for.
  if (boxes->NetOptions().Interface != fInterface)
    StartReceivers();
  else
    fOverview.ListenForUsedUniverses();
}

void TEtherFeature::SayNetError(const QString& Text) {
  // The message stays in the status bar for 10000 ms, ten seconds, and also goes to the log when
  // the log dock exists.
  Window().statusBar()->showMessage(Text, 10000);
  if (TLogDock* log = Window().LogDock1) log->AddLine(Text);
}

void TEtherFeature::Stop() {
  // The timer stops first so that RefreshDataStates cannot run during the teardown.
  fDataRefresh.stop();
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->PortList())
    list->PortList()->SetPortData(nullptr);
  if (TProblemsFeature* problems = Window().Feature<TProblemsFeature>()) problems->Problems().PortData = nullptr;
  if (TBoxListFeature* list = Window().Feature<TBoxListFeature>(); list && list->UniverseList()) {
    TUniverseList* universes = list->UniverseList();
    universes->SetOverview(nullptr);
    universes->OnWatchUniverse = nullptr;
    universes->OnStopWatching = nullptr;
    universes->OnOpenMonitor = nullptr;
    Window().UniversesBrowser1->OnEdit = nullptr;
  }
  // The error callbacks capture this, so they are cleared before the receivers are freed.
  for (TDmxEtherReceiver* receiver : {ArtNet(), Sacn()})
    if (receiver) receiver->OnNetError = nullptr;
  FreeObj(fContainer);
  // The pointer is reset so that the early returns in the other methods apply after Stop.
  fContainer = nullptr;
}

}  // namespace vela
