#pragma once
// The DMX routing kept between runs (RoutingStore.h): read at start, written
// after every change and at exit; what it has to say goes to the "Log" dock,
// a damaged file also to the status bar.
#include "app/MainWindowFeature.h"

namespace vela {

class TRoutingStore;

class TRoutingFeature : public TMainWindowFeature {
 public:
  using TMainWindowFeature::TMainWindowFeature;

  // Started once the docks are there, so that what it says at start (a file
  // set aside as damaged) reaches the log; the first poll of a WAN box comes
  // a second later, after its sources are back.
  void AddDocks() override;
  void Stop() override;

 private:
  TRoutingStore* fStore = nullptr;  // a child of this feature
};

}  // namespace vela
