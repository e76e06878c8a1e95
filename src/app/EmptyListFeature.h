#pragma once
// An empty list that explains itself: when no box has been heard five
// seconds after the network started, the shown list's empty space says what
// the program listens on (interface, address, the UDP ports) and what to
// check, with the interface chooser one click away; when the status socket
// could not open, the same place says why and what to do. The notice goes
// with the first report.
#include <QString>

#include "app/MainWindowFeature.h"
#include "dmx/DeviceClock.h"

namespace vela {

class TListNotice;

class TEmptyListFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  // How long the list may stay silent before it explains itself.
  static constexpr double kQuietSeconds = 5.0;

  void Start(TTyxBoxes& Boxes) override;
  void AddStatusParts() override;
  void UpdateStatus() override;

  // The notice (hidden while the list has nothing to explain).
  TListNotice* Notice() const { return fNotice; }

 private:
  // The network (re)started: the quiet time begins again.
  void NetStarted();
  bool AnyBoxHeard() const;
  void Show(const QString& Headline, const QString& Body);

  TListNotice* fNotice = nullptr;
  TDeviceTicks fStarted = kNeverTicks;
  QString fStartedOn;  // the interface option the network started with
  bool fHeard = false;
};

}  // namespace vela
