#pragma once
// The Art-Net and Streaming ACN receivers: at start an "Ethernet
// Output/Input" container with a wrapper of each, which the Object Explorer
// shows below its "Devices" row. They listen on the interface the boxes are found
// through (and follow it when the operator chooses another), for the
// universes the boxes' ports use, looked at again with every status update;
// a socket or membership that fails is said in the status bar and the log.
// What arrives on each port goes to the Ports view's "Data" column and to
// the problems (a DMX-Out port without data, a universe with two sources).
// It fills the Universes view from the overview, refreshed with the Data
// column; "View" -> "Watch Universe..." (and the view's context menu) adds a
// universe to list and listen for, "Stop Watching" lets it go, and the
// watched universes are kept in the settings for the next start. A
// double-click on a universe opens the DMX monitor on it.
#include <QString>
#include <QTimer>

#include "app/MainWindowFeature.h"
#include "devices/UniverseOverview.h"

namespace vela {

class TDmxEtherOutputs;
class TDmxEtherReceiver;

class TEtherFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  void Start(TTyxBoxes& Boxes) override;
  void AddMenuEntries() override;
  void LoadSettings() override;
  void UpdateStatus() override;
  void Stop() override;

  TDmxEtherOutputs* Container() const { return fContainer; }
  TDmxEtherReceiver* ArtNet() const;
  TDmxEtherReceiver* Sacn() const;
  // Every universe the ports use or the receivers hear.
  TUniverseOverview& Overview() { return fOverview; }

  // Asks for a universe to watch ("Watch Universe..."); false when cancelled.
  bool AskWatchUniverse();
  // Watches a universe, or stops, and keeps the watched ones in the settings.
  void Watch(const TPortUniverse& Universe);
  void StopWatching(const TPortUniverse& Universe);

 private:
  // (Re)starts the receivers on the boxes' interface.
  void StartReceivers();
  void RefreshDataStates();
  void SayNetError(const QString& Text);
  void SaveWatched();

  TDmxEtherOutputs* fContainer = nullptr;
  TUniverseOverview fOverview;
  QString fInterface;  // the interface text the receivers listen on
  QTimer fDataRefresh;
};

}  // namespace vela
