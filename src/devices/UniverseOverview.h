#pragma once
// Every universe that matters on this network, with what is known of it: the
// universes the boxes' ports send or take, those heard by the receiving
// protocols (Art-Net, Streaming ACN, the DMX pool) and those the operator
// asked to watch. For each: its status ("live", "no data", "two sources",
// "not monitored"), the sources heard with their rates and priorities, the
// merged levels, and the box ports that use it. The Universes view, the
// Ports view's data column and velactl read it; nothing here opens a socket.
#include <QString>
#include <optional>
#include <vector>

#include "dmx/DMX.h"
#include "dmx/DeviceClock.h"
#include "dmx/ObjRef.h"
#include "tyx/PortUniverse.h"

namespace vela {

class TDmxEtherReceiver;
class TTyxBox;
class TTyxBoxes;
class TUniverseSources;

struct TUniverseSourceView {
  uint32_t Ip = 0;
  QString Name;
  std::optional<int> Priority;  // sACN only
  double Rate = 0;              // packets a second
  TDmxOneBlock Levels{};
};

struct TUniversePortView {
  QString Box;
  QString Mac;
  int Port = 0;  // from one
  QString Mode;
  bool TakesData = false;  // the port puts the universe out as DMX: it needs a source
};

struct TUniverseView {
  TPortUniverse Universe;
  QString Status;  // "live", "no data", "two sources", "not monitored"
  bool Heard = false;
  std::vector<TUniverseSourceView> Sources;
  TDmxOneBlock Levels{};    // merged; zero until heard
  double QuietSeconds = 0;  // no data: since the last packet, or since listening began
  std::vector<TUniversePortView> Ports;

  // "Stage Left port 2, Stage Right port 1".
  QString PortsText() const;
};

// The status texts.
QString NotMonitoredText();

class TUniverseOverview {
 public:
  void SetBoxes(TTyxBoxes* Boxes);
  void SetArtNet(TDmxEtherReceiver* Receiver);
  void SetSacn(TDmxEtherReceiver* Receiver);

  // A universe to list (and to listen for) whether or not a port uses it.
  void AddWatched(const TPortUniverse& Universe);
  // No longer listed for its own sake; the receivers stop listening for it
  // unless a port uses it.
  void RemoveWatched(const TPortUniverse& Universe);
  bool IsWatched(const TPortUniverse& Universe) const;
  const std::vector<TPortUniverse>& Watched() const { return fWatched; }

  // Asks the receivers to listen for every universe a port uses, the watched
  // ones and (sACN) those its sources announce; never a scan of them all.
  void ListenForUsedUniverses();

  // Every universe, ordered by protocol (Art-Net, sACN, pool, others) and number.
  std::vector<TUniverseView> Universes();
  // One universe, also when no port uses it and nothing was heard.
  TUniverseView View(const TPortUniverse& Universe);
  // What arrives on a box's port (for the Ports view and the problems);
  // cheap: the ports are not scanned.
  TPortData DataOf(const TTyxBox& Box, int Port);

 private:
  TUniverseSources* SourcesFor(TPortUniverseKind Kind) const;
  // Every universe a box's port uses.
  std::vector<TPortUniverse> PortUniverses() const;
  std::optional<uint16_t> KeyIn(const TPortUniverse& Universe) const;
  void Fill(TUniverseView& View);

  TObjRef<TTyxBoxes> fBoxes;
  TObjRef<TDmxEtherReceiver> fArtNet;
  TObjRef<TDmxEtherReceiver> fSacn;
  std::vector<TPortUniverse> fWatched;
  TDeviceTicks fListeningSince = kNeverTicks;
};

}  // namespace vela
